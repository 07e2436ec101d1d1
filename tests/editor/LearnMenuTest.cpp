// The controls' MIDI-learn menus and a learn from the menu through the
// processor's audio callback to a stored mapping.

#include "MenusFixture.h"
#include "core/Parameters.h"

using namespace menutest;

namespace
{
using LearnMenuTest = EditorFixture;

juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (const auto& r : rowsOf (menu))
    {
        if (r.separator)
            out.add ("-");
        else if (r.header)
            out.add ("[" + r.text + "]");
        else
            out.add (juce::String (r.id) + " " + r.text + (r.enabled ? "" : " (off)"));
    }
    return out;
}
}  // namespace

TEST_F (LearnMenuTest, TheMenuFollowsTheMappingAndTheLearn)
{
    const juce::StringArray plainMenu { "[Thump]", "1 MIDI Learn", "2 No MIDI controller mapped (off)", "-", "3 Clear all MIDI mappings" };
    EXPECT_EQ (itemsOf (editor->learnMenuFor (KOLTParams::ID::thump)), plainMenu);

    // Learning: only THUMP's menu offers to cancel, and only its knob shows it.
    editor->learnChosen (KOLTParams::ID::thump, 1);
    EXPECT_EQ (editor->learnTarget, KOLTParams::ID::thump);
    EXPECT_EQ (processor->midiLearn.state, MidiLearnManager::Learning);
    EXPECT_EQ (itemsOf (editor->learnMenuFor (KOLTParams::ID::thump))[1], "4 Cancel MIDI Learn");
    EXPECT_EQ (itemsOf (editor->learnMenuFor (KOLTParams::ID::snap))[1], "1 MIDI Learn");
    editor->timerCallback();
    EXPECT_TRUE (editor->thumpKnob->learning);
    EXPECT_FALSE (editor->snapKnob->learning);

    sendController (1, 74, 64);
    EXPECT_TRUE (editor->learnTarget.isEmpty());
    EXPECT_EQ (processor->midiLearn.state, MidiLearnManager::Done);
    const juce::StringArray mapped { "[Thump]", "1 MIDI Learn", "2 Forget CC 74 (channel 1)", "-", "3 Clear all MIDI mappings" };
    EXPECT_EQ (itemsOf (editor->learnMenuFor (KOLTParams::ID::thump)), mapped);
    editor->timerCallback();
    EXPECT_FALSE (editor->thumpKnob->learning);

    // Names longer than 32 characters are cut; unknown parameters get no menu.
    EXPECT_EQ (itemsOf (editor->learnMenuFor (KOLTParams::ID::layerSolo))[0], "[Layer Solo]");
    EXPECT_EQ (editor->learnMenuFor ("nothing").getNumItems(), 0);
    EXPECT_EQ (editor->learnMenuFor ("").getNumItems(), 0);
}

TEST_F (LearnMenuTest, AControllerMovedThroughTheAudioCallbackDrivesItsParameter)
{
    learn (KOLTParams::ID::thump, 74, 1);
    int cc = -1, channel = -1;
    ASSERT_TRUE (processor->midiLearn.getMappingFor (KOLTParams::ID::thump, cc, channel));
    EXPECT_EQ (cc, 74);
    EXPECT_EQ (channel, 1);

    sendController (1, 74, 127);
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), 1.0f);
    sendController (1, 74, 0);
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), 0.0f);
    sendController (2, 74, 127);  // another channel is another controller
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), 0.0f);

    // The same controller learned for SNAP moves there.
    learn (KOLTParams::ID::snap, 74, 1);
    EXPECT_FALSE (processor->midiLearn.getMappingFor (KOLTParams::ID::thump, cc, channel));
    EXPECT_EQ (itemsOf (editor->learnMenuFor (KOLTParams::ID::thump))[2], "2 No MIDI controller mapped (off)");
    EXPECT_EQ (itemsOf (editor->learnMenuFor (KOLTParams::ID::snap))[2], "2 Forget CC 74 (channel 1)");
    const auto thump = plain (KOLTParams::ID::thump);
    sendController (1, 74, 127);
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::snap), 1.0f);
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), thump);
}

TEST_F (LearnMenuTest, TheEngageAndSoloKeysLearnTheirOwnParameters)
{
    struct Case
    {
        const char* id;
        int cc;
    };
    for (const auto& c : { Case { KOLTParams::ID::bypass, 20 }, Case { KOLTParams::ID::layerSolo, 21 } })
    {
        learn (c.id, c.cc, 16);
        int cc = -1, channel = -1;
        ASSERT_TRUE (processor->midiLearn.getMappingFor (c.id, cc, channel)) << c.id;
        EXPECT_EQ (cc, c.cc);
        EXPECT_EQ (channel, 16);
        sendController (16, c.cc, 127);
        EXPECT_FLOAT_EQ (plain (c.id), 1.0f) << c.id;
    }
    // The ENGAGE key shows the bypass it now follows.
    editor->refreshKeys();
    EXPECT_FALSE (editor->engageKey.on);
}

TEST_F (LearnMenuTest, ForgetClearAndCancel)
{
    learn (KOLTParams::ID::thump, 74, 1);
    learn (KOLTParams::ID::snap, 75, 1);
    int cc = -1, channel = -1;

    editor->learnChosen (KOLTParams::ID::thump, 2);
    EXPECT_FALSE (processor->midiLearn.getMappingFor (KOLTParams::ID::thump, cc, channel));
    EXPECT_TRUE (processor->midiLearn.getMappingFor (KOLTParams::ID::snap, cc, channel));
    editor->learnChosen ("", 2);  // no parameter: nothing to forget
    EXPECT_TRUE (processor->midiLearn.getMappingFor (KOLTParams::ID::snap, cc, channel));

    editor->learnChosen (KOLTParams::ID::thump, 3);
    EXPECT_TRUE (processor->midiLearn.getMappings().empty());

    // Cancelled: a controller moved afterwards maps nothing.
    editor->learnChosen (KOLTParams::ID::punch, 1);
    editor->learnChosen (KOLTParams::ID::punch, 4);
    EXPECT_TRUE (editor->learnTarget.isEmpty());
    EXPECT_EQ (processor->midiLearn.state, MidiLearnManager::Idle);
    sendController (1, 76, 64);
    EXPECT_TRUE (processor->midiLearn.getMappings().empty());

    // A second learn moves the target; only the last one gets the controller.
    editor->learnChosen (KOLTParams::ID::punch, 1);
    editor->learnChosen (KOLTParams::ID::mix, 1);
    EXPECT_EQ (editor->learnTarget, KOLTParams::ID::mix);
    sendController (1, 77, 64);
    EXPECT_TRUE (processor->midiLearn.getMappingFor (KOLTParams::ID::mix, cc, channel));
    EXPECT_FALSE (processor->midiLearn.getMappingFor (KOLTParams::ID::punch, cc, channel));

    // Unknown codes do nothing.
    for (int id : { 0, -1, 5, 99 })
        editor->learnChosen (KOLTParams::ID::mix, id);
    EXPECT_TRUE (processor->midiLearn.getMappingFor (KOLTParams::ID::mix, cc, channel));
}

TEST_F (LearnMenuTest, ACaughtControllerWithoutATargetIsDropped)
{
    // A learn started without a parameter (as another view of the manager
    // could): the editor has nothing to bind it to.
    processor->midiLearn.startLearn();
    sendController (1, 74, 64);
    EXPECT_EQ (processor->midiLearn.state, MidiLearnManager::Idle);
    EXPECT_TRUE (processor->midiLearn.getMappings().empty());
}
