// KOLTProcessor, host state: the parameter tree with the program, the MIDI
// mappings and the compare state, as XML in the framework's binary wrapper.

#include "core/PluginProcessor.h"
#include "core/PresetFile.h"
#include "core/Presets.h"
#include "core/XmlGuard.h"

#include <cmath>

namespace
{
const juce::Identifier programProperty ("program");
const juce::Identifier compareTag ("COMPARE");
const juce::Identifier otherTag ("OTHER");
const juce::Identifier activeProperty ("active");
const juce::Identifier presetProperty ("preset");
const juce::Identifier valueTag ("P");
const juce::Identifier idProperty ("id");
const juce::Identifier vProperty ("v");
const juce::Identifier paramTag ("PARAM");
const juce::Identifier valueProperty ("value");

// A stored number as a project file holds it: a numeric property, or text that is a
// decimal number and nothing else (read as preset files read theirs). NaN,
// infinities and anything unreadable count as absent, so they can never reach a
// parameter.
bool readFiniteNumber (const juce::var& v, double& out)
{
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
    {
        out = (double) v;
        return std::isfinite (out);
    }

    if (! v.isString())
        return false;

    if (const auto value = KOLTPresetFile::settingValue (v.toString()))
    {
        out = *value;
        return true;
    }

    return false;
}

// The framework's wrapper is a magic number, the text length and the text. Bytes cut
// short may still end where the XML happens to look complete, so a wrapper whose
// text is shorter than it declares is refused outright.
bool isWholeWrapper (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto declared = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    return declared > 0 && declared <= (juce::int64) sizeInBytes - 8;
}
}  // namespace

//==============================================================================
void KOLTProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree tree;

    {
        // Held across the copy. With the record a slot switch keeps while it sets the
        // parameters, a save from another thread always gets a real pair: one slot's
        // values as the parameters, the other slot under the compare entry.
        const juce::ScopedLock hold (compareLock);

        tree = parameterState.copyState();
        auto program = currentProgram.load();

        if (switchInProgress.active)
        {
            const auto& values = switchInProgress.values.values;
            const auto& params = undoHistory.params;

            for (size_t i = 0; i < params.size() && i < values.size(); ++i)
            {
                if (undoHistory.excluded[i])
                    continue;

                if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]))
                {
                    auto child = tree.getChildWithProperty (idProperty, p->paramID);
                    if (child.isValid() && child.hasType (paramTag))
                        child.setProperty (valueProperty, p->convertFrom0to1 (values[i]), nullptr);
                }
            }

            program = switchInProgress.program;
        }

        tree.setProperty (programProperty, program, nullptr);
        tree.appendChild (writeCompare(), nullptr);
    }

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void KOLTProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isWholeWrapper (data, sizeInBytes))
        return;

    // A project file is outside text: it passes the XML guard before it is parsed.
    // The tag is compared exactly: the framework's tag test ignores case, and a
    // restored tree of another spelling would become the parameter state's type.
    const auto xml = kolt::xmlFromHostState (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != parameterState.state.getType().toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    const int program = tree.getProperty (programProperty, 0);
    tree.removeProperty (programProperty, nullptr);

    const auto compare = tree.getChildWithName (compareTag);
    for (auto c = compare; c.isValid(); c = tree.getChildWithName (compareTag))
        tree.removeChild (c, nullptr);

    // A value that is no number counts as a missing one: the parameter's default.
    // The parameter state matches entries by "id" whatever their type, so every
    // child is checked.
    for (auto child : tree)
    {
        double number = 0.0;
        if (child.hasProperty (valueProperty) && ! readFiniteNumber (child.getProperty (valueProperty), number))
            child.removeProperty (valueProperty, nullptr);
    }

    parameterState.replaceState (tree);
    takeProgramNumber (program);

    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (auto* raw = parameterState.getRawParameterValue (ranged->paramID))
            {
                const auto restored = ranged->convertTo0to1 (raw->load());
                if (std::abs (ranged->getValue() - restored) > 0.000001f)
                    ranged->setValueNotifyingHost (restored);
            }
        }
    }

    midiLearn.restoreFromState();
    readCompare (compare);

    undoHistory.clear();
    otherStacks = kolt::UndoHistory::Stacks();

    // From here the restored values answer for the restored program (see
    // setCurrentProgram), until something changes.
    restoredProgram = currentProgram.load();
    notifyHostOfProgramChange();

    // The framework keeps a restore from reaching a VST3 host; the next block tells
    // it (see restoreToReport).
    if (wrapperType == wrapperType_VST3)
        restoreToReport = true;
}

//==============================================================================
juce::ValueTree KOLTProcessor::writeCompare() const
{
    const juce::ScopedLock hold (compareLock);

    const auto slot = switchInProgress.active ? switchInProgress.slot : slotInUse;
    const auto& other = switchInProgress.active ? switchInProgress.other : otherSnapshot;

    juce::ValueTree compare (compareTag);
    compare.setProperty (activeProperty, slot == Slot::B ? "B" : "A", nullptr);

    if (! other.isEmpty())
    {
        juce::ValueTree tree (otherTag);
        tree.setProperty (presetProperty, other.tag, nullptr);

        const auto& params = getParameters();

        for (int i = 0; i < params.size() && (size_t) i < other.values.size(); ++i)
        {
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]))
            {
                juce::ValueTree p (valueTag);
                p.setProperty (idProperty, withID->paramID, nullptr);
                p.setProperty (vProperty, (double) other.values[(size_t) i], nullptr);
                tree.appendChild (p, nullptr);
            }
        }

        compare.appendChild (tree, nullptr);
    }

    return compare;
}

void KOLTProcessor::readCompare (const juce::ValueTree& compare)
{
    kolt::Snapshot snapshot;
    const auto other = compare.getChildWithName (otherTag);

    if (other.isValid())
    {
        snapshot.tag = other.getProperty (presetProperty).toString();

        for (auto* parameter : getParameters())
        {
            auto v = parameter->getDefaultValue();

            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            {
                const auto entry = other.getChildWithProperty (idProperty, withID->paramID);
                double number = 0.0;

                if (entry.isValid() && readFiniteNumber (entry.getProperty (vProperty), number))
                    v = juce::jlimit (0.0f, 1.0f, (float) number);
            }

            snapshot.values.push_back (v);
        }
    }

    const juce::ScopedLock hold (compareLock);
    otherSnapshot = std::move (snapshot);
    slotInUse = compare.getProperty (activeProperty).toString() == "B" ? Slot::B : Slot::A;
}
