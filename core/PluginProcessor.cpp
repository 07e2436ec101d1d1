/*
 * Connects the host to the engine. For a block, the raw parameter values are read into one
 * settings record and the engine processes the buffer in place with it. A factory program change
 * sets the number, the user preset name and the parameter values under undo suppression, then
 * tells the host. A parameter change or a new program number ends the claim of a restored state,
 * which otherwise lets the host's repeated program call pass without effect.
 */
#include "core/PluginProcessor.h"

#include "core/Presets.h"
#include "core/Product.h"

#include <thread>

// The header declares parameterState ahead of undoHistory and midiLearn, so the tree and its
// parameters exist before either is built. Keep that order: midiLearn is handed the tree here.
KOLTProcessor::KOLTProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, kolt::productId, KOLTParams::createLayout()),
      undoHistory (*this, 128),
      midiLearn (parameterState)
{
    // The pointers are looked up by ID once, so the audio thread needs no text search per block.
    // The loop follows allIDs, which is why readSettings can address them through Index.
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = parameterState.getRawParameterValue (KOLTParams::allIDs[i]);

    // An audition switch, not a setting: it never enters undo, redo or the compare slots.
    undoHistory.exclude (KOLTParams::ID::layerSolo);

    // 10 ms at 48 kHz until the first prepareToPlay reports the real figure.
    setLatencySamples (480);

    for (auto* parameter : getParameters())
        parameter->addListener (&changeWatch);

    undoHistory.getTag = [this]
    { return presetTag(); };
    undoHistory.applyTag = [this] (const juce::String& tag)
    { applyPresetTag (tag); };
}

KOLTProcessor::~KOLTProcessor()
{
    // The parameters belong to the base class and outlive changeWatch, a member of this class, so
    // they must let go of it here.
    for (auto* parameter : getParameters())
        parameter->removeListener (&changeWatch);
}

const juce::String KOLTProcessor::getName() const { return kolt::productName; }

void KOLTProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The engine is prepared before its latency is read, so the host gets the figure for this
    // sample rate.
    engine.prepare (sampleRate, samplesPerBlock, juce::jmax (1, getTotalNumOutputChannels()));
    setLatencySamples (engine.latencySamples);
}

void KOLTProcessor::releaseResources()
{
    engine.reset();
}

void KOLTProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // The exchange reads and clears the flag in one step, so a restore that arrives during the
    // report sets it again and the next block reports once more.
    if (restoreToReport.exchange (false))
        reportRestoredValues();

    midiLearn.processMidi (midi);

    const int outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = getTotalNumInputChannels(); channel < outputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    engine.process (buffer, readSettings());
}

double KOLTProcessor::getTailLengthSeconds() const { return 0.6; }
bool KOLTProcessor::acceptsMidi() const { return true; }
bool KOLTProcessor::producesMidi() const { return false; }
bool KOLTProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* KOLTProcessor::getBypassParameter() const
{
    return parameterState.getParameter (KOLTParams::ID::bypass);
}

void KOLTProcessor::addListener (juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::addListener (listener);
    blockListeners.add (listener);
}

void KOLTProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    // Our own copy goes first: once this returns, no block's report can still be calling the
    // listener.
    blockListeners.remove (listener);
    juce::AudioProcessor::removeListener (listener);
}

void KOLTProcessor::reportRestoredValues()
{
    // Straight to the processor's listeners: the values did not change, so the
    // parameters' own listeners (undo, the restored program's claim) hear nothing.
    const auto& params = getParameters();
    auto reportTo = [&] (juce::AudioProcessorListener& listener)
    {
        // The position in getParameters is the index the host knows the parameter by, and getValue
        // gives the normalised 0 to 1 value that listeners expect.
        for (int i = 0; i < params.size(); ++i)
            listener.audioProcessorParameterChanged (this, i, params.getUnchecked (i)->getValue());
    };
    blockListeners.forEach (reportTo);
}

void KOLTProcessor::BlockListeners::add (juce::AudioProcessorListener* listener)
{
    const juce::SpinLock::ScopedLockType hold (changing);
    // A listener already held is not stored twice. The lock covers this search and the store
    // below, so two threads adding at once cannot claim the same slot.
    for (auto& slot : slots)
        if (slot.load() == listener)
            return;

    for (auto& slot : slots)
    {
        if (slot.load() == nullptr)
        {
            slot.store (listener);
            return;
        }
    }
}

void KOLTProcessor::BlockListeners::remove (juce::AudioProcessorListener* listener)
{
    {
        const juce::SpinLock::ScopedLockType hold (changing);
        for (auto& slot : slots)
            if (slot.load() == listener)
                slot.store (nullptr);
    }

    // The slot is cleared before `reporting` is read and a report sets `reporting`
    // before it reads the slots (both sequentially consistent): a report either
    // missed the listener or is still running and is waited for.
    while (reporting.load())
        std::this_thread::yield();
}

juce::AudioProcessorEditor* (*KOLTProcessor::editorFactory) (KOLTProcessor&) = nullptr;

juce::AudioProcessorEditor* KOLTProcessor::createEditor()
{
    if (editorFactory != nullptr)
        return editorFactory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KOLTProcessor::hasEditor() const { return true; }

int KOLTProcessor::getNumPrograms() { return (int) KOLTPresets::all().size(); }

int KOLTProcessor::getCurrentProgram() { return currentProgram.load(); }

// Example: a restored state names program 3. A repeated call with 3 changes nothing, but once a
// knob has moved restoredProgram is -1 and the same call applies program 3 afresh.
void KOLTProcessor::setCurrentProgram (int index)
{
    if (! KOLTPresets::isFactoryProgram (index))
        return;

    // Only atomics on this path: a host may call from its audio thread.
    if (index == restoredProgram.load())
        return;

    applyProgram (index);
}

void KOLTProcessor::chooseProgram (int index)
{
    if (KOLTPresets::isFactoryProgram (index))
        applyProgram (index);
}

void KOLTProcessor::applyProgram (int index)
{
    // A host may switch programs from its own thread; the undo lists belong to the
    // message thread, so only a change made there becomes an undo step.
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoHistory.checkpoint();

    const kolt::UndoHistory::ScopedSuppress suppress (undoHistory);
    // The number and name change before the values, so a presetTag read while the values are being
    // set already names the new program.
    takeProgramNumber (index);
    userPresetName.clear();
    KOLTPresets::apply (KOLTPresets::all()[(size_t) index], parameterState);
    notifyHostOfProgramChange();
}

const juce::String KOLTProcessor::getProgramName (int index)
{
    return KOLTPresets::isFactoryProgram (index) ? juce::String (KOLTPresets::all()[(size_t) index].name) : juce::String();
}

void KOLTProcessor::changeProgramName (int, const juce::String&) {}

// getStateInformation and setStateInformation: PluginProcessorHostState.cpp.

bool KOLTProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Input and output must match: mono to mono and stereo to stereo pass, mono to stereo is
    // refused.
    return layouts.getMainInputChannelSet() == output;
}

CorvelleSettings KOLTProcessor::readSettings() const
{
    namespace Index = KOLTParams::Index;

    CorvelleSettings s;
    s.thump = rawValues[Index::thump]->load();
    s.snap = rawValues[Index::snap]->load();
    s.punch = rawValues[Index::punch]->load();
    s.tuneHz = rawValues[Index::tune]->load();
    // Choices are stored as floats, so they are rounded and then limited: 1.6 becomes 2, and 2.7
    // rounds to 3 and is held at 2.
    s.type = juce::jlimit (0, 2, juce::roundToInt (rawValues[Index::type]->load()));
    s.layers = juce::jlimit (0, 2, juce::roundToInt (rawValues[Index::layers]->load()));
    s.layerSolo = rawValues[Index::layerSolo]->load() > 0.5f;
    s.mix = rawValues[Index::mix]->load();
    s.inputDb = rawValues[Index::input]->load();
    s.outputDb = rawValues[Index::output]->load();
    s.bypass = rawValues[Index::bypass]->load() > 0.5f;
    return s;
}

void KOLTProcessor::resetToDefaults()
{
    // Unlike applyProgram, this takes the checkpoint without asking which thread it is on, so call
    // it on the message thread, which owns the undo lists.
    undoHistory.checkpoint();

    const kolt::UndoHistory::ScopedSuppress suppress (undoHistory);
    takeProgramNumber (0);
    userPresetName.clear();
    KOLTPresets::apply (KOLTPresets::all()[0], parameterState);
    notifyHostOfProgramChange();
}

juce::String KOLTProcessor::presetTag() const
{
    const auto name = userPresetName.get();
    // A user preset name outranks the number, which stays as it was: with program 4 current and a
    // name set, the tag is the name, and clearing it brings back "program:4".
    return name.isNotEmpty() ? "user:" + name : "program:" + juce::String (currentProgram.load());
}

void KOLTProcessor::applyPresetTag (const juce::String& tag)
{
    // A user tag sets just the name and leaves the program number and the host alone. A tag with
    // neither prefix changes nothing.
    if (tag.startsWith ("user:"))
    {
        userPresetName = tag.fromFirstOccurrenceOf ("user:", false, false);
    }
    else if (tag.startsWith ("program:"))
    {
        userPresetName.clear();
        // Text without a leading number reads as 0, and takeProgramNumber turns an index outside
        // the factory list into 0 too.
        const int program = tag.fromFirstOccurrenceOf ("program:", false, false).getIntValue();
        takeProgramNumber (program);
        notifyHostOfProgramChange();
    }
}

void KOLTProcessor::takeProgramNumber (int program)
{
    // setStateInformation also comes through here, so it must set restoredProgram after this call,
    // or the claim would be lost.
    restoredProgram = -1;
    currentProgram = KOLTPresets::isFactoryProgram (program) ? program : 0;
}

void KOLTProcessor::notifyHostOfProgramChange()
{
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KOLTProcessor();
}
