// libFuzzer target over what reaches the processor from outside: host state
// bytes and preset files. After every input the processor renders a block; a
// parameter or an output sample that is not finite, or a state that does not
// restore to the same values, aborts the run with a report.
//
// Preparing the engine is by far the slowest step, so one prepared processor
// serves every input; before each input it is put back to the state of a
// fresh instance and its engine is reset, so an input's outcome does not
// depend on the inputs before it.
//
// The first input byte picks the route, the rest is the payload:
//   0: the bytes as the host hands them to setStateInformation;
//   1: the payload as XML text, wrapped as the framework wraps host state;
//   2: the payload as a preset file, checked and then loaded.

#include "FuzzInputs.h"

#include "core/PluginProcessor.h"
#include "core/PresetFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
juce::File workFolder;
KOLTProcessor* processor = nullptr;
juce::MemoryBlock freshState;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "corvelle fuzz: %s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

void expectFiniteParameters (KOLTProcessor& p, const char* when)
{
    for (auto* param : p.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        const auto id = ranged != nullptr ? ranged->getParameterID() : juce::String (param->getParameterIndex());

        if (! std::isfinite (param->getValue()))
            fail ("non-finite parameter value", id + " " + when);

        if (ranged != nullptr && ! std::isfinite (p.parameterState.getRawParameterValue (id)->load()))
            fail ("non-finite plain parameter value", id + " " + when);
    }
}

// A few blocks, past the engine's latency, so the hit reaches the output.
void render()
{
    juce::AudioBuffer<float> buffer (2, corvellefuzz::blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        if (block == 0)
            corvellefuzz::fillWithHit (buffer);
        else
            buffer.clear();

        processor->processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    fail ("non-finite output sample",
                          "block " + juce::String (block) + " channel " + juce::String (channel));
    }
}

void expectSameValues (KOLTProcessor& a, KOLTProcessor& b, const char* what)
{
    const auto& mine = a.getParameters();
    const auto& theirs = b.getParameters();

    for (int i = 0; i < mine.size(); ++i)
        if (std::abs (mine[i]->getValue() - theirs[i]->getValue()) > 1.0e-6f)
            fail (what, mine[i]->getName (64) + " " + juce::String (mine[i]->getValue()) + " became " + juce::String (theirs[i]->getValue()));
}

void restoreWrittenState (KOLTProcessor& from, KOLTProcessor& into)
{
    juce::MemoryBlock state;
    from.getStateInformation (state);
    into.setStateInformation (state.getData(), (int) state.getSize());
    expectFiniteParameters (into, "after restoring a written state");
}

// Whatever the input did, the state the processor writes now must restore into
// a fresh instance, and that instance's state must restore to the same values.
// After a preset load the first restore must already give the same values.
// After a host state of the fuzzer's making it need not: a malformed document
// may name an attribute twice, and the framework's tree reads the first while
// it writes the last.
void expectStateRoundTrip (bool afterHostState)
{
    KOLTProcessor first, second;
    restoreWrittenState (*processor, first);

    if (! afterHostState)
        expectSameValues (*processor, first, "written state restores a different value");

    restoreWrittenState (first, second);
    expectSameValues (first, second, "state written after a restore restores a different value");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // This thread is the message thread, as the host's would be.
    juce::MessageManager::getInstance();

    workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("corvelle-fuzz-" + juce::String ((int) ::getpid()));
    workFolder.createDirectory();

    processor = new KOLTProcessor();
    processor->prepareToPlay (48000.0, corvellefuzz::blockSize);
    processor->getStateInformation (freshState);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (size_t) KOLTPresetFile::maxFileBytes + 1)
        return 0;

    const auto route = (corvellefuzz::Route) (data[0] % corvellefuzz::numRoutes);
    const auto* payload = data + 1;
    const auto payloadSize = size - 1;

    processor->setStateInformation (freshState.getData(), (int) freshState.getSize());
    processor->userPresetName.clear();
    processor->releaseResources();

    switch (route)
    {
        case corvellefuzz::Route::hostBytes:
            processor->setStateInformation (payload, (int) payloadSize);
            expectFiniteParameters (*processor, "after setStateInformation");
            break;

        case corvellefuzz::Route::hostXml:
        {
            const auto wrapped = corvellefuzz::wrapAsHostState (payload, payloadSize);
            processor->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
            expectFiniteParameters (*processor, "after setStateInformation");
            break;
        }

        case corvellefuzz::Route::presetFile:
        {
            const auto file = workFolder.getChildFile ("input.corvellepreset");
            file.replaceWithData (payload, payloadSize);

            std::unique_ptr<juce::XmlElement> xml;
            const auto checked = KOLTPresetFile::check (file, &xml);

            if (checked.ok == (xml == nullptr))
                fail ("check hands over a document exactly when it passes", checked.message);

            const auto loaded = KOLTPresetFile::load (*processor, file);

            if (loaded.ok != checked.ok || loaded.message != checked.message)
                fail ("load disagrees with check", checked.message + " / " + loaded.message);

            expectFiniteParameters (*processor, "after loading a preset file");
            break;
        }
    }

    render();
    expectFiniteParameters (*processor, "after rendering");
    expectStateRoundTrip (route != corvellefuzz::Route::presetFile);
    return 0;
}
