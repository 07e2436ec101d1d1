// KOLTProcessor, user preset documents: the two members that produce and apply
// the document the preset files hold.

#include "core/PluginProcessor.h"
#include "core/Presets.h"
#include "core/PresetFile.h"

#include <cmath>

namespace
{
// The first entry naming this parameter with a usable number; an entry whose
// value is a word, "nan", "inf" or out of double range counts as absent.
std::optional<double> storedValue (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == id)
            if (auto value = KOLTPresetFile::settingValue (child.getProperty ("value").toString()))
                return value;

    return std::nullopt;
}
}  // namespace

std::unique_ptr<juce::XmlElement> KOLTProcessor::userPresetXml()
{
    auto tree = parameterState.copyState();
    tree.setProperty ("program", currentProgram.load(), nullptr);
    MidiLearnManager::removeStoredMappings (tree);

    return tree.createXml();
}

bool KOLTProcessor::loadUserPresetState (const juce::XmlElement& xml, const juce::String& name)
{
    // Exactly this tag; the framework's tag test would let "corvelle" through.
    if (xml.getTagName() != parameterState.state.getType().toString())
        return false;

    const auto tree = juce::ValueTree::fromXml (xml);

    undoHistory.checkpoint();

    {
        const kolt::UndoHistory::ScopedSuppress quiet (undoHistory);

        for (auto* p : getParameters())
        {
            auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);

            if (param == nullptr || KOLTPresets::isTrackSetting (param->getParameterID()))
                continue;

            float target = param->getDefaultValue();

            if (const auto value = storedValue (tree, param->getParameterID()))
            {
                // Clamped in double precision: a huge but finite number must not
                // overflow on its way to float.
                const auto& range = param->getNormalisableRange();
                target = param->convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, *value));
            }

            // Written as "not within" so that a value that is somehow NaN counts
            // as different and is replaced.
            if (! (std::abs (param->getValue() - target) <= 0.0000001f))
            {
                param->beginChangeGesture();
                param->setValueNotifyingHost (target);
                param->endChangeGesture();
            }
        }
    }

    const int program = xml.getIntAttribute ("program", 0);
    takeProgramNumber (program);
    userPresetName = name;

    // Loading a preset is a program change the plug-in makes itself.
    notifyHostOfProgramChange();
    return true;
}
