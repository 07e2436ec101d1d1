/*
 * Drives the processor as a host and its wrapper would: programs, preset tags, state of the
 * parameters, bus layouts, latency and audio blocks. Tests run against a processor built afresh by
 * the fixture and reach it through parameter ids, in plain units. Where a notice to the host
 * matters, a HostRecorder is attached after the setup, so it holds just what the tested call sent.
 * Work that the message thread finishes, such as MIDI learn, is completed by calling timerCallback
 * by hand after the block or the queued value. The last test runs a separate engine beside the
 * processor and asks for identical samples.
 */
#include "core/PluginProcessor.h"
#include "core/Presets.h"
#include "HostRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <thread>

namespace
{

// The test framework builds a new fixture for each test, so no program, preset name or undo step
// carries over from one test to the next.
struct ProcessorTest : ::testing::Test
{
    // Declared before the processor so that JUCE's message manager exists when the processor is
    // built and is still there when it is destroyed, members being destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI juceInit;
    KOLTProcessor processor;

    juce::RangedAudioParameter& param (const char* id) { return *processor.parameterState.getParameter (id); }
    // Reads the atomic that the parameter state keeps in plain units, which is a different place
    // from the parameter's own 0 to 1 getValue.
    float plain (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    // The host interface takes values from 0 to 1, so the plain value goes through the parameter's
    // range first; the notifying call also makes listeners see the change.
    void setPlain (const char* id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
};

TEST_F (ProcessorTest, IdentityBusesAndBypass)
{
    EXPECT_EQ (processor.getName(), "Grovane Corvelle Effect");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.6);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());

    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Ties the bypass to index 10, the last of the eleven parameters. A host may address
    // parameters by index, so a new one put before it would shift it.
    EXPECT_EQ (bypass, processor.getParameters()[10]);
    EXPECT_EQ (bypass, processor.parameterState.getParameter ("bypass"));

    EXPECT_EQ (processor.getParameters().size(), 11);
    EXPECT_EQ (processor.parameterState.state.getType().toString(), "Corvelle");
}

TEST_F (ProcessorTest, EditorIsTheGenericParameterEditor)
{
    ASSERT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
    // The processor is told while the editor still exists; the unique_ptr deletes it just after,
    // at the end of the scope.
    processor.editorBeingDeleted (editor.get());
}

TEST_F (ProcessorTest, ProgramRange)
{
    ASSERT_EQ (processor.getNumPrograms(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (processor.getProgramName (i), KOLTPresets::all()[(size_t) i].name);

    // The nearest numbers outside 0 to 13 and the two extremes of int all give an empty name
    // instead of an index into the preset list.
    for (int bad : { -1, 14, 15, INT_MIN, INT_MAX })
        EXPECT_EQ (processor.getProgramName (bad), "") << bad;

    // The mix and the name are set after the program, because a program change overwrites both.
    // The recorder comes last, so this setup is not among the notices it holds.
    processor.setCurrentProgram (2);
    setPlain ("mix", 0.4f);
    processor.userPresetName = "Verse";
    HostRecorder host (processor);

    // A number out of range is ignored as a whole: the program, the parameters and the user preset
    // name stay, and the host hears nothing.
    for (int bad : { -1, 14, INT_MIN })
    {
        processor.setCurrentProgram (bad);
        EXPECT_EQ (processor.getCurrentProgram(), 2) << bad;
    }
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
    EXPECT_EQ (processor.userPresetName.get(), "Verse");
    EXPECT_TRUE (host.changed.empty());
    EXPECT_TRUE (host.programSeen.empty());
}

TEST_F (ProcessorTest, ProgramChangeAppliesThePresetAndTellsTheHost)
{
    // Two kinds of state are moved off their defaults: layers and bypass, which a program must
    // leave alone, and the output gain and user name, which it must replace or clear.
    setPlain ("layers", 1.0f);
    setPlain ("bypass", 1.0f);
    setPlain ("output", -6.0f);
    processor.userPresetName = "Verse";
    HostRecorder host (processor);

    processor.setCurrentProgram (6);  // "Kick / Sub Only"

    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_TRUE (processor.userPresetName.isEmpty());
    // Thump, snap and output come from program 6, so the output leaves its -6 dB. Layers and
    // bypass keep the 1 set above, as they are not part of a program.
    EXPECT_FLOAT_EQ (plain ("thump"), 0.6f);
    EXPECT_FLOAT_EQ (plain ("snap"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("output"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("layers"), 1.0f);
    EXPECT_FLOAT_EQ (plain ("bypass"), 1.0f);

    // The notice comes once, after the program number moved, so a wrapper that
    // reads getCurrentProgram on it sees the new program.
    EXPECT_EQ (host.programSeen, (std::vector<int> { 6 }));
}

TEST_F (ProcessorTest, ResetToDefaultsIsProgramZeroAndTellsTheHost)
{
    // Starts from another program with an edit and a user name on top, so the reset has a number,
    // values and a name to undo.
    processor.setCurrentProgram (4);
    setPlain ("mix", 0.3f);
    setPlain ("layerSolo", 1.0f);
    processor.userPresetName = "Chorus";
    HostRecorder host (processor);

    processor.resetToDefaults();

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.userPresetName.isEmpty());
    EXPECT_EQ (host.programSeen, (std::vector<int> { 0 }));
    // Compared as 0 to 1 values, which spares each parameter's units. Layer solo is left out of
    // the list because a reset keeps it, as the check after the loop shows.
    for (const char* id : { "thump", "snap", "punch", "tune", "type", "mix", "input", "output" })
        EXPECT_FLOAT_EQ (param (id).getValue(), param (id).getDefaultValue()) << id;
    EXPECT_FLOAT_EQ (plain ("layerSolo"), 1.0f);
}

TEST_F (ProcessorTest, PresetTags)
{
    struct Case
    {
        const char* tag;
        int program;
        const char* name;
    };
    // Each case starts from program 3 with the name "Old". A program tag with a bad number falls
    // back to program 0, unlike setCurrentProgram, which ignores one. A user tag keeps the program
    // and takes everything after the first "user:" as the name. A text with neither prefix,
    // matched by case, changes nothing.
    const Case cases[] = {
        { "program:5", 5, "" },
        { "program:27", 0, "" },
        { "program:-1", 0, "" },
        { "program:x", 0, "" },
        { "user:Verse", 3, "Verse" },
        { "user:", 3, "" },
        { "user:a user:b", 3, "a user:b" },
        { "", 3, "Old" },
        { "Program:5", 3, "Old" },
    };

    for (const auto& c : cases)
    {
        // The order matters: setCurrentProgram clears the user name, so "Old" has to be put in
        // after it.
        processor.setCurrentProgram (3);
        processor.userPresetName = "Old";
        processor.applyPresetTag (c.tag);
        EXPECT_EQ (processor.getCurrentProgram(), c.program) << c.tag;
        EXPECT_EQ (processor.userPresetName.get(), c.name) << c.tag;
    }

    // With no user name the tag carries the program number. Once a name is set, the name wins and
    // the number is not in the tag.
    processor.userPresetName.clear();
    processor.setCurrentProgram (9);
    EXPECT_EQ (processor.presetTag(), "program:9");
    processor.userPresetName = "Verse";
    EXPECT_EQ (processor.presetTag(), "user:Verse");

    // Restoring a program through its tag sends the host one notice, the same as choosing the
    // program directly.
    HostRecorder host (processor);
    processor.applyPresetTag ("program:12");
    EXPECT_EQ (host.programSeen, (std::vector<int> { 12 }));
}

TEST_F (ProcessorTest, ProgramChangeOnTheMessageThreadIsOneUndoStep)
{
    // The history is cleared after the edit and the name, so the single step counted below can
    // come from nothing but the program change.
    setPlain ("thump", 0.8f);
    processor.userPresetName = "Verse";
    processor.undoHistory.clear();

    processor.setCurrentProgram (3);
    // One step covers the whole program, however many parameters it moved. A step for each
    // parameter would make the user undo many times.
    ASSERT_EQ (processor.undoHistory.stacks.undo.size(), 1u);

    // The step also holds the user preset name, so undo brings back the tag "user:Verse" and not
    // just the thump value of 0.8.
    processor.undoHistory.undo();
    EXPECT_FLOAT_EQ (plain ("thump"), 0.8f);
    EXPECT_EQ (processor.userPresetName.get(), "Verse");
    EXPECT_EQ (processor.presetTag(), "user:Verse");
}

TEST_F (ProcessorTest, ProgramChangeFromAHostThreadMakesNoUndoStep)
{
    processor.undoHistory.clear();
    // The fixture's own thread is the message thread, so a change made from this one stands for a
    // host that switches programs elsewhere.
    std::thread hostThread ([this]
                            { processor.setCurrentProgram (3); });
    // Joined before the checks, so that they read a finished change and do not race with it.
    hostThread.join();

    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (plain ("thump"), 0.2f);
    EXPECT_TRUE (processor.undoHistory.stacks.undo.empty());
    // The suppress count must be back at 0, whichever thread made the change.
    EXPECT_EQ (processor.undoHistory.suppress.load(), 0);
}

// A host switching programs on its own thread while the editor names a user
// preset and reads the tag: both sides share the name and the program number.
// An unguarded access seldom shows in an ordinary build; built with
// -fsanitize=thread this test reports it.
TEST_F (ProcessorTest, ProgramChangesFromAHostThreadDoNotRaceTheMessageThread)
{
    // Atomic because both threads use it: the loop below sets it and the host thread polls it. The
    // remainder by 14 keeps the program numbers in range.
    std::atomic<bool> stop { false };
    std::thread hostThread ([&]
                            {
        for (int i = 0; ! stop; ++i)
            processor.setCurrentProgram (i % 14); });

    int seen = 0;
    for (int i = 0; i < 20000; ++i)
    {
        processor.userPresetName = "User " + juce::String (i);
        const auto tag = processor.presetTag();
        // Either prefix is right here, since the host thread may clear the name between the two
        // lines above. What must hold is that the tag is whole.
        EXPECT_TRUE (tag.startsWith ("user:") || tag.startsWith ("program:"));
        // The program number is read and counted on each pass, so the total checked at the end
        // also proves that no read gave a negative number.
        seen += processor.getCurrentProgram() >= 0 ? 1 : 0;
        processor.applyPresetTag ("program:" + juce::String (i % 14));
    }

    stop = true;
    hostThread.join();
    EXPECT_EQ (seen, 20000);
    EXPECT_EQ (processor.undoHistory.suppress.load(), 0);
}

TEST_F (ProcessorTest, ReadSettingsRoundsAndClampsTheChoices)
{
    // Each row sets one raw value and gives all four choices expected from it, so a value that
    // leaks into another setting shows too.
    struct Case
    {
        const char* id;
        float raw;
        int type;
        int layers;
        bool solo;
        bool bypass;
    };
    const Case cases[] = {
        { "type", 2.6f, 2, 0, false, false },
        { "type", 1.5f, 2, 0, false, false },  // roundToInt: halves to even
        { "type", 0.5f, 0, 0, false, false },
        { "type", -0.7f, 0, 0, false, false },
        { "type", 7.0f, 2, 0, false, false },
        { "layers", 1.4f, 1, 1, false, false },
        { "layers", -3.0f, 1, 0, false, false },
        { "layerSolo", 0.5f, 1, 0, false, false },
        { "layerSolo", 0.51f, 1, 0, true, false },
        { "bypass", 0.5f, 1, 0, false, false },
        { "bypass", 1.0f, 1, 0, false, true },
    };

    for (const auto& c : cases)
    {
        auto* raw = processor.parameterState.getRawParameterValue (c.id);
        const float before = raw->load();
        // Written straight into the atomic, past the parameter's own rounding and range, so that
        // readSettings itself has to deal with values such as 2.6 or -3.
        raw->store (c.raw);

        // Choices are rounded and then clamped: 2.6 becomes 3 and ends at 2, and -0.7 becomes -1
        // and ends at 0. Switches need more than 0.5, so 0.5 is off and 0.51 is on.
        const auto s = processor.readSettings();
        EXPECT_EQ (s.type, c.type) << c.id << " " << c.raw;
        EXPECT_EQ (s.layers, c.layers) << c.id << " " << c.raw;
        EXPECT_EQ (s.layerSolo, c.solo) << c.id << " " << c.raw;
        EXPECT_EQ (s.bypass, c.bypass) << c.id << " " << c.raw;

        // Put back so that the next row again differs from the defaults in one value.
        raw->store (before);
    }

    // The continuous settings pass through without rounding. Tune gets a small tolerance, as its
    // value has been to the 0 to 1 range and back.
    setPlain ("thump", 0.7f);
    setPlain ("snap", 0.1f);
    setPlain ("punch", 0.9f);
    setPlain ("tune", 62.0f);
    setPlain ("mix", 0.25f);
    setPlain ("input", -24.0f);
    setPlain ("output", 12.5f);
    const auto s = processor.readSettings();
    EXPECT_FLOAT_EQ (s.thump, 0.7f);
    EXPECT_FLOAT_EQ (s.snap, 0.1f);
    EXPECT_FLOAT_EQ (s.punch, 0.9f);
    EXPECT_NEAR (s.tuneHz, 62.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (s.mix, 0.25f);
    EXPECT_FLOAT_EQ (s.inputDb, -24.0f);
    EXPECT_FLOAT_EQ (s.outputDb, 12.5f);
}

// A value that is not a number keeps each parameter where it was, whichever way it
// comes in: from the host (every wrapper sets values this way), from a snapshot
// of the undo history or the compare, or queued by MIDI learn. Infinities are
// brought into range. The undo and MIDI ways do not pass such a value to the host.
TEST_F (ProcessorTest, ValuesThatAreNoNumbersKeepEveryParameterWhereItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 11);

    // Away from the defaults, so that a value falling back to one would show.
    for (auto* p : params)
        p->setValueNotifyingHost (p->getNumSteps() < 100 ? 1.0f : 0.6f);

    // Both forms are kept, since a value that is not a number could spoil the plain one while the
    // 0 to 1 one still looks right.
    std::vector<float> before, plainBefore;
    for (auto* p : params)
    {
        before.push_back (p->getValue());
        plainBefore.push_back (plain (dynamic_cast<juce::RangedAudioParameter*> (p)->paramID.toRawUTF8()));
    }

    // Compares exactly. A NaN that got through would fail here as well, because NaN is not equal
    // even to itself.
    auto expectUnchanged = [&] (const char* route)
    {
        for (int i = 0; i < params.size(); ++i)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
            EXPECT_EQ (params[i]->getValue(), before[(size_t) i]) << route << " " << ranged->paramID;
            EXPECT_EQ (plain (ranged->paramID.toRawUTF8()), plainBefore[(size_t) i]) << route << " " << ranged->paramID;
        }
    };

    for (auto* p : params)
        p->setValueNotifyingHost (nan);
    expectUnchanged ("host");

    // Attached after the host route, which sends values through the notifying call itself. What it
    // records from here on comes from the snapshot and MIDI learn routes.
    HostRecorder host (processor);
    auto snapshot = processor.undoHistory.capture();
    std::fill (snapshot.values.begin(), snapshot.values.end(), nan);
    processor.undoHistory.apply (snapshot);
    expectUnchanged ("snapshot");

    // pushValue queues a value for each parameter, and the timer callback then applies the queue.
    for (int i = 0; i < params.size(); ++i)
        processor.midiLearn.pushValue (dynamic_cast<juce::RangedAudioParameter*> (params[i]), nan);
    processor.midiLearn.timerCallback();
    expectUnchanged ("MIDI learn");
    EXPECT_TRUE (host.changed.empty());

    // Infinity and 1.0e30 end at 1 and minus infinity at 0, so a value too large is clamped where
    // a NaN is dropped.
    for (const float huge : { inf, -inf, 1.0e30f })
    {
        for (auto* p : params)
        {
            p->setValueNotifyingHost (huge);
            EXPECT_EQ (p->getValue(), huge > 0.0f ? 1.0f : 0.0f) << p->getName (32) << " " << huge;
        }
    }
}

TEST_F (ProcessorTest, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    // The rule shown by the rows: one input and one output bus, both mono or both stereo. Unequal,
    // wider, disabled or absent buses are refused.
    struct Case
    {
        const char* what;
        std::vector<Set> ins;
        std::vector<Set> outs;
        bool accepted;
    };
    const Case cases[] = {
        { "stereo to stereo", { Set::stereo() }, { Set::stereo() }, true },
        { "mono to mono", { Set::mono() }, { Set::mono() }, true },
        { "mono to stereo", { Set::mono() }, { Set::stereo() }, false },
        { "stereo to mono", { Set::stereo() }, { Set::mono() }, false },
        { "5.1 to 5.1", { Set::create5point1() }, { Set::create5point1() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
        { "disabled output", { Set::disabled() }, { Set::disabled() }, false },
        { "no input to stereo", {}, { Set::stereo() }, false },
        { "disabled input to stereo", { Set::disabled() }, { Set::stereo() }, false },
    };

    for (const auto& c : cases)
    {
        // An empty list adds no bus at all, which is a different layout from one disabled bus;
        // both have rows of their own.
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& s : c.ins)
            layout.inputBuses.add (s);
        for (const auto& s : c.outs)
            layout.outputBuses.add (s);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.what;
    }

    // Beyond being accepted in a query, the mono layout is also applied, and the channel count
    // must follow.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST_F (ProcessorTest, LatencyBeforeAndAfterPrepare)
{
    // A host may ask before it prepares anything, and already gets the figure for 48000 Hz.
    EXPECT_EQ (processor.getLatencySamples(), 480);

    struct Case
    {
        double rate;
        int latency;
    };
    // The latency is ten milliseconds in samples, so 44100 Hz gives 441 and 96000 Hz gives 960. A
    // rate of 0 gives 480 and not 0.
    for (const auto& c : { Case { 44100.0, 441 }, Case { 96000.0, 960 }, Case { 48000.0, 480 }, Case { 0.0, 480 } })
    {
        processor.prepareToPlay (c.rate, 256);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
    }
    processor.releaseResources();
}

TEST_F (ProcessorTest, BlocksHandControllerMessagesToMidiLearn)
{
    processor.prepareToPlay (48000.0, 64);
    processor.midiLearn.startLearn();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 21, 64), 5);
    processor.processBlock (buffer, midi);
    // The block just hands the controller message over; the learn state moves to Captured when the
    // timer callback runs on the message thread.
    processor.midiLearn.timerCallback();

    EXPECT_EQ (processor.midiLearn.state, MidiLearnManager::Captured);
    EXPECT_EQ (processor.midiLearn.getLearnedCC(), 21);
    EXPECT_EQ (processor.midiLearn.getLearnedChannel(), 3);
    processor.midiLearn.cancel();
    processor.releaseResources();
}

// A few kick-like and snare-like hits, the same every run.
juce::AudioBuffer<float> drumPattern (int channels, int length, double rate)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    // A fixed seed, so the noise in the snare-like hits is the same in each run.
    juce::Random random (1234);

    for (int hit = 0; hit < 8; ++hit)
    {
        // Hits start a quarter of a second apart after 100 samples: at 48000 Hz, hit 1 starts at
        // sample 12100. They last 0.2 s at most, so none overlaps the next.
        const int start = (int) (hit * 0.25 * rate) + 100;
        const bool kick = hit % 2 == 0;
        for (int i = 0; i < (int) (0.2 * rate) && start + i < length; ++i)
        {
            const double t = i / rate;
            // Even hits are a decaying 55 Hz sine and odd ones decaying noise. The value is drawn
            // once per sample and written to every channel, so the channels are identical.
            const float v = kick ? (float) (0.8 * std::exp (-t * 20.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t))
                                 : (float) (0.5 * std::exp (-t * 35.0) * (random.nextFloat() * 2.0f - 1.0f));
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, start + i, v);
        }
    }
    return buffer;
}

TEST_F (ProcessorTest, AudioIsTheEngineOutputAndMidiPassesUntouched)
{
    setPlain ("thump", 0.8f);
    setPlain ("type", 2.0f);
    setPlain ("mix", 0.75f);

    const double rate = 48000.0;
    const int block = 480;
    processor.prepareToPlay (rate, block);

    // The reference gets the three changed settings and keeps its own defaults for the rest, so
    // the test also needs those to agree with the parameter defaults.
    CorvelleEngine reference;
    reference.prepare (rate, block, 2);
    CorvelleSettings settings;
    settings.thump = 0.8f;
    settings.type = 2;
    settings.mix = 0.75f;

    auto input = drumPattern (2, 2 * 48000, rate);
    // Both copies are processed in place, while the input stays as it was for the last comparison.
    juce::AudioBuffer<float> viaProcessor (input), viaEngine (input);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 10);

    // Two seconds at 48000 Hz are 96000 samples, which makes exactly 200 blocks of 480, so the
    // views below do not run past the end.
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        // These buffers refer to the existing samples at the block's offset and copy nothing, so
        // the results land in the full-length buffers.
        juce::AudioBuffer<float> a (viaProcessor.getArrayOfWritePointers(), 2, start, block);
        juce::AudioBuffer<float> b (viaEngine.getArrayOfWritePointers(), 2, start, block);
        // A fresh copy for each block, so an event removed in one block would not be hidden by the
        // next.
        juce::MidiBuffer m (midi);
        processor.processBlock (a, m);
        reference.process (b, settings);
        ASSERT_EQ (m.getNumEvents(), 2);
    }

    bool changed = false;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // Exact equality is meant: the processor may add no gain, smoothing or delay of its
            // own around the engine.
            ASSERT_EQ (viaProcessor.getSample (ch, i), viaEngine.getSample (ch, i)) << ch << ":" << i;
            changed = changed || viaProcessor.getSample (ch, i) != input.getSample (ch, i);
        }
    // Without this, a processor and an engine that both left the audio alone would pass.
    EXPECT_TRUE (changed);
    processor.releaseResources();
}

}  // namespace
