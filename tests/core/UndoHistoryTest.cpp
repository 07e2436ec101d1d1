/*
 * Drives kolt::UndoHistory through the gestures of a ParameterHost and inspects its stacks. A drag
 * or click opens a gesture, at which the history takes a checkpoint, while automate changes a
 * value without one. Undo and redo then move whole states, values and preset tag together, between
 * the two lists. The fixture's tag string stands in for the processor's preset tag and is linked
 * by the two callbacks.
 */
#include "core/UndoHistory.h"
#include "tests/core/ParameterHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

class UndoHistoryTest : public ::testing::Test
{
public:
    UndoHistoryTest()
    {
        // Done before any gesture, so that no recorded state ever contains a live value of it.
        history.exclude ("layerSolo");
        history.getTag = [this]
        { return tag; };
        history.applyTag = [this] (const juce::String& t)
        { tag = t; };
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // Must precede the history, which is built on it and, by reverse destruction, goes away first.
    ParameterHost host;
    kolt::UndoHistory history { host, 128 };
    // Declared after the history, yet ready in time: the callbacks that use it are installed in
    // the constructor's body, when all members exist.
    juce::String tag { "program:0" };
};

TEST_F (UndoHistoryTest, OneDragIsOneStepThatUndoesAndRedoes)
{
    struct Case
    {
        const char* id;
        std::initializer_list<float> moves;  // plain values of one gesture
        float before, after;
    };

    // The values in before are the parameter defaults. They hold because the moves are undone at
    // the end of each round.
    const Case cases[] {
        { "thump", { 0.4f, 0.5f, 0.6f }, 0.35f, 0.6f },
        { "tune", { 52.0f, 61.0f, 77.5f }, 50.0f, 77.5f },
        { "layers", { 2.0f }, 0.0f, 2.0f },
        { "bypass", { 1.0f }, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        history.clear();

        host.drag (c.id, c.moves);
        EXPECT_NEAR (host.plain (c.id), c.after, 1e-4);
        // Three moves in one gesture still make one step, since the checkpoint belongs to the
        // gesture and not to the value change.
        ASSERT_EQ (history.stacks.undo.size(), 1u);

        history.undo();
        EXPECT_NEAR (host.plain (c.id), c.before, 1e-4);
        // -1 means that no parameter differs from the state just restored.
        EXPECT_EQ (history.firstDifferentFromNow(), -1);
        ASSERT_EQ (history.stacks.redo.size(), 1u);
        // The baseline follows each undo. Redo is kept only while the current state still equals
        // it.
        EXPECT_EQ (history.capture(), history.stacks.baseline);

        history.redo();
        EXPECT_NEAR (host.plain (c.id), c.after, 1e-4);
        EXPECT_TRUE (history.stacks.redo.empty());

        history.undo();
        EXPECT_NEAR (host.plain (c.id), c.before, 1e-4);
    }
}

TEST_F (UndoHistoryTest, UndoAndRedoCarryThePresetTag)
{
    // As a program change does it: checkpoint, then the new values under suppression.
    history.checkpoint();
    {
        // The checkpoint above has already stored "program:0" and the old values. Inside this
        // scope the two drags add no steps, so the whole change stays one step. The scope must
        // close before later gestures should count again.
        kolt::UndoHistory::ScopedSuppress quiet (history);
        tag = "program:3";
        host.drag ("snap", { 0.9f });
        host.drag ("type", { 2.0f });
    }
    ASSERT_EQ (history.stacks.undo.size(), 1u);

    history.undo();
    EXPECT_EQ (tag, "program:0");
    EXPECT_NEAR (host.plain ("snap"), 0.30f, 1e-6);
    EXPECT_EQ (host.plain ("type"), 1.0f);

    history.redo();
    EXPECT_EQ (tag, "program:3");
    EXPECT_NEAR (host.plain ("snap"), 0.9f, 1e-6);
    EXPECT_EQ (host.plain ("type"), 2.0f);
}

TEST_F (UndoHistoryTest, DepthKeepsTheNewest128Steps)
{
    // Moves output from 0.1 to 13.0 in 130 steps, two more than the history holds.
    for (int i = 1; i <= 130; ++i)
        host.drag ("output", { (float) i * 0.1f });

    EXPECT_EQ (history.stacks.undo.size(), 128u);

    for (int i = 0; i < 128; ++i)
        history.undo();

    // The states before changes 1 and 2 are gone; the oldest reachable one is the
    // state after change 2.
    EXPECT_NEAR (host.plain ("output"), 0.2f, 1e-5);
    // One undo too many: with an empty list it must change neither the value nor the redo list.
    history.undo();
    EXPECT_NEAR (host.plain ("output"), 0.2f, 1e-5);
    EXPECT_EQ (history.stacks.redo.size(), 128u);
}

TEST_F (UndoHistoryTest, RedoNeverPushesTheUndoListPastItsDepth)
{
    for (int i = 1; i <= 128; ++i)
        host.drag ("output", { (float) i * 0.1f });
    ASSERT_EQ (history.stacks.undo.size(), 128u);

    // Leaves 127 undo steps and one redo step. The click then fills the undo list to 128 again, so
    // the redo below would make 129 unless the oldest step is dropped.
    history.undo();
    host.click ("thump");  // a checkpoint at the baseline keeps the redo list
    ASSERT_EQ (history.stacks.undo.size(), 128u);
    ASSERT_EQ (history.stacks.redo.size(), 1u);

    history.redo();
    EXPECT_EQ (history.stacks.undo.size(), 128u);
    EXPECT_NEAR (host.plain ("output"), 12.8f, 1e-5);
}

TEST_F (UndoHistoryTest, ClicksWithoutMovementMakeNoStep)
{
    host.click ("thump");
    host.click ("thump");
    // A click may leave one checkpoint or none; what counts is that it holds nothing different
    // from the current state.
    EXPECT_LE (history.stacks.undo.size(), 1u);
    EXPECT_EQ (history.firstDifferentFromNow(), -1);

    const auto before = history.capture();
    // A step equal to the current state is no step for the user: nothing changes, and nothing goes
    // to the redo list.
    history.undo();
    EXPECT_EQ (history.capture(), before);
    EXPECT_TRUE (history.stacks.redo.empty());

    // After a real change, clicks in between do not hide it: one Undo goes back to
    // the state before the drag.
    host.drag ("mix", { 0.5f });
    host.click ("mix");
    host.click ("snap");
    // The clicks may have put checkpoints with mix at 0.5 on top. Undo must pass over them to
    // reach the state with mix at 1.
    history.undo();
    EXPECT_NEAR (host.plain ("mix"), 1.0f, 1e-6);
}

TEST_F (UndoHistoryTest, LayerSoloNeverEntersTheHistory)
{
    host.drag ("layerSolo", { 1.0f });
    EXPECT_TRUE (history.stacks.undo.empty());

    host.drag ("thump", { 0.8f });
    host.drag ("layerSolo", { 0.0f });
    host.drag ("layerSolo", { 1.0f });
    // Only the thump drag counts, although solo was moved before and after it.
    ASSERT_EQ (history.stacks.undo.size(), 1u);

    history.undo();
    EXPECT_NEAR (host.plain ("thump"), 0.35f, 1e-6);
    // Solo keeps its latest position through the undo instead of returning to the one it had
    // before the thump drag.
    EXPECT_EQ (host.plain ("layerSolo"), 1.0f);

    host.automate ("layerSolo", 0.0f);  // not part of the state: the redo list stays
    history.redo();
    EXPECT_NEAR (host.plain ("thump"), 0.8f, 1e-6);
    EXPECT_EQ (host.plain ("layerSolo"), 0.0f);

    for (const auto& s : history.stacks.undo)
        EXPECT_EQ (s.values[6], host.param ("layerSolo").getDefaultValue());
}

TEST_F (UndoHistoryTest, ChangesWithoutGestureForgetTheRedoList)
{
    host.drag ("punch", { 0.9f });
    history.undo();
    ASSERT_EQ (history.stacks.redo.size(), 1u);

    // Moves a value behind the history's back, so the current state no longer equals the baseline.
    host.automate ("input", 6.0f);
    EXPECT_NE (history.capture(), history.stacks.baseline);

    // Redoing now would overwrite the automated input, so the list is dropped and nothing is
    // applied: punch stays at 0.25 and input at 6.
    history.redo();
    EXPECT_TRUE (history.stacks.redo.empty());
    EXPECT_NEAR (host.plain ("punch"), 0.25f, 1e-6);
    EXPECT_NEAR (host.plain ("input"), 6.0f, 1e-5);
}

TEST_F (UndoHistoryTest, GesturesTakeNoCheckpointWhenTheyShouldNot)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as an argument, so the table's functions need no capture of their own.
        std::function<void (UndoHistoryTest&)> gesture;
    };

    const std::vector<Case> cases {
        { "suppressed",
          [] (UndoHistoryTest& t)
          {
              kolt::UndoHistory::ScopedSuppress quiet (t.history);
              t.host.drag ("thump", { 0.7f });
          } },
        { "off the message thread",
          [] (UndoHistoryTest& t)
          { std::thread ([&]
                         { t.host.drag ("thump", { 0.7f }); })
                .join(); } },
        { "made by apply itself",
          [] (UndoHistoryTest& t)
          {
              auto s = t.history.capture();
              s.values[0] = 0.7f;
              t.history.apply (s);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Automation puts thump back without a gesture, and clear then removes whatever the
        // previous case left behind.
        host.automate ("thump", 0.35f);
        history.clear();

        c.gesture (*this);

        // Shows that the change did happen, so an empty undo list is not just the result of
        // nothing being done.
        EXPECT_NEAR (host.plain ("thump"), 0.7f, 1e-6);
        EXPECT_TRUE (history.stacks.undo.empty());
        EXPECT_EQ (history.suppress.load(), 0);
        EXPECT_FALSE (history.applying);
    }
}

TEST_F (UndoHistoryTest, ApplyTouchesOnlyParametersThatDiffer)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int changes = 0, gestures = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
    } counter;

    for (auto* p : host.getParameters())
        p->addListener (&counter);

    // Starting from the current state makes the two edits below the only differences.
    auto target = history.capture();
    target.values[0] = 0.9f;  // thump
    target.values[6] = 1.0f;  // layer solo is excluded: apply leaves it alone
    history.apply (target);

    EXPECT_EQ (counter.changes, 1);
    // One gesture counts twice here, once for its begin and once for its end.
    EXPECT_EQ (counter.gestures, 2);
    EXPECT_EQ (host.plain ("layerSolo"), 0.0f);

    // The counter is a local object, while the host lives on until the fixture is destroyed, so it
    // must be detached before the test returns.
    for (auto* p : host.getParameters())
        p->removeListener (&counter);
}

}  // namespace
