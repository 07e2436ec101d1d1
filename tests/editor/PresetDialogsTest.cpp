// The save and load dialogs' requests, what a chosen file does, and the
// messages of a failed save or load; dialogs are recorded, not shown.

#include "MenusFixture.h"
#include "core/Parameters.h"

using namespace menutest;

namespace
{
using PresetDialogsTest = EditorFixture;
}

// Each row selects a program, sets a user name and clicks Save, then compares the recorded
// request. Rows one and three share program 11 and differ only in the user name, so the third
// shows that a user name wins over the program's own.
TEST_F (PresetDialogsTest, TheSaveDialogProposesTheCurrentPresetsName)
{
    struct Case
    {
        int program;
        const char* user;
        const char* proposed;
    };
    const Case cases[] = {
        { 11, "", "Loop Polish.corvellepreset" },  // "Kit / Loop Polish", without its category
        { 0, "", "Hit Harder.corvellepreset" },
        { 11, "Verse", "Verse.corvellepreset" },
    };
    for (const auto& c : cases)
    {
        // The program goes first and the user name second, so that nothing selecting a program may
        // do to the name can undo the row.
        processor->setCurrentProgram (c.program);
        processor->userPresetName = juce::String (c.user);
        // Counted from the value before the click, as the three rows share one editor; one click
        // has to make exactly one request.
        const int before = editor->chooserCount;
        editor->headerKeyClicked ("Save");
        EXPECT_EQ (editor->chooserCount, before + 1);
        const auto& r = editor->lastChooser;
        EXPECT_EQ (r.title, "Save preset");
        EXPECT_EQ (r.flags, 134);
        EXPECT_EQ (r.patterns, "*.corvellepreset");
        EXPECT_EQ (r.initialFile, presetFolder().getChildFile (c.proposed)) << c.proposed;
    }
    // The dialog starts in the preset folder, made for it.
    EXPECT_TRUE (presetFolder().isDirectory());
}

TEST_F (PresetDialogsTest, TheLoadDialogStartsInThePresetFolder)
{
    editor->chooseMainItem (20003);
    const auto& r = editor->lastChooser;
    EXPECT_EQ (r.title, "Load preset");
    EXPECT_EQ (r.flags, 5);
    EXPECT_EQ (r.patterns, "*.corvellepreset");
    // Unlike the save dialog, no file is proposed: the folder itself is the start, so it has to
    // exist by now.
    EXPECT_EQ (r.initialFile, presetFolder());
    EXPECT_TRUE (presetFolder().isDirectory());
    EXPECT_EQ (editor->chooserCount, 1);
}

TEST_F (PresetDialogsTest, SavingAddsTheExtensionAndShowsTheName)
{
    processor->setCurrentProgram (4);
    // The chosen file has no extension: "Verse" must land on Verse.corvellepreset, while the name
    // shown drops it again.
    EXPECT_TRUE (editor->savePresetFile (presetFolder().getChildFile ("Verse")));
    EXPECT_TRUE (presetFolder().getChildFile ("Verse.corvellepreset").existsAsFile());
    EXPECT_EQ (processor->userPresetName.get(), "Verse");
    EXPECT_EQ (editor->presetField.name, "Verse");
    EXPECT_EQ (editor->presetField.badge, "USER");
    EXPECT_TRUE (editor->lastMessage.isEmpty());

    // Back: a factory preset, then the file again.
    processor->setCurrentProgram (0);
    EXPECT_TRUE (editor->loadPresetFile (presetFolder().getChildFile ("Verse.corvellepreset")));
    // 0.7 is what program 4 had set when the file was written; program 0 was chosen since, so
    // loading has to bring it back.
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), 0.7f);
    EXPECT_EQ (editor->presetField.name, "Verse");
}

TEST_F (PresetDialogsTest, AFailedLoadReportsWhyAndChangesNothing)
{
    processor->setCurrentProgram (4);
    const auto thump = plain (KOLTParams::ID::thump);
    // Three ways to fail: a file that was never written, well-formed XML with a foreign root tag,
    // and text that is no XML.
    const auto missing = presetFolder().getChildFile ("Gone.corvellepreset");
    const auto foreign = writePreset ("Other.corvellepreset", "<SOMETHING_ELSE version=\"1\"/>");
    const auto notXml = writePreset ("Broken.corvellepreset", "not a preset at all");

    for (const auto& file : { missing, foreign, notXml })
    {
        // A message left by the previous file must not pass for this one's.
        editor->lastMessage.clear();
        EXPECT_FALSE (editor->loadPresetFile (file)) << file.getFileName();
        // The expected text comes from the check itself, so rewording a message does not break the
        // test; the next line keeps two empty texts from matching.
        const auto expected = KOLTPresetFile::check (file, nullptr).message;
        EXPECT_TRUE (expected.isNotEmpty());
        EXPECT_EQ (editor->lastMessage, expected) << file.getFileName();
        EXPECT_EQ (processor->getCurrentProgram(), 4);
        EXPECT_TRUE (processor->userPresetName.isEmpty());
        EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), thump);
        EXPECT_EQ (editor->presetField.name, "Kick / Trap Sub Under");
    }
    EXPECT_EQ (editor->lastMessage.substring (0, 1), "\"");
}

TEST_F (PresetDialogsTest, AFailedSaveReportsWhy)
{
    // A plain file where the folder should be: nothing can be written below it.
    const auto blocker = home.path().getChildFile ("blocker");
    blocker.replaceWithText ("x");
    EXPECT_FALSE (editor->savePresetFile (blocker.getChildFile ("Inside")));
    EXPECT_TRUE (editor->lastMessage.isNotEmpty());
    // A save that fails must not take on the name "Inside", and the field keeps its factory badge.
    EXPECT_TRUE (processor->userPresetName.isEmpty());
    EXPECT_EQ (editor->presetField.badge, "FACTORY");
}

TEST_F (PresetDialogsTest, ReplacingAFileTheDialogDidNotNameAsksFirst)
{
    const juce::String old = "<old preset, kept byte for byte>\n\x01";
    const auto existing = writePreset ("Verse.corvellepreset", old);
    // The reference is what lies on disk, control byte included, so even a small rewrite shows.
    juce::MemoryBlock before;
    ASSERT_TRUE (existing.loadFileAsData (before));

    // Chosen without the extension: the dialog asked about "Verse", not about
    // the file the preset lands on.
    editor->saveChosenFile (presetFolder().getChildFile ("Verse"));
    EXPECT_TRUE (editor->lastMessage.contains ("Verse.corvellepreset"));
    EXPECT_TRUE (editor->lastMessage.contains ("replace"));
    // Called further down as the user's answer, so without it the test ends here.
    ASSERT_TRUE (editor->pendingReplace != nullptr);
    juce::MemoryBlock after;
    ASSERT_TRUE (existing.loadFileAsData (after));
    EXPECT_EQ (after, before);  // unanswered or cancelled: the old file stays
    EXPECT_TRUE (processor->userPresetName.isEmpty());

    // Answered: replaced.
    processor->setCurrentProgram (4);
    editor->pendingReplace();
    EXPECT_TRUE (KOLTPresetFile::check (existing, nullptr).ok);
    EXPECT_EQ (processor->userPresetName.get(), "Verse");

    // No question where the dialog already asked, or where nothing is replaced.
    struct Case
    {
        const char* chosen;
        const char* landsOn;
    };
    // The first name already has its extension, so the dialog itself asked about that file;
    // Chorus.corvellepreset does not exist yet, so nothing is replaced.
    const Case direct[] = { { "Verse.corvellepreset", "Verse.corvellepreset" }, { "Chorus", "Chorus.corvellepreset" } };
    for (const auto& c : direct)
    {
        editor->pendingReplace = nullptr;
        editor->lastMessage.clear();
        editor->saveChosenFile (presetFolder().getChildFile (c.chosen));
        EXPECT_EQ (editor->pendingReplace, nullptr) << c.chosen;
        EXPECT_TRUE (editor->lastMessage.isEmpty()) << c.chosen;
        EXPECT_TRUE (KOLTPresetFile::check (presetFolder().getChildFile (c.landsOn), nullptr).ok) << c.chosen;
    }
}

TEST_F (PresetDialogsTest, ARecordedDialogNeverCallsBack)
{
    bool called = false;
    editor->launchChooser ({ "T", 5, "*.x", presetFolder() }, [&] (const juce::File&)
                           { called = true; });
    // Gives a callback that was merely posted to the message loop 50 ms to arrive.
    testkit::pump (50);
    EXPECT_FALSE (called);
    EXPECT_EQ (editor->lastChooser.title, "T");
    EXPECT_EQ (editor->chooser, nullptr);
}
