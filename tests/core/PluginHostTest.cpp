// Loads the built VST3 bundle through the framework's own VST3 hosting and checks
// what a host sees: identity, parameters, programs, latency, bypass and sound.

#include "engine/CorvelleEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// Pumps until `done` holds or two seconds have passed; whether it held.
bool pumpUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pumpMessages (10);
    }
    return true;
}

constexpr Steinberg::uint32 fourCharCode (const char (&c)[5])
{
    return ((Steinberg::uint32) (unsigned char) c[0] << 24) | ((Steinberg::uint32) (unsigned char) c[1] << 16)
           | ((Steinberg::uint32) (unsigned char) c[2] << 8) | (Steinberg::uint32) (unsigned char) c[3];
}

// The data of the object the plug-in's VST3 wrapper (this framework version) gives
// out for its own processor interface, in declaration order, up to the processor;
// checked against known values before it is trusted.
struct WrapperProcessorLayout
{
    void* vtable;
    void* paramIds;  // Array<ParamID>: elements, allocated, used
    int paramIdsAllocated;
    int numParamIds;
    void* cachedValues[9];  // three std::vectors: ids, values, flags
    Steinberg::uint32 bypassParamId;
    Steinberg::uint32 programParamId;
    bool bypassIsRegularParameter;
    std::atomic<int> refCount;
    juce::AudioProcessor* processor;  // std::unique_ptr<AudioProcessor>
};

static_assert (sizeof (juce::Array<Steinberg::uint32>) == sizeof (void*) + 2 * sizeof (int));
static_assert (sizeof (std::vector<Steinberg::uint32>) == 3 * sizeof (void*));
static_assert (sizeof (std::unique_ptr<juce::AudioProcessor>) == sizeof (void*));

// The plug-in's own processor inside a hosted instance, to make the calls its editor
// makes (choose a program, turn a knob): there is no editor here to click. The
// wrapper hands that processor to its own controller through an interface of its
// own, which its component also answers; that is the way in used here.
//
// With no editor attached to a host run loop, the plug-in's framework runs its
// messages on a thread of its own, so to the wrapper these calls come from another
// thread: it passes them to the host in the next audio block (see `tellTheHost`).
class InsideThePlugin
{
public:
    explicit InsideThePlugin (juce::AudioPluginInstance& instance)
    {
        struct ComponentOf : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::FUnknown* component = nullptr;
        } visitor;
        instance.getExtensions (visitor);

        auto* component = visitor.component;
        if (component == nullptr)
        {
            problem = "the instance has no VST3 component";
            return;
        }

        const Steinberg::TUID processorInterface = INLINE_UID (0x0101ABAB, 0xABCDEF01, fourCharCode ("Brnm"), fourCharCode ("Kolg"));
        void* found = nullptr;
        if (component->queryInterface (processorInterface, &found) != Steinberg::kResultOk || found == nullptr)
        {
            problem = "the component does not hand out its processor";
            return;
        }
        held = static_cast<Steinberg::FUnknown*> (found);

        // Check the layout before calling through it: the wrapper's program
        // parameter id ('prst'), our 11 parameters plus that one, and our reference.
        const auto& layout = *static_cast<const WrapperProcessorLayout*> (found);
        if (layout.programParamId != 0x70727374 || layout.numParamIds != 12 || layout.refCount.load() < 2
            || layout.processor == nullptr)
        {
            problem = "the wrapper's processor object is not laid out as expected";
            return;
        }
        if (layout.processor->getName() != "Grovane Corvelle Effect" || layout.processor->getNumPrograms() != 14)
        {
            problem = "the wrapper's processor is not this plug-in's";
            return;
        }
        processor = layout.processor;
    }

    ~InsideThePlugin()
    {
        if (held != nullptr)
            held->release();
    }

    // A knob turned in the editor: one gesture around the change.
    void turn (int parameterIndex, float normalised)
    {
        auto* p = processor->getParameters()[parameterIndex];
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }

    juce::AudioProcessor* processor = nullptr;
    juce::String problem;

private:
    Steinberg::FUnknown* held = nullptr;

    JUCE_DECLARE_NON_COPYABLE (InsideThePlugin)
};

// Runs one silent block, which carries changes made inside the plug-in to the
// host, then waits until the host shows `program`.
bool tellTheHost (juce::AudioPluginInstance& instance, int program)
{
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock (silence, midi);
    instance.releaseResources();
    return pumpUntil ([&]
                      { return instance.getCurrentProgram() == program; });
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
    struct Expected
    {
        const char* name;
        const char* defaultText;
        float normalised;
        const char* text;
    };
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
        "Hit Harder",
        "Snare / Industrial Noise",
        "Kick / Knock Kick",
        "Kit / Live Kit Lift",
        "Kick / Trap Sub Under",
        "Snare / Snap Only",
        "Kick / Sub Only",
        "Kit / Punch Only",
        "Kit / Boom Bap Weight",
        "Kick / House Kick Sub",
        "Kit / Rock Kit Punch",
        "Kit / Loop Polish",
        "Kick / Low 808 Under",
        "Snare / Bright Snare Wires",
    };

    ASSERT_EQ (plugin->getNumPrograms(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (plugin->getProgramName (i), names[i]) << i;
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST_F (PluginHostTest, LatencyFollowsTheSampleRate)
{
    struct Case
    {
        double rate;
        int latency;
    };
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
    hostParam (0).setValueNotifyingHost (0.75f);  // thump
    hostParam (4).setValueNotifyingHost (0.0f);  // type Acoustic
    hostParam (7).setValueNotifyingHost (0.5f);  // mix
    hostParam (9).setValueNotifyingHost (0.25f);  // output -12 dB

    CorvelleSettings settings;
    settings.thump = 0.75f;
    settings.type = 0;
    settings.mix = 0.5f;
    settings.outputDb = -12.0f;

    EXPECT_EQ (samplesDifferingFromTheEngine (*plugin, settings), 0);
}

TEST_F (PluginHostTest, ProgramChosenByTheHostIsCurrentAndHeard)
{
    plugin->setCurrentProgram (6);  // "Kick / Sub Only"
    pumpMessages();
    EXPECT_EQ (plugin->getCurrentProgram(), 6);

    CorvelleSettings subOnly;
    subOnly.thump = 0.6f;
    subOnly.snap = 0.0f;
    subOnly.punch = 0.0f;
    EXPECT_EQ (samplesDifferingFromTheEngine (*plugin, subOnly), 0);
}

// What the host hears from one of its parameters.
struct ParameterWatch : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override
    {
        ++changes;
        last = value;
    }
    void parameterGestureChanged (int, bool) override {}

    int changes = 0;
    float last = -1.0f;
};

TEST_F (PluginHostTest, ProgramChosenInsideThePluginIsTheHostsCurrentProgram)
{
    InsideThePlugin inside (*plugin);
    ASSERT_NE (inside.processor, nullptr) << inside.problem;

    juce::AudioProcessorParameter* program = nullptr;
    for (auto* p : plugin->getParameters())
        if (p->getName (64) == "Program")
            program = p;
    ASSERT_NE (program, nullptr);

    // Up, down and back to the first program, whose value is the parameter's start.
    for (int chosen : { 9, 2, 0 })
    {
        SCOPED_TRACE (chosen);
        ParameterWatch watch;
        program->addListener (&watch);

        inside.processor->setCurrentProgram (chosen);
        ASSERT_EQ (inside.processor->getCurrentProgram(), chosen);
        EXPECT_TRUE (tellTheHost (*plugin, chosen))
            << "the host still shows program " << plugin->getCurrentProgram();

        program->removeListener (&watch);
        EXPECT_GE (watch.changes, 1);
        EXPECT_NEAR (watch.last, chosen / 13.0f, 1.0e-6f);
        EXPECT_NEAR (program->getValue(), chosen / 13.0f, 1.0e-6f);
    }
}

// Host state reload cases: save from `plugin`, restore into a fresh `load()`.

TEST_F (PluginHostTest, ProgramRestoredByThePluginIsTheHostsCurrentProgram)
{
    plugin->setCurrentProgram (5);  // "Snare / Snap Only"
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

// A session saved after a program was chosen (by the host or inside the plug-in)
// and then tweaked must reload with the tweaks, also when the host sends its stored
// program parameter again after the state, as hosts do when they reopen a project.
TEST_F (PluginHostTest, TweaksAfterAProgramSurviveTheReload)
{
    juce::MemoryBlock programThree;
    {
        auto source = load();
        ASSERT_NE (source, nullptr);
        source->setCurrentProgram (3);  // "Kit / Live Kit Lift": thump 20 %, mix at its default
        pumpMessages();
        source->getStateInformation (programThree);
    }

    enum class Chosen
    {
        byTheHost,
        fromRestoredState,
        insideThePlugin
    };
    struct Case
    {
        const char* name;
        Chosen chosen;  // who set the program and turned the knobs
    };

    for (const auto& c : { Case { "program chosen by the host", Chosen::byTheHost },
                           Case { "program set by the plug-in from a restored state", Chosen::fromRestoredState },
                           Case { "program chosen and tweaked inside the plug-in", Chosen::insideThePlugin } })
    {
        SCOPED_TRACE (c.name);
        auto session = load();
        ASSERT_NE (session, nullptr);
        std::optional<InsideThePlugin> inside;

        if (c.chosen == Chosen::insideThePlugin)
        {
            inside.emplace (*session);
            ASSERT_NE (inside->processor, nullptr) << inside->problem;
            inside->processor->setCurrentProgram (3);
            tellTheHost (*session, 3);
        }
        else
        {
            if (c.chosen == Chosen::fromRestoredState)
                session->setStateInformation (programThree.getData(), (int) programThree.getSize());
            else
                session->setCurrentProgram (3);
            pumpMessages();
        }
        EXPECT_EQ (session->getCurrentProgram(), 3);

        if (inside.has_value())
        {
            inside->turn (0, 0.9f);  // thump
            inside->turn (7, 0.3f);  // mix
        }
        else
        {
            session->getParameters()[0]->setValueNotifyingHost (0.9f);  // thump
            session->getParameters()[7]->setValueNotifyingHost (0.3f);  // mix
        }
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

}  // namespace

namespace
{

// Plays the input through an activated plug-in in blocks of `block`; the output.
juce::AudioBuffer<float> playThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int block)
{
    juce::AudioBuffer<float> output (input);
    for (int start = 0; start + block <= output.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, block);
        juce::MidiBuffer midi;
        plugin.processBlock (view, midi);
    }
    return output;
}

// What a host does while it loads a session (activate, a few silent blocks,
// deactivate, activate again with its real block size), or when it changes the
// block size after playing, must leave no trace in the sound: the same drums
// then give the bits of a freshly loaded instance.
TEST_F (PluginHostTest, ReactivatedInstanceSoundsLikeAFreshOne)
{
    const double rate = 48000.0;
    const int block = 1024;
    const auto drums = drumPattern (3 * (int) rate, rate);
    juce::AudioBuffer<float> silence (2, 40 * 256);
    silence.clear();
    // Stopped in the middle of a hit, 0.3 s in.
    juce::AudioBuffer<float> cut (2, 55 * 256);
    for (int ch = 0; ch < 2; ++ch)
        cut.copyFrom (ch, 0, drums, ch, 0, cut.getNumSamples());

    auto fresh = load (rate, block);
    ASSERT_NE (fresh, nullptr);
    fresh->prepareToPlay (rate, block);
    const auto expected = playThrough (*fresh, drums, block);
    fresh->releaseResources();

    struct Case
    {
        const char* before;
        const juce::AudioBuffer<float>* played;
    };
    for (const auto& c : { Case { "silent blocks", &silence }, Case { "drums stopped in a hit", &cut } })
    {
        SCOPED_TRACE (c.before);
        auto instance = load (rate, block);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, 256);
        playThrough (*instance, *c.played, 256);
        instance->releaseResources();
        instance->prepareToPlay (rate, block);
        const auto actual = playThrough (*instance, drums, block);
        instance->releaseResources();

        int differing = 0, changed = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < drums.getNumSamples(); ++i)
            {
                differing += actual.getSample (ch, i) != expected.getSample (ch, i) ? 1 : 0;
                changed += expected.getSample (ch, i) != drums.getSample (ch, i) ? 1 : 0;
            }
        EXPECT_GT (changed, 0) << "the plug-in left the drums untouched";
        EXPECT_EQ (differing, 0);
    }
}

}  // namespace
