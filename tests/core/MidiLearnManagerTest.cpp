#include "core/MidiLearnManager.h"
#include "tests/core/ParameterHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Counts heap allocations while armed, to show the audio-thread path makes none.
// The replacements pair malloc with free; GCC cannot see that through inlined
// standard-library code and reports a mismatch.
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace
{
std::atomic<bool> countAllocations { false };
std::atomic<int> allocations { 0 };
}  // namespace

void* operator new (std::size_t size)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{

using State = MidiLearnManager::State;

juce::MidiMessage cc (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

class MidiLearnTest : public ::testing::Test
{
protected:
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer buffer;
        int pos = 0;
        for (const auto& m : messages)
            buffer.addEvent (m, pos++);
        manager.processMidi (buffer);
    }

    // Learns `number` on `channel` for `id` through the whole flow.
    void learn (int channel, int number, const juce::String& id)
    {
        manager.startLearn();
        send ({ cc (channel, number, 1) });
        manager.timerCallback();
        ASSERT_EQ (manager.state, State::Captured);
        manager.completeLearn (id);
        ASSERT_EQ (manager.state, State::Done);
    }

    juce::String mappingsText() const
    {
        juce::StringArray parts;
        for (const auto& m : manager.getMappings())
            parts.add (juce::String (m.cc) + "/" + juce::String (m.channel) + ":" + m.paramID);
        return parts.joinIntoString (" ");
    }

    // The audio thread's table holds exactly the mappings of the list.
    void expectTableMatchesMappings()
    {
        int entries = 0;
        for (int channel = 1; channel <= MidiLearnManager::numChannels; ++channel)
            for (int number = 0; number < MidiLearnManager::numControllers; ++number)
                entries += manager.parameterFor (channel, number) != nullptr ? 1 : 0;
        EXPECT_EQ (entries, (int) manager.getMappings().size());

        for (const auto& m : manager.getMappings())
            EXPECT_EQ (manager.parameterFor (m.channel, m.cc), host.state.getParameter (m.paramID));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    ParameterHost host;
    MidiLearnManager manager { host.state };
};

TEST_F (MidiLearnTest, LearnsAControllerAndDrivesTheParameter)
{
    EXPECT_TRUE (manager.isTimerRunning());
    EXPECT_EQ (manager.getTimerInterval(), 1000 / 60);

    int notifications = 0;
    manager.onLearnStateChange = [&]
    { ++notifications; };

    host.automate ("mix", 0.3f);
    manager.startLearn();
    EXPECT_EQ (manager.state, State::Learning);

    send ({ cc (1, 7, 100), cc (1, 9, 20) });  // only the first controller is caught
    EXPECT_EQ (manager.state, State::Learning);
    manager.timerCallback();
    EXPECT_EQ (manager.state, State::Captured);
    EXPECT_EQ (manager.getLearnedCC(), 7);
    EXPECT_EQ (manager.getLearnedChannel(), 1);
    EXPECT_NEAR (host.plain ("mix"), 0.3f, 1e-6);  // nothing driven while learning

    manager.completeLearn ("mix");
    EXPECT_EQ (manager.state, State::Done);
    EXPECT_EQ (notifications, 3);
    EXPECT_EQ (mappingsText(), "7/1:mix");

    const auto stored = host.state.state.getChildWithName ("MIDI_MAPPINGS");
    ASSERT_EQ (stored.getNumChildren(), 1);
    EXPECT_EQ (stored.getChild (0).getType().toString(), "MAP");
    EXPECT_EQ ((int) stored.getChild (0)["cc"], 7);
    EXPECT_EQ ((int) stored.getChild (0)["ch"], 1);
    EXPECT_EQ (stored.getChild (0)["param"].toString(), "mix");

    for (auto [value, expected] : { std::pair { 127, 1.0f }, { 0, 0.0f }, { 64, 64.0f / 127.0f } })
    {
        send ({ cc (1, 7, value) });
        manager.timerCallback();
        EXPECT_FLOAT_EQ (host.plain ("mix"), expected) << "controller value " << value;
    }

    // Other channels, other controllers and other kinds of message drive nothing.
    send ({ cc (2, 7, 127), cc (1, 8, 127), juce::MidiMessage::noteOn (1, 7, (juce::uint8) 127), juce::MidiMessage::pitchWheel (1, 16000), juce::MidiMessage::programChange (1, 7) });
    manager.timerCallback();
    EXPECT_FLOAT_EQ (host.plain ("mix"), 64.0f / 127.0f);
}

// The same hand-over with the manager's own timer on a running message loop and
// the controller messages arriving on another thread, as the audio thread sends them.
TEST_F (MidiLearnTest, ItsTimerTakesOverWhatTheAudioThreadRead)
{
    learn (1, 7, "mix");

    auto fromAudioThread = [this] (juce::MidiMessage m)
    {
        std::thread ([this, m]
                     {
                         juce::MidiBuffer buffer;
                         buffer.addEvent (m, 0);
                         manager.processMidi (buffer); })
            .join();
    };

    fromAudioThread (cc (1, 7, 0));

    float mixAfterFirstTicks = -1.0f;
    auto* mm = juce::MessageManager::getInstance();
    juce::Timer::callAfterDelay (100, [&]
                                 {
                                     mixAfterFirstTicks = host.plain ("mix");
                                     manager.startLearn();
                                     fromAudioThread (cc (3, 20, 99));
                                     juce::Timer::callAfterDelay (100, [mm] { mm->stopDispatchLoop(); }); });
    mm->runDispatchLoop();

    EXPECT_EQ (mixAfterFirstTicks, 0.0f);
    EXPECT_EQ (manager.state, State::Captured);
    EXPECT_EQ (manager.getLearnedCC(), 20);
    EXPECT_EQ (manager.getLearnedChannel(), 3);
}

TEST_F (MidiLearnTest, WhileLearningMappedControllersDoNotMove)
{
    learn (1, 7, "thump");
    host.automate ("thump", 0.5f);

    manager.startLearn();
    send ({ cc (1, 7, 127) });
    manager.timerCallback();

    EXPECT_NEAR (host.plain ("thump"), 0.5f, 1e-6);
    EXPECT_EQ (manager.state, State::Captured);
}

TEST_F (MidiLearnTest, OneControllerPerParameterAndOneParameterPerController)
{
    struct Step
    {
        int channel, number;
        const char* id;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        const char* expected;
    };

    const std::vector<Case> cases {
        { "controller moves to the new parameter", { { 1, 7, "mix" }, { 1, 7, "thump" } }, "7/1:thump" },
        { "parameter moves to the new controller", { { 1, 7, "mix" }, { 1, 10, "mix" } }, "10/1:mix" },
        { "same number on another channel is separate", { { 1, 7, "mix" }, { 2, 7, "snap" } }, "7/1:mix 7/2:snap" },
        { "both rules at once",
          { { 1, 7, "mix" }, { 1, 8, "snap" }, { 1, 7, "snap" } },
          "7/1:snap" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager.clearAllMappings();
        for (const auto& s : c.steps)
            learn (s.channel, s.number, s.id);

        EXPECT_EQ (mappingsText(), c.expected);

        expectTableMatchesMappings();
    }
}

TEST_F (MidiLearnTest, OperationsThatMustNotChangeAnything)
{
    // completeLearn outside Captured, or without an ID, does nothing. A controller
    // is caught first, so only the state stands in the way.
    manager.startLearn();
    send ({ cc (1, 5, 1) });
    manager.timerCallback();
    ASSERT_EQ (manager.getLearnedCC(), 5);
    ASSERT_EQ (manager.getLearnedChannel(), 1);

    for (auto s : { State::Idle, State::Learning, State::Done })
    {
        manager.setState (s);
        manager.completeLearn ("mix");
        EXPECT_TRUE (manager.getMappings().empty());
        EXPECT_EQ (manager.state, s);
    }

    manager.startLearn();
    send ({ cc (1, 5, 1) });
    manager.timerCallback();
    manager.completeLearn ("");
    EXPECT_EQ (manager.state, State::Captured);
    EXPECT_TRUE (manager.getMappings().empty());

    // Nothing is written into the state before the mappings first change, and
    // forgetting a parameter that has no mapping writes nothing either.
    manager.removeMapping ("mix");
    EXPECT_FALSE (host.state.state.getChildWithName ("MIDI_MAPPINGS").isValid());

    manager.cancel();
    EXPECT_EQ (manager.state, State::Idle);

    // An empty list still leaves an empty element once the mappings have changed.
    learn (1, 5, "mix");
    manager.removeMapping ("mix");
    const auto stored = host.state.state.getChildWithName ("MIDI_MAPPINGS");
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getNumChildren(), 0);
    EXPECT_EQ (manager.parameterFor (1, 5), nullptr);
}

TEST_F (MidiLearnTest, MappingsSurviveTheStateRoundTrip)
{
    learn (1, 7, "mix");
    learn (3, 20, "tune");

    ParameterHost restored;
    restored.state.replaceState (host.state.copyState());
    MidiLearnManager other (restored.state);
    other.restoreFromState();

    ASSERT_EQ (other.getMappings().size(), 2u);
    EXPECT_EQ (other.getMappings()[0].cc, 7);
    EXPECT_EQ (other.getMappings()[1].paramID, "tune");
    EXPECT_EQ (other.state, State::Idle);

    juce::MidiBuffer buffer;
    buffer.addEvent (cc (3, 20, 127), 0);
    other.processMidi (buffer);
    other.timerCallback();
    EXPECT_FLOAT_EQ (restored.plain ("tune"), 80.0f);
}

TEST_F (MidiLearnTest, RestoredMappingsAreChecked)
{
    struct Entry
    {
        juce::var cc, ch, param;
    };

    auto restore = [this] (const std::vector<Entry>& entries)
    {
        host.state.state.removeChild (host.state.state.getChildWithName ("MIDI_MAPPINGS"), nullptr);
        juce::ValueTree list ("MIDI_MAPPINGS");
        for (const auto& e : entries)
        {
            juce::ValueTree map ("MAP");
            if (! e.cc.isVoid())
                map.setProperty ("cc", e.cc, nullptr);
            if (! e.ch.isVoid())
                map.setProperty ("ch", e.ch, nullptr);
            if (! e.param.isVoid())
                map.setProperty ("param", e.param, nullptr);
            list.appendChild (map, nullptr);
        }
        host.state.state.appendChild (list, nullptr);
        manager.restoreFromState();
    };

    const juce::var none;

    struct Case
    {
        const char* name;
        std::vector<Entry> entries;
        const char* expected;
    };

    const std::vector<Case> cases {
        { "valid entries stay in order", { { 7, 1, "mix" }, { "20", "16", "tune" } }, "7/1:mix 20/16:tune" },
        { "channel 0 and 17", { { 7, 0, "mix" }, { 8, 17, "snap" }, { 9, 2, "punch" } }, "9/2:punch" },
        { "controller 128 and -1", { { 128, 1, "mix" }, { -1, 1, "snap" }, { 127, 1, "punch" } }, "127/1:punch" },
        { "unknown or empty parameter", { { 7, 1, "volume" }, { 8, 1, "" }, { 9, 1, "thump" } }, "9/1:thump" },
        { "missing properties", { { none, 1, "mix" }, { 7, none, "mix" }, { 7, 1, none } }, "" },
        { "numbers that are not numbers", { { "abc", 1, "mix" }, { "7x", 1, "mix" }, { 7.5, 1, "mix" }, { 7, "nan", "mix" } }, "" },
        { "a later entry for the same controller wins", { { 7, 1, "mix" }, { 7, 1, "snap" } }, "7/1:snap" },
        { "a later entry for the same parameter wins", { { 7, 1, "mix" }, { 8, 1, "mix" } }, "8/1:mix" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restore (c.entries);
        EXPECT_EQ (mappingsText(), c.expected);

        // What the next host save writes is the checked list, and the table holds
        // exactly the mappings that remain.
        const auto stored = host.state.state.getChildWithName ("MIDI_MAPPINGS");
        EXPECT_EQ (stored.getNumChildren(), (int) manager.getMappings().size());
        expectTableMatchesMappings();
    }
}

TEST_F (MidiLearnTest, TheNewestValueLandsWhenTheQueueOverflows)
{
    learn (1, 7, "mix");
    learn (1, 8, "thump");
    manager.timerCallback();

    // A fast sweep of two controllers in one block, far more than the queue holds:
    // the final positions must land, with no allocation on the audio thread.
    juce::MidiBuffer buffer;
    buffer.ensureSize (4096 * 8);
    for (int i = 0; i < 1500; ++i)
    {
        buffer.addEvent (cc (1, 7, (i * 7) % 128), i);
        buffer.addEvent (cc (1, 8, (i * 3) % 128), i);
    }
    buffer.addEvent (cc (1, 7, 33), 1500);
    buffer.addEvent (cc (1, 8, 90), 1500);

    allocations = 0;
    countAllocations = true;
    manager.processMidi (buffer);
    countAllocations = false;
    EXPECT_EQ (allocations.load(), 0);

    manager.timerCallback();
    EXPECT_FLOAT_EQ (host.plain ("mix"), 33.0f / 127.0f);
    EXPECT_FLOAT_EQ (host.plain ("thump"), 90.0f / 127.0f);

    // A later, smaller burst that fits the queue still applies normally, and what
    // was left over from the overflow never brings an old value back.
    send ({ cc (1, 7, 10), cc (1, 7, 11) });
    manager.timerCallback();
    manager.timerCallback();
    EXPECT_FLOAT_EQ (host.plain ("mix"), 11.0f / 127.0f);
    EXPECT_FLOAT_EQ (host.plain ("thump"), 90.0f / 127.0f);
}

TEST_F (MidiLearnTest, ValuesArrivingFromAnotherThreadEndAtTheNewest)
{
    learn (1, 7, "mix");

    // The audio thread keeps sending while the timer runs on the message thread;
    // once the sender stops and one more tick has run, the last value sent is set.
    std::atomic<bool> done { false };
    std::thread audio ([&]
                       {
                           juce::MidiBuffer buffer;
                           for (int round = 0; round < 400; ++round)
                           {
                               buffer.clear();
                               for (int i = 0; i < 20; ++i)
                                   buffer.addEvent (cc (1, 7, (round + i) % 127), i);
                               manager.processMidi (buffer);
                           }
                           buffer.clear();
                           buffer.addEvent (cc (1, 7, 127), 0);
                           manager.processMidi (buffer);
                           done = true; });

    while (! done)
        manager.timerCallback();
    audio.join();
    manager.timerCallback();

    EXPECT_FLOAT_EQ (host.plain ("mix"), 1.0f);
}

}  // namespace
