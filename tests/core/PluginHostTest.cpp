// Loads the built VST3 bundle through the framework's own VST3 hosting and checks
// what a host sees: identity, parameters, programs, latency, bypass and sound.

#include "engine/CorvelleEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

juce::File bundle()
{
    // CORVELLE_PLUGIN_BINARY_DIR is <bundle>/Contents/<arch>-linux.
    return juce::File (CORVELLE_PLUGIN_BINARY_DIR).getParentDirectory().getParentDirectory();
}

// Lets the plug-in's asynchronous notices (latency, program, parameter restarts)
// reach the host side.
void pumpMessages (int milliseconds = 100)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

class PluginHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
        format.findAllTypesForFile (types, bundle().getFullPathName());
        ASSERT_EQ (types.size(), 1);
        plugin = load();
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        pumpMessages (10);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    juce::AudioProcessorParameter& hostParam (int index) { return *plugin->getParameters()[index]; }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (PluginHostTest, Identity)
{
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Grovane Corvelle Effect");
    EXPECT_EQ (d.manufacturerName, "Brennmark");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Fx|Dynamics|Generator");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    EXPECT_EQ (plugin->getName(), "Grovane Corvelle Effect");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_F (PluginHostTest, ElevenParametersInOrderWithTheirTexts)
{
    struct Expected { const char* name; const char* defaultText; float normalised; const char* text; };
    const Expected expected[] = {
        { "Thump", "35 %", 0.125f, "12 %" },
        { "Snap", "30 %", 0.375f, "38 %" },
        { "Punch", "25 %", 1.0f, "100 %" },
        { "Tune", "50 Hz (G1)", 1.0f, "80 Hz (D#2)" },
        { "Type", "Hip-Hop", 1.0f, "Electronic" },
        { "Layers", "Auto", 0.5f, "Kick Only" },
        { "Layer Solo", nullptr, 1.0f, nullptr },
        { "Mix", "100 %", 0.5f, "50 %" },
        { "Input", "0.0 dB", (3.46f + 24.0f) / 48.0f, "+3.5 dB" },
        { "Output", "0.0 dB", (23.96f) / 48.0f, "0.0 dB" },
        { "Bypass", nullptr, 1.0f, nullptr },
    };

    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        const auto& e = expected[i];
        auto& p = *params[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (p.getName (64), e.name);
        EXPECT_TRUE (p.isAutomatable());
        if (e.defaultText != nullptr)
        {
            EXPECT_EQ (p.getText (p.getDefaultValue(), 64), e.defaultText);
            EXPECT_EQ (p.getText (e.normalised, 64), e.text);
        }
    }

    // Nothing the host can automate besides ours and the wrapper's program switch.
    for (int i = 11; i < params.size(); ++i)
    {
        if (params[i]->isAutomatable())
        {
            EXPECT_EQ (params[i]->getName (64), "Program") << i;
        }
    }

    // Text typed into the host reaches our text-to-value functions.
    EXPECT_NEAR (hostParam (3).getValueForText ("62 Hz"), std::pow ((62.0f - 40.0f) / 40.0f, 0.78651816f), 1.0e-4f);
    EXPECT_NEAR (hostParam (0).getValueForText ("50"), 0.5f, 1.0e-6f);
}

TEST_F (PluginHostTest, BypassIsTheHostsBypass)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, plugin->getParameters()[10]);
    EXPECT_EQ (bypass->getName (64), "Bypass");

    int bypassNamed = 0;
    for (auto* p : plugin->getParameters())
        bypassNamed += p->getName (64) == "Bypass" ? 1 : 0;
    EXPECT_EQ (bypassNamed, 1);
}

TEST_F (PluginHostTest, FourteenPrograms)
{
    const char* names[] = {
        "Hit Harder", "Snare / Industrial Noise", "Kick / Knock Kick", "Kit / Live Kit Lift",
        "Kick / Trap Sub Under", "Snare / Snap Only", "Kick / Sub Only", "Kit / Punch Only",
        "Kit / Boom Bap Weight", "Kick / House Kick Sub", "Kit / Rock Kit Punch", "Kit / Loop Polish",
        "Kick / Low 808 Under", "Snare / Bright Snare Wires",
    };

    ASSERT_EQ (plugin->getNumPrograms(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (plugin->getProgramName (i), names[i]) << i;
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST_F (PluginHostTest, LatencyFollowsTheSampleRate)
{
    struct Case { double rate; int latency; };
    for (const auto& c : { Case { 48000.0, 480 }, Case { 44100.0, 441 }, Case { 96000.0, 960 } })
    {
        plugin->prepareToPlay (c.rate, 512);
        pumpMessages();
        EXPECT_EQ (plugin->getLatencySamples(), c.latency) << c.rate;
        plugin->releaseResources();
    }
}

// A few kick-like and snare-like hits, the same every run.
juce::AudioBuffer<float> drumPattern (int length, double rate)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    juce::Random random (99);

    for (int hit = 0; hit < 8; ++hit)
    {
        const int start = (int) (hit * 0.25 * rate) + 64;
        const bool kick = hit % 2 == 0;
        for (int i = 0; i < (int) (0.2 * rate) && start + i < length; ++i)
        {
            const double t = i / rate;
            const float v = kick ? (float) (0.8 * std::exp (-t * 20.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t))
                                 : (float) (0.5 * std::exp (-t * 35.0) * (random.nextFloat() * 2.0f - 1.0f));
            buffer.setSample (0, start + i, v);
            buffer.setSample (1, start + i, 0.9f * v);
        }
    }
    return buffer;
}

// Plays the pattern through the prepared plug-in and through an engine of our
// own with the given settings; the count of samples where the two differ.
int samplesDifferingFromTheEngine (juce::AudioPluginInstance& plugin, const CorvelleSettings& settings)
{
    const double rate = 48000.0;
    const int block = 512;
    plugin.prepareToPlay (rate, block);
    pumpMessages();

    CorvelleEngine reference;
    reference.prepare (rate, block, 2);

    const auto input = drumPattern (3 * (int) rate, rate);
    juce::AudioBuffer<float> viaPlugin (input), viaEngine (input);
    const int length = input.getNumSamples() / block * block;

    for (int start = 0; start < length; start += block)
    {
        juce::AudioBuffer<float> a (viaPlugin.getArrayOfWritePointers(), 2, start, block);
        juce::AudioBuffer<float> b (viaEngine.getArrayOfWritePointers(), 2, start, block);
        juce::MidiBuffer midi;
        plugin.processBlock (a, midi);
        reference.process (b, settings);
    }

    int differing = 0, changed = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            differing += viaPlugin.getSample (ch, i) != viaEngine.getSample (ch, i) ? 1 : 0;
            changed += viaPlugin.getSample (ch, i) != input.getSample (ch, i) ? 1 : 0;
        }

    plugin.releaseResources();
    EXPECT_GT (changed, 0) << "the plug-in left the drums untouched";
    return differing;
}

TEST_F (PluginHostTest, AudioThroughThePluginIsTheEnginesOutput)
{
    // Values that survive the trip through normalised parameters exactly.
    hostParam (0).setValueNotifyingHost (0.75f); // thump
    hostParam (4).setValueNotifyingHost (0.0f);  // type Acoustic
    hostParam (7).setValueNotifyingHost (0.5f);  // mix
    hostParam (9).setValueNotifyingHost (0.25f); // output -12 dB

    CorvelleSettings settings;
    settings.thump = 0.75f;
    settings.type = 0;
    settings.mix = 0.5f;
    settings.outputDb = -12.0f;

    EXPECT_EQ (samplesDifferingFromTheEngine (*plugin, settings), 0);
}

TEST_F (PluginHostTest, ProgramChosenByTheHostIsCurrentAndHeard)
{
    plugin->setCurrentProgram (6); // "Kick / Sub Only"
    pumpMessages();
    EXPECT_EQ (plugin->getCurrentProgram(), 6);

    CorvelleSettings subOnly;
    subOnly.thump = 0.6f;
    subOnly.snap = 0.0f;
    subOnly.punch = 0.0f;
    EXPECT_EQ (samplesDifferingFromTheEngine (*plugin, subOnly), 0);
}

// Host state reload cases: save from `plugin`, restore into a fresh `load()`.

TEST_F (PluginHostTest, ProgramRestoredByThePluginIsTheHostsCurrentProgram)
{
    plugin->setCurrentProgram (5); // "Snare / Snap Only"
    pumpMessages();

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getCurrentProgram(), 0);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages();
    EXPECT_EQ (restored->getCurrentProgram(), 5);

    CorvelleSettings snapOnly;
    snapOnly.thump = 0.0f;
    snapOnly.snap = 0.5f;
    EXPECT_EQ (samplesDifferingFromTheEngine (*restored, snapOnly), 0);
}

// The plug-in's own state document inside what the host saves, so a test sees the
// values the plug-in holds rather than the host's copy of them.
std::unique_ptr<juce::XmlElement> pluginDocument (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto outer = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText()))
        return {};

    // The wrapper's block holds binary lengths; the document is plain text within it.
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto* last = bytes + component.getSize();
    const juce::String open ("<Corvelle"), close ("</Corvelle>");
    const auto* start = std::search (bytes, last, open.toRawUTF8(), open.toRawUTF8() + open.length());
    const auto* end = std::search (start, last, close.toRawUTF8(), close.toRawUTF8() + close.length());
    if (end == last)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (start, (int) (end - start) + close.length()));
}

float pluginValue (const juce::XmlElement& document, const juce::String& id)
{
    for (auto* e : document.getChildWithTagNameIterator ("PARAM"))
        if (e->getStringAttribute ("id") == id)
            return (float) e->getDoubleAttribute ("value");
    return -1.0f;
}

// A session saved after a program was chosen and then tweaked must reload with the
// tweaks, also when the host sends its stored program parameter again after the
// state, as hosts do when they reopen a project.
TEST_F (PluginHostTest, TweaksAfterAProgramSurviveTheReload)
{
    juce::MemoryBlock programThree;
    {
        auto source = load();
        ASSERT_NE (source, nullptr);
        source->setCurrentProgram (3); // "Kit / Live Kit Lift": thump 20 %, mix at its default
        pumpMessages();
        source->getStateInformation (programThree);
    }

    struct Case
    {
        const char* name;
        bool chosenByThePlugin;  // the plug-in set its program itself, from restored state
    };

    for (const auto& c : { Case { "program chosen by the host", false },
                           Case { "program set by the plug-in from a restored state", true } })
    {
        SCOPED_TRACE (c.name);
        auto session = load();
        ASSERT_NE (session, nullptr);

        if (c.chosenByThePlugin)
            session->setStateInformation (programThree.getData(), (int) programThree.getSize());
        else
            session->setCurrentProgram (3);
        pumpMessages();
        ASSERT_EQ (session->getCurrentProgram(), 3);

        session->getParameters()[0]->setValueNotifyingHost (0.9f);  // thump
        session->getParameters()[7]->setValueNotifyingHost (0.3f);  // mix
        pumpMessages();

        const auto before = pluginDocument (*session);
        ASSERT_NE (before, nullptr);
        ASSERT_EQ (before->getIntAttribute ("program", -1), 3);
        ASSERT_NEAR (pluginValue (*before, "thump"), 0.9f, 1e-6);
        ASSERT_NEAR (pluginValue (*before, "mix"), 0.3f, 1e-6);

        juce::MemoryBlock saved;
        session->getStateInformation (saved);
        const int storedProgram = session->getCurrentProgram();
        EXPECT_EQ (storedProgram, 3);

        for (bool resend : { false, true })
        {
            SCOPED_TRACE (resend ? "program sent again" : "state alone");
            auto reopened = load();
            ASSERT_NE (reopened, nullptr);
            reopened->setStateInformation (saved.getData(), (int) saved.getSize());
            pumpMessages();
            if (resend)
            {
                reopened->setCurrentProgram (storedProgram);
                pumpMessages();
            }

            EXPECT_EQ (reopened->getCurrentProgram(), 3);
            const auto after = pluginDocument (*reopened);
            ASSERT_NE (after, nullptr);
            EXPECT_EQ (after->getIntAttribute ("program", -1), 3);
            EXPECT_NEAR (pluginValue (*after, "thump"), 0.9f, 1e-6);
            EXPECT_NEAR (pluginValue (*after, "mix"), 0.3f, 1e-6);
        }
    }
}

} // namespace
