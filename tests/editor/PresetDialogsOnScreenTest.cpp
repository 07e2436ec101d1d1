// The replace question as the user meets it: the editor on a virtual display,
// the question a real alert window, answered with its own buttons.

#include "MenusFixture.h"

using namespace menutest;

namespace
{
class PresetDialogsOnScreenTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->interactive = true;
        // With no style flags the editor still gets a native window of its own, which it needs in
        // order to hold the keyboard focus checked below.
        editor->addToDesktop (0);
        editor->setVisible (true);
        testkit::pump (50);
    }

    // An alert window sits on the desktop as a top-level component, so a scan of the desktop finds
    // it. Null means no question is open, which the tests also use to check that it closed.
    static juce::AlertWindow* openAlert()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                return alert;
        return nullptr;
    }

    static void press (juce::AlertWindow& alert, const juce::String& text)
    {
        // triggerClick() only posts the click, so the alert outlives this loop. The pump
        // afterwards delivers it and may delete the alert: callers look it up again with
        // openAlert().
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == text)
                    button->triggerClick();
        testkit::pump (100);
    }
};
}  // namespace

TEST_F (PresetDialogsOnScreenTest, TheReplaceQuestionKeepsTheFileUnlessAnswered)
{
    const auto existing = writePreset ("Verse.corvellepreset", "<old/>");
    const auto chosen = presetFolder().getChildFile ("Verse");

    struct Case
    {
        const char* answer;
        bool replaced;
    };
    // Cancel has to come first: it leaves "<old/>" in place for the second round, whereas after
    // Replace the check before the answer would fail.
    for (const auto& c : { Case { "Cancel", false }, Case { "Replace", true } })
    {
        editor->saveChosenFile (chosen);
        testkit::pump (50);
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr) << c.answer;
        EXPECT_EQ (alert->getName(), "Replace the preset?");
        EXPECT_EQ (alert->getNumButtons(), 2);
        EXPECT_EQ (existing.loadFileAsString(), "<old/>") << "replaced before the answer";

        press (*alert, c.answer);
        EXPECT_EQ (openAlert(), nullptr) << c.answer;
        EXPECT_TRUE (editor->hasKeyboardFocus (true)) << c.answer << ": the keyboard stayed with the closed question";
        EXPECT_EQ (existing.loadFileAsString() != "<old/>", c.replaced) << c.answer;
        EXPECT_EQ (processor->userPresetName.get() == "Verse", c.replaced) << c.answer;
    }
}

TEST_F (PresetDialogsOnScreenTest, ClosingTheWindowWithTheQuestionOpenReplacesNothing)
{
    const auto existing = writePreset ("Verse.corvellepreset", "<old/>");
    editor->saveChosenFile (presetFolder().getChildFile ("Verse"));
    testkit::pump (50);
    ASSERT_NE (openAlert(), nullptr);

    // The pump afterwards lets messages still queued for the question run with the editor already
    // gone.
    editor.reset();
    testkit::pump (100);
    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_EQ (existing.loadFileAsString(), "<old/>");
}
