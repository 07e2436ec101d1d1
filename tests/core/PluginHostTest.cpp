// Loads the built VST3 bundle through the framework's own VST3 hosting and checks
// what a host sees: identity, parameters, programs, latency, bypass and sound.

#include "engine/CorvelleEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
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

// The plug-in's document inside the VST3 component's state. The wrapper's block
// holds binary lengths; the document is plain text within it.
std::unique_ptr<juce::XmlElement> documentInComponentState (const juce::MemoryBlock& component)
{
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto* last = bytes + component.getSize();
    const juce::String open ("<Corvelle"), close ("</Corvelle>");
    const auto* start = std::search (bytes, last, open.toRawUTF8(), open.toRawUTF8() + open.length());
    const auto* end = std::search (start, last, close.toRawUTF8(), close.toRawUTF8() + close.length());
    if (end == last)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (start, (int) (end - start) + close.length()));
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

    return documentInComponentState (component);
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

//==============================================================================
// A host written against the VST3 interfaces alone, for sequences the framework's
// own hosting does not let a test choose: which way a program change travels (the
// edit controller, or the parameter changes of a process call), and exactly when.
namespace direct
{
namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::tresult;

// FUnknown for objects the test owns on its stack: no counting, no other interface.
#define CORVELLE_TEST_UNKNOWN                                                      \
    tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override \
    {                                                                              \
        *obj = nullptr;                                                            \
        return Steinberg::kNoInterface;                                            \
    }                                                                              \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }                   \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

class ValueQueue : public Vst::IParamValueQueue
{
public:
    explicit ValueQueue (Vst::ParamID parameter) : id (parameter) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return Steinberg::kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return Steinberg::kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        points.emplace_back (offset, value);
        return Steinberg::kResultTrue;
    }

    CORVELLE_TEST_UNKNOWN

    const Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class ParameterChanges : public Vst::IParameterChanges
{
public:
    void add (Vst::ParamID id, Vst::ParamValue value)
    {
        int32 index = 0;
        addParameterData (id, index)->addPoint (0, value, index);
    }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
        {
            if (queues[i]->id == id)
            {
                index = (int32) i;
                return queues[i].get();
            }
        }

        index = (int32) queues.size();
        queues.push_back (std::make_unique<ValueQueue> (id));
        return queues.back().get();
    }

    CORVELLE_TEST_UNKNOWN

    std::vector<std::unique_ptr<ValueQueue>> queues;
};

// Takes what the plug-in's controller tells the host and does nothing with it.
class ComponentHandler : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return Steinberg::kResultOk; }

    CORVELLE_TEST_UNKNOWN
};

// The host's name, and no objects made for the plug-in.
class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const juce::String text ("Corvelle Test Host");
        std::fill (name, name + 128, 0);
        text.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name), 127 * 2);
        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kResultFalse;
    }

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

#undef CORVELLE_TEST_UNKNOWN

// One instance of the bundle: component and controller made from its factory,
// initialised, connected and processing, as a host sets them up.
class Instance
{
public:
    Instance()
    {
        auto binary = bundle().getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ("Grovane Corvelle Effect.so");
        if (! library.open (binary.getFullPathName()))
        {
            problem = "cannot open " + binary.getFullPathName();
            return;
        }

        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto entry = reinterpret_cast<Entry> (library.getFunction ("ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()))
        {
            problem = "the module does not start";
            return;
        }
        entered = true;

        factory = Steinberg::owned (getFactory());

        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }

        Steinberg::TUID controllerClass {};
        if (component == nullptr || component->initialize (&hostApplication) != Steinberg::kResultOk
            || component->getControllerClassId (controllerClass) != Steinberg::kResultOk
            || factory->createInstance (controllerClass, Vst::IEditController::iid, (void**) &controller) != Steinberg::kResultOk
            || controller == nullptr || controller->initialize (&hostApplication) != Steinberg::kResultOk)
        {
            problem = "component or controller cannot be made";
            return;
        }

        componentPoint = Steinberg::FUnknownPtr<Vst::IConnectionPoint> (component);
        controllerPoint = Steinberg::FUnknownPtr<Vst::IConnectionPoint> (controller);
        processor = Steinberg::FUnknownPtr<Vst::IAudioProcessor> (component);
        if (componentPoint == nullptr || controllerPoint == nullptr || processor == nullptr)
        {
            problem = "component or controller lacks an interface";
            return;
        }

        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);

        // A host hands the component's initial state to the controller.
        syncController();

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                programId = info.id;
            else
                ids[juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title))] = info.id;
        }

        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, block, 48000.0 };
        processor->setupProcessing (setup);
        component->setActive (true);
        processor->setProcessing (true);
        ready = true;
    }

    ~Instance()
    {
        if (ready)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        componentPoint = nullptr;
        controllerPoint = nullptr;
        processor = nullptr;
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
            controller = nullptr;
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
            component = nullptr;
        }
        factory = nullptr;

        using Exit = bool (*)();
        if (entered)
            if (auto exit = reinterpret_cast<Exit> (library.getFunction ("ModuleExit")))
                exit();
    }

    // The component's state, as a host saves it into a project.
    juce::MemoryBlock save()
    {
        Steinberg::MemoryStream stream;
        component->getState (&stream);
        return { stream.getData(), (size_t) stream.getSize() };
    }

    // A project reopened: the saved state to the component, then the component's
    // state to the controller.
    void restore (const juce::MemoryBlock& state)
    {
        Steinberg::MemoryStream stream (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize());
        component->setState (&stream);
        syncController();
    }

    // One block of silence, with these parameter changes going in; what the
    // plug-in reports going out.
    ParameterChanges process (ParameterChanges* in = nullptr)
    {
        std::vector<float> left ((size_t) block), right ((size_t) block);
        float* channels[] = { left.data(), right.data() };
        std::vector<float> outLeft ((size_t) block), outRight ((size_t) block);
        float* outChannels[] = { outLeft.data(), outRight.data() };

        ParameterChanges out;
        process (channels, outChannels, block, in, &out, nullptr);
        return out;
    }

    // One block of stereo audio of any length, as a host hands it over.
    tresult process (float** in, float** out, int32 numSamples, ParameterChanges* changesIn, ParameterChanges* changesOut, Vst::ProcessContext* context)
    {
        Vst::AudioBusBuffers input {}, output {};
        input.numChannels = 2;
        input.channelBuffers32 = in;
        output.numChannels = 2;
        output.channelBuffers32 = out;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = changesIn;
        data.outputParameterChanges = changesOut;
        data.processContext = context;
        return processor->process (data);
    }

    // Plays `input` with the transport running, in blocks of `blockSize` (announced
    // or not). Before each block `before` may act and add parameter changes.
    juce::AudioBuffer<float> play (const juce::AudioBuffer<float>& input, int blockSize, const std::function<void (int position, ParameterChanges& in)>& before = {})
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        output.clear();
        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = 48000.0;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, input.getNumSamples() - start);
            // The host's own buffers, exactly as long as the block.
            std::vector<float> inLeft (input.getReadPointer (0, start), input.getReadPointer (0, start) + n);
            std::vector<float> inRight (input.getReadPointer (1, start), input.getReadPointer (1, start) + n);
            // What a host's output buffers hold before the plug-in writes them.
            std::vector<float> outLeft ((size_t) n, 1.0f), outRight ((size_t) n, 1.0f);
            float* ins[] = { inLeft.data(), inRight.data() };
            float* outs[] = { outLeft.data(), outRight.data() };

            ParameterChanges in, out;
            if (before)
                before (start, in);
            context.projectTimeSamples = start;
            results.push_back (process (ins, outs, n, &in, &out, &context));
            output.copyFrom (0, start, outLeft.data(), n);
            output.copyFrom (1, start, outRight.data(), n);
        }

        return output;
    }

    // The value a parameter (by name) has for the host.
    double hostValue (const juce::String& name) { return controller->getParamNormalized (ids[name]); }

    std::vector<tresult> results;  // of every block `play` ran

    // The normalised value a program index has on the program-change parameter.
    static double programValue (int program) { return program / 13.0; }

    juce::String problem;
    bool ready = false;
    Vst::IComponent* component = nullptr;  // owned: released in the destructor
    Vst::IEditController* controller = nullptr;  // owned likewise
    Steinberg::IPtr<Vst::IAudioProcessor> processor;
    std::map<juce::String, Vst::ParamID> ids;  // by parameter name
    Vst::ParamID programId = Vst::kNoParamId;
    ComponentHandler handler;

private:
    void syncController()
    {
        auto state = save();
        Steinberg::MemoryStream stream (state.getData(), (Steinberg::TSize) state.getSize());
        controller->setComponentState (&stream);
    }

    static constexpr int32 block = 512;
    juce::DynamicLibrary library;
    bool entered = false;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
    HostApplication hostApplication;
    Steinberg::IPtr<Vst::IConnectionPoint> componentPoint, controllerPoint;

    JUCE_DECLARE_NON_COPYABLE (Instance)
};

}  // namespace direct

// A project saved after the host chose "Kick / Low 808 Under" and TUNE was set to
// 70 Hz, with slot B in use: the plug-in's component state.
juce::MemoryBlock sessionWithATweakedProgram()
{
    direct::Instance source;
    if (! source.ready)
        return {};

    auto hostSets = [&] (Steinberg::Vst::ParamID id, double value)
    {
        source.controller->setParamNormalized (id, value);
        direct::ParameterChanges in;
        in.add (id, value);
        source.process (&in);
    };
    hostSets (source.programId, direct::Instance::programValue (12));
    hostSets (source.ids["Tune"], std::pow ((70.0 - 40.0) / 40.0, 0.78651816));

    // The compare part as the plug-in writes it with slot B in use.
    auto document = documentInComponentState (source.save());
    if (document == nullptr)
        return {};
    auto* compare = document->getChildByName ("COMPARE");
    compare->setAttribute ("active", "B");
    auto* other = compare->createNewChildElement ("OTHER");
    other->setAttribute ("preset", "program:3");
    for (auto [id, v] : { std::pair { "thump", 0.2 }, { "snap", 0.25 }, { "punch", 0.3 } })
    {
        auto* entry = other->createNewChildElement ("P");
        entry->setAttribute ("id", id);
        entry->setAttribute ("v", v);
    }

    // Restored once and saved again, so the state is in the plug-in's own full form.
    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*document, crafted);
    direct::Instance session;
    if (! session.ready)
        return {};
    session.restore (crafted);
    return session.save();
}

// Reopened, the project's state is restored and the host sends the program it
// remembers once more: in the first process call's parameter changes, or through
// the edit controller before that call. Every value, the program and the other
// slot stay as saved.
TEST (PluginHostReopen, TheRestoredStateWinsOverItsProgramSentAgain)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto state = sessionWithATweakedProgram();
    ASSERT_GT (state.getSize(), 0u);
    const auto saved = documentInComponentState (state);
    ASSERT_NE (saved, nullptr);
    ASSERT_EQ (saved->getIntAttribute ("program", -1), 12);
    ASSERT_NEAR (pluginValue (*saved, "tune"), 70.0f, 1e-4f);

    for (bool throughTheController : { false, true })
    {
        SCOPED_TRACE (throughTheController ? "edit controller" : "first process call");
        direct::Instance reopened;
        ASSERT_TRUE (reopened.ready) << reopened.problem;
        reopened.restore (state);

        direct::ParameterChanges in;
        if (throughTheController)
            reopened.controller->setParamNormalized (reopened.programId, direct::Instance::programValue (12));
        else
            in.add (reopened.programId, direct::Instance::programValue (12));
        reopened.process (&in);
        reopened.process();

        const auto after = documentInComponentState (reopened.save());
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (after->toString(), saved->toString());
        EXPECT_NEAR (pluginValue (*after, "tune"), 70.0f, 1e-4f);
    }
}

// Another program chosen by the host after the restore is applied; the other slot
// stays as restored.
TEST (PluginHostReopen, AnotherProgramAfterTheRestoreStillApplies)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto state = sessionWithATweakedProgram();
    ASSERT_GT (state.getSize(), 0u);

    direct::Instance reopened;
    ASSERT_TRUE (reopened.ready) << reopened.problem;
    reopened.restore (state);

    const auto four = direct::Instance::programValue (4);  // "Kick / Trap Sub Under": tune 49 Hz, thump 70 %
    reopened.controller->setParamNormalized (reopened.programId, four);
    direct::ParameterChanges in;
    in.add (reopened.programId, four);
    reopened.process (&in);

    const auto after = documentInComponentState (reopened.save());
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->getIntAttribute ("program", -1), 4);
    EXPECT_NEAR (pluginValue (*after, "tune"), 49.0f, 1e-4f);
    EXPECT_NEAR (pluginValue (*after, "thump"), 0.7f, 1e-6f);
    EXPECT_EQ (after->getChildByName ("COMPARE")->toString(), documentInComponentState (state)->getChildByName ("COMPARE")->toString());
}

// Reopening as a host does that applies the program it remembers before the state:
// the program through the edit controller (from the host's own thread, which the
// plug-in's framework does not take for its message thread), then the state to the
// component and the controller. The first block carries the host's own copies of
// the values, queued with the restore. Like such a host, it takes the values a block
// reports as the plug-in's and hands them back to the edit controller.
struct ProgramFirstReopen
{
    explicit ProgramFirstReopen (const juce::MemoryBlock& state)
    {
        if (! host.ready)
            return;

        host.controller->setParamNormalized (host.programId, direct::Instance::programValue (12));
        host.restore (state);
        for (const auto& [name, id] : host.ids)
            restored[id] = host.controller->getParamNormalized (id);
    }

    direct::ParameterChanges firstBlock (bool withTheProgram = false)
    {
        direct::ParameterChanges in;
        for (const auto& [id, value] : restored)
            in.add (id, value);
        if (withTheProgram)
            in.add (host.programId, direct::Instance::programValue (12));
        return host.process (&in);
    }

    void takeBack (const direct::ParameterChanges& reported)
    {
        for (const auto& queue : reported.queues)
            if (queue->id != host.programId && ! queue->points.empty())
                host.controller->setParamNormalized (queue->id, queue->points.back().second);
    }

    direct::Instance host;
    std::map<Steinberg::Vst::ParamID, double> restored;  // the controller's values after the restore
};

TEST (PluginHostReopen, TheRestoredStateWinsOverTheProgramAppliedBeforeIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto state = sessionWithATweakedProgram();
    ASSERT_GT (state.getSize(), 0u);
    const auto saved = documentInComponentState (state);
    ASSERT_NE (saved, nullptr);

    for (bool programInTheBlockToo : { false, true })
    {
        SCOPED_TRACE (programInTheBlockToo ? "program also in the first block" : "program through the controller");
        ProgramFirstReopen reopen (state);
        ASSERT_TRUE (reopen.host.ready) << reopen.host.problem;
        ASSERT_NEAR (reopen.restored[reopen.host.ids["Tune"]], std::pow ((70.0 - 40.0) / 40.0, 0.78651816), 1e-6);

        // Whatever the block reports is the restored value.
        const auto reported = reopen.firstBlock (programInTheBlockToo);
        for (const auto& queue : reported.queues)
        {
            if (queue->id == reopen.host.programId)
                continue;
            ASSERT_FALSE (queue->points.empty());
            EXPECT_NEAR (queue->points.back().second, reopen.restored[queue->id], 1e-6) << "parameter " << queue->id;
        }

        reopen.takeBack (reported);
        EXPECT_TRUE (reopen.host.process().queues.empty()) << "the report is made once, not in every block";

        const auto after = documentInComponentState (reopen.host.save());
        ASSERT_NE (after, nullptr);
        EXPECT_NEAR (pluginValue (*after, "tune"), 70.0f, 1e-4f);
        EXPECT_EQ (after->toString(), saved->toString());
    }
}

// After such a reopen, what the host does next is reported and kept: another program,
// or a value set before the first block (here the first block carries no copies).
TEST (PluginHostReopen, ChangesAfterAProgramFirstReopenAreKept)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto state = sessionWithATweakedProgram();
    ASSERT_GT (state.getSize(), 0u);
    const auto savedCompare = documentInComponentState (state)->getChildByName ("COMPARE")->toString();

    struct Case
    {
        const char* name;
        bool beforeTheFirstBlock;
        std::function<void (direct::Instance&)> act;
        int program;
        float tune;
        float thump;
    };
    auto programFour = [] (direct::Instance& h)
    { h.controller->setParamNormalized (h.programId, direct::Instance::programValue (4)); };
    auto tuneSixty = [] (direct::Instance& h)
    { h.controller->setParamNormalized (h.ids["Tune"], std::pow ((60.0 - 40.0) / 40.0, 0.78651816)); };
    const Case cases[] = {
        { "another program, before the first block", true, programFour, 4, 49.0f, 0.7f },
        { "another program, after the first block", false, programFour, 4, 49.0f, 0.7f },
        { "TUNE set by the host before the first block", true, tuneSixty, 12, 60.0f, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProgramFirstReopen reopen (state);
        ASSERT_TRUE (reopen.host.ready) << reopen.host.problem;

        if (c.beforeTheFirstBlock)
            c.act (reopen.host);
        reopen.takeBack (reopen.host.process());
        if (! c.beforeTheFirstBlock)
            c.act (reopen.host);
        for (int block = 0; block < 2; ++block)
            reopen.takeBack (reopen.host.process());

        const auto after = documentInComponentState (reopen.host.save());
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (after->getIntAttribute ("program", -1), c.program);
        EXPECT_NEAR (pluginValue (*after, "tune"), c.tune, 1e-3f);
        EXPECT_NEAR (pluginValue (*after, "thump"), c.thump, 1e-6f);
        EXPECT_EQ (after->getChildByName ("COMPARE")->toString(), savedCompare);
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

//==============================================================================
// Hosts that break the rules: values that are not numbers, and blocks longer than
// the announced maximum, through the VST3 interfaces alone.
namespace
{
namespace Vst = Steinberg::Vst;

const char* const parameterNames[] = { "Thump", "Snap", "Punch", "Tune", "Type", "Layers", "Layer Solo", "Mix", "Input", "Output", "Bypass" };

double rmsDb (const juce::AudioBuffer<float>& b, int from, int to)
{
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < to; ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return 10.0 * std::log10 (std::max (sum / (2.0 * (to - from)), 1.0e-30));
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

// Every value the host and the plug-in hold is a number in its range.
void expectEveryValueInRange (direct::Instance& host)
{
    for (const auto* name : parameterNames)
    {
        const auto v = host.hostValue (name);
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0 && v <= 1.0) << name << " reads " << v;
    }

    const std::map<juce::String, std::pair<double, double>> ranges {
        { "thump", { 0, 1 } },
        { "snap", { 0, 1 } },
        { "punch", { 0, 1 } },
        { "tune", { 40, 80 } },
        { "type", { 0, 2 } },
        { "layers", { 0, 2 } },
        { "layerSolo", { 0, 1 } },
        { "mix", { 0, 1 } },
        { "input", { -24, 24 } },
        { "output", { -24, 24 } },
        { "bypass", { 0, 1 } },
    };
    const auto document = documentInComponentState (host.save());
    ASSERT_NE (document, nullptr);
    for (auto* e : document->getChildWithTagNameIterator ("PARAM"))
    {
        // A value a restored state lacked stays absent until it changes.
        if (! e->hasAttribute ("value"))
            continue;
        const auto& [low, high] = ranges.at (e->getStringAttribute ("id"));
        const auto v = e->getDoubleAttribute ("value");
        EXPECT_TRUE (std::isfinite (v) && v >= low && v <= high) << e->toString();
    }
}

double defaultOf (direct::Instance& host, Vst::ParamID id)
{
    for (Steinberg::int32 i = 0; i < host.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (host.controller->getParameterInfo (i, info) == Steinberg::kResultOk && info.id == id)
            return info.defaultNormalizedValue;
    }
    ADD_FAILURE() << "no parameter " << id;
    return 0.0;
}

// NaN on a parameter during playback, through the edit controller and in the
// block's parameter changes as a host sends automation, then the default again:
// every value stays a number in range, and the sound is that of an instance that
// never got the NaN, without a new prepare.
TEST (PluginHostHostile, NaNOnAnyParameterDuringPlaybackLeavesNoTrace)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const double rate = 48000.0;
    const auto input = drumPattern (2 * (int) rate, rate);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    juce::AudioBuffer<float> reference;
    {
        direct::Instance fresh;
        ASSERT_TRUE (fresh.ready) << fresh.problem;
        reference = fresh.play (input, 512);
    }
    // From 0.5 s to 1 s after the default is back.
    const int nanAt = 512 * 24, defaultAt = 512 * 47, from = defaultAt + 512 * 47, to = from + 512 * 47;
    const auto expectedDb = rmsDb (reference, from, to);
    ASSERT_GT (expectedDb, -60.0);

    for (const auto* name : parameterNames)
    {
        SCOPED_TRACE (name);
        direct::Instance host;
        ASSERT_TRUE (host.ready) << host.problem;
        const auto id = host.ids[name];
        const auto defaultValue = defaultOf (host, id);

        const auto output = host.play (input, 512, [&] (int position, direct::ParameterChanges& in)
                                       {
                                           if (position == nanAt || position == defaultAt)
                                           {
                                               const auto value = position == nanAt ? nan : defaultValue;
                                               host.controller->setParamNormalized (id, value);
                                               in.add (id, value);
                                           }
                                           if (position == nanAt + 512)
                                               expectEveryValueInRange (host); });

        EXPECT_TRUE (allFinite (output));
        EXPECT_NEAR (rmsDb (output, from, to), expectedDb, 0.5);
        expectEveryValueInRange (host);
    }
}

// A NaN in a stored state counts as a missing value; through a controller the
// plug-in has learned (which a VST3 host sends as a parameter of its own), it
// changes nothing.
TEST (PluginHostHostile, NaNInAStateOrThroughALearnedControllerChangesNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    direct::Instance host;
    ASSERT_TRUE (host.ready) << host.problem;
    const auto fresh = documentInComponentState (host.save());
    ASSERT_NE (fresh, nullptr);

    auto restored = [&] (const juce::XmlElement& document)
    {
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (document, state);
        host.restore (state);
        host.process();
        return documentInComponentState (host.save());
    };

    // Every stored value "nan", and every stored value missing: the same result.
    auto withNaN = std::make_unique<juce::XmlElement> (*fresh);
    auto without = std::make_unique<juce::XmlElement> (*fresh);
    for (auto* e : withNaN->getChildWithTagNameIterator ("PARAM"))
        e->setAttribute ("value", "nan");
    for (auto* e : without->getChildWithTagNameIterator ("PARAM"))
        e->removeAttribute ("value");
    const auto afterMissing = restored (*without);
    const auto afterNaN = restored (*withNaN);
    ASSERT_NE (afterNaN, nullptr);
    EXPECT_EQ (afterNaN->toString(), afterMissing->toString());
    expectEveryValueInRange (host);

    // Controller 7 on channel 1 learned for MIX.
    auto learned = std::make_unique<juce::XmlElement> (*fresh);
    auto* map = learned->createNewChildElement ("MIDI_MAPPINGS")->createNewChildElement ("MAP");
    map->setAttribute ("cc", 7);
    map->setAttribute ("ch", 1);
    map->setAttribute ("param", "mix");
    restored (*learned);

    Steinberg::FUnknownPtr<Vst::IMidiMapping> midiMapping (host.controller);
    ASSERT_NE (midiMapping, nullptr);
    Vst::ParamID controller7 = Vst::kNoParamId;
    ASSERT_EQ (midiMapping->getMidiControllerAssignment (0, 0, 7, controller7), Steinberg::kResultTrue);

    auto mixAfterSending = [&] (double value)
    {
        direct::ParameterChanges in;
        in.add (controller7, value);
        host.process (&in);
        // MIDI learn sets the value on the plug-in's message thread, at 60 Hz.
        juce::Thread::sleep (150);
        return pluginValue (*documentInComponentState (host.save()), "mix");
    };

    EXPECT_FLOAT_EQ (mixAfterSending (nan), 1.0f);
    expectEveryValueInRange (host);
    // The way in works: a value the controller can send moves MIX.
    EXPECT_NEAR (mixAfterSending (0.5), 64.0f / 127.0f, 1.0e-6f);
}

// A host that announces at most 512 samples and then sends longer blocks: the
// framework's wrapper would write past its buffers. The plug-in plays such a
// block in pieces, so the sound is the one of 512-sample blocks, bit for bit, and
// the instance goes away cleanly. Run under valgrind too (see CMakeLists.txt).
TEST (PluginHostHostile, BlocksLongerThanAnnouncedPlayInPieces)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const double rate = 48000.0;
    const auto input = drumPattern ((int) rate, rate);

    juce::AudioBuffer<float> reference;
    {
        direct::Instance announced;
        ASSERT_TRUE (announced.ready) << announced.problem;
        reference = announced.play (input, 512);
    }
    ASSERT_TRUE (allFinite (reference));

    for (const int block : { 513, 1024, 8192 })
    {
        SCOPED_TRACE (block);
        auto host = std::make_unique<direct::Instance>();
        ASSERT_TRUE (host->ready) << host->problem;
        const auto output = host->play (input, block);
        EXPECT_TRUE (std::all_of (host->results.begin(), host->results.end(), [] (auto r)
                                  { return r == Steinberg::kResultTrue; }));

        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                differing += output.getSample (ch, i) != reference.getSample (ch, i) ? 1 : 0;
        EXPECT_EQ (differing, 0);
        host.reset();
    }

    // A host that announced no block size at all: every block is too long, and
    // gets silence and an error.
    direct::Instance unannounced;
    ASSERT_TRUE (unannounced.ready) << unannounced.problem;
    unannounced.processor->setProcessing (false);
    unannounced.component->setActive (false);
    Vst::ProcessSetup none { Vst::kRealtime, Vst::kSample32, 0, rate };
    ASSERT_EQ (unannounced.processor->setupProcessing (none), Steinberg::kResultTrue);
    unannounced.component->setActive (true);
    unannounced.processor->setProcessing (true);
    const auto output = unannounced.play (input, 512);
    EXPECT_TRUE (std::all_of (unannounced.results.begin(), unannounced.results.end(), [] (auto r)
                              { return r == Steinberg::kInvalidArgument; }));
    EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f);
}
}  // namespace
