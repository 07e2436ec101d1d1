// The main menu, the preset field's menu, the settings menu and preset
// stepping, walked item by item without showing them.

#include "MenusFixture.h"
#include "updater/CheckerAccess.h"
#include "core/Parameters.h"
#include "core/Presets.h"

using namespace menutest;

namespace
{
// The three bytes are the UTF-8 form of one character, U+2026. They go through fromUTF8 because a
// juce::String built straight from a char pointer expects plain ASCII.
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

// Adds control of the screen area to the editor fixture, for the tests whose window sizes depend
// on what fits. The screen list belongs to the Desktop singleton and outlives a test, so whatever
// a test sets here has to be undone in TearDown.
class MenusTest : public EditorFixture
{
protected:
    void setDisplay (juce::Rectangle<int> userArea)
    {
        // getDisplays() hands out a const reference, so the cast is what lets a test write into
        // the list JUCE itself reads. Only the first display's userArea changes; its other fields
        // keep their values.
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        // A fatal assertion returns from this helper only, so a test that calls it carries on with
        // the area unchanged.
        ASSERT_FALSE (displays.displays.isEmpty());
        displays.displays.getReference (0).userArea = userArea;
    }

    void TearDown() override
    {
        // Runs after every test, failed ones included, and sets a fixed area rather than the one
        // found at the start. Tests that never call setDisplay therefore leave the same area
        // behind as those that do.
        setDisplay ({ 0, 0, 1920, 1080 });
        EditorFixture::TearDown();
    }
};
}  // namespace

TEST_F (MenusTest, FactoryPresetsSitInTheirCategoriesInTableOrder)
{
    const auto rows = rowsOf (editor->buildMainMenu (true));
    // Submenus appear here by their own titles only, since topLevel keeps the rows whose path is
    // empty. "Hit Harder" has no category and so sits directly in the menu.
    const juce::StringArray top { "Hit Harder", "-", "Snare", "Kick", "Kit", "-", "User", "-", "Reset to default", "Save preset" + ellipsis, "Load preset" + ellipsis, "Open presets folder", "-", "Check for updates" + ellipsis };
    EXPECT_EQ (topLevel (rows), top);

    // Every factory preset once, with its index + 1, titled without its category.
    const auto& presets = KOLTPresets::all();
    for (size_t j = 0; j < presets.size(); ++j)
    {
        const juce::String name (presets[j].name);
        const auto category = KOLTPresets::categoryOf (presets[j]);
        // Builds the path that find expects: "Kick / Trap Sub Under" in category "Kick" loses
        // everything up to and including the first " / " and becomes "Kick/Trap Sub Under". A
        // preset without a category keeps its whole name.
        const auto where = category.isEmpty() ? name : category + "/" + name.fromFirstOccurrenceOf (" / ", false, false);
        const auto* row = find (rows, where);
        ASSERT_NE (row, nullptr) << where;
        // The offset of one keeps index 0 away from code 0, which a popup menu returns when it is
        // dismissed.
        EXPECT_EQ (row->id, (int) j + 1) << where;
        EXPECT_TRUE (row->enabled) << where;
    }
    EXPECT_EQ (topLevel (rows, "Kick"), (juce::StringArray { "Knock Kick", "Trap Sub Under", "Sub Only", "House Kick Sub", "Low 808 Under" }));

    // Command codes start above 20000, clear of the factory presets, which count from 1, and of
    // the user files, which count from 10000.
    const std::pair<const char*, int> commands[] = { { "Reset to default", 20001 }, { "Open presets folder", 20004 } };
    for (const auto& [text, id] : commands)
        EXPECT_EQ (find (rows, text)->id, id) << text;
    EXPECT_EQ (find (rows, "Save preset" + ellipsis)->id, 20002);
    EXPECT_EQ (find (rows, "Load preset" + ellipsis)->id, 20003);
    EXPECT_EQ (find (rows, "Check for updates" + ellipsis)->id, 20005);
}

TEST_F (MenusTest, OpenPresetsFolderMakesItAndSaysWhereItIsWhenNothingOpensIt)
{
    const auto* item = find (rowsOf (editor->buildMainMenu (true)), "Open presets folder");
    ASSERT_NE (item, nullptr);
    // Building the menu must not have made the folder; otherwise the check after the choice would
    // prove nothing.
    ASSERT_FALSE (presetFolder().exists());

    editor->chooseMainItem (item->id);
    EXPECT_TRUE (presetFolder().isDirectory()) << "made first, so there is a folder to show";
    ASSERT_EQ (openedFolders.size(), 1);
    EXPECT_EQ (openedFolders[0], presetFolder());
    EXPECT_TRUE (editor->lastMessage.isEmpty()) << "an opened folder needs no message";

    // The fixture's opener now answers false. It is still asked, so the count of opened folders
    // rises to 2, and only its answer brings up the message with the path.
    foldersOpen = false;
    editor->chooseMainItem (item->id);
    EXPECT_EQ (openedFolders.size(), 2);
    EXPECT_EQ (editor->lastMessage, "No file manager could be started. The presets are in this folder:\n" + presetFolder().getFullPathName());
}

TEST_F (MenusTest, CheckForUpdatesStartsACheckOnItsCard)
{
    // Gives the test the checker's state, its card and the list address it will use. The address
    // has to be replaced before the menu item is chosen, because choosing it starts the check.
    brennmark::update::UpdateCheckerTestAccess access { editor->updater };
    using State = brennmark::update::UpdateCheckerTestAccess::State;
    // An address the checker refuses before anything goes out: no network.
    access.seams().listUrl = "http://updates.invalid/list.json";

    const auto* item = find (rowsOf (editor->buildMainMenu (true)), "Check for updates" + ellipsis);
    ASSERT_NE (item, nullptr);
    ASSERT_EQ (access.state(), State::idle);
    editor->chooseMainItem (item->id);
    EXPECT_EQ (access.state(), State::checking);
    ASSERT_NE (access.card(), nullptr);
    EXPECT_EQ (access.card()->getParentComponent(), editor.get()) << "the card covers the window";
    EXPECT_TRUE (access.card()->isVisible());
    // The refusal is not reported within chooseMainItem, where the state is still checking, so the
    // test has to wait for the failed state.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return access.state() == State::failed; },
                                     5000))
        << "the refused address ends the check";
}

TEST_F (MenusTest, ThePresetFieldsMenuHasNoFileOrUpdateItems)
{
    const auto rows = rowsOf (editor->buildMainMenu (false));
    EXPECT_EQ (topLevel (rows), (juce::StringArray { "Hit Harder", "-", "Snare", "Kick", "Kit", "-", "User" }));
    // Goes through the rows of the submenus as well. The placeholder for an empty User list has
    // code -1 and passes too.
    for (const auto& r : rows)
        EXPECT_LT (r.id, 20000) << r.where();
}

TEST_F (MenusTest, OnlyTheCurrentPresetIsTicked)
{
    // Three names that a loose comparison would confuse: "Bigger" begins with "Big", and "big"
    // differs from it only in case.
    writePreset ("Big.corvellepreset");
    writePreset ("Bigger.corvellepreset");
    writePreset ("big.corvellepreset");

    // `user` is the loaded user preset's name, empty when a factory preset is current; `ticked` is
    // the full path of the one row expected to be ticked.
    struct Case
    {
        int program;
        const char* user;
        const char* ticked;
    };
    const Case cases[] = {
        { 4, "", "Kick/Trap Sub Under" },
        { 0, "", "Hit Harder" },
        { 11, "", "Kit/Loop Polish" },
        { 4, "Big", "User/Big" },  // a user preset: no factory item, and only the exact name
    };
    for (const auto& c : cases)
    {
        processor->setCurrentProgram (c.program);
        // Set after the program, because setCurrentProgram empties the user preset name. In the
        // last case program 4 is still current, yet its factory item must lose the tick to
        // "User/Big".
        processor->userPresetName = juce::String (c.user);
        // Compares against a list of one, so a second tick anywhere in the menu fails as well as a
        // missing one.
        EXPECT_EQ (tickedOf (rowsOf (editor->buildMainMenu (true))), juce::StringArray (c.ticked)) << c.program << " " << c.user;
    }
}

TEST_F (MenusTest, UserFilesAreListedInNaturalCaseInsensitiveOrder)
{
    // Written out of order on purpose. Natural order reads digits as numbers, so "a 2" comes
    // before "A 10", where a plain text comparison would put the 1 of "10" first.
    writePreset ("b.corvellepreset");
    writePreset ("A 10.corvellepreset");
    writePreset ("a 2.corvellepreset");
    writePreset ("notes.txt");
    writePreset ("Inner/deep.corvellepreset");  // subfolders are not searched

    const auto rows = rowsOf (editor->buildMainMenu (false));
    EXPECT_EQ (topLevel (rows, "User"), (juce::StringArray { "a 2", "A 10", "b" }));
    EXPECT_EQ (find (rows, "User/a 2")->id, 10000);
    EXPECT_EQ (find (rows, "User/A 10")->id, 10001);
    EXPECT_EQ (find (rows, "User/b")->id, 10002);
    // The codes are 10000 plus the position in menuPresetFiles, so this list must keep the order
    // of the rows: code 10001 is entry 1, "A 10.corvellepreset". notes.txt takes no place in it.
    ASSERT_EQ (editor->menuPresetFiles.size(), 3);
    EXPECT_EQ (editor->menuPresetFiles[1].getFileName(), "A 10.corvellepreset");
}

TEST_F (MenusTest, AMissingFolderListsNothingAndIsNotCreated)
{
    ASSERT_FALSE (presetFolder().exists());
    const auto rows = rowsOf (editor->buildMainMenu (true));
    EXPECT_EQ (topLevel (rows, "User"), juce::StringArray ("No saved presets yet"));
    const auto* none = find (rows, "User/No saved presets yet");
    // The placeholder is disabled and has code -1, outside the range of the user files, so it
    // cannot be mistaken for the first of them.
    EXPECT_EQ (none->id, -1);
    EXPECT_FALSE (none->enabled);
    EXPECT_FALSE (presetFolder().exists());
    EXPECT_TRUE (editor->menuPresetFiles.isEmpty());
}

TEST_F (MenusTest, ChoosingAFactoryPresetAppliesItAndShowsIt)
{
    // Starts from a user preset so that the switch has a name to clear; were it left in place, the
    // field would still count as showing a user preset.
    processor->userPresetName = juce::String ("Verse");
    // Code 5 is program 4, as factory codes are the index plus one.
    editor->chooseMainItem (5);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_TRUE (processor->userPresetName.isEmpty());
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), 0.7f);
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::tune), 49.0f);
    // The field shows the full name with its category, unlike the menu row, which shows only "Trap
    // Sub Under".
    EXPECT_EQ (editor->presetField.name, "Kick / Trap Sub Under");
    EXPECT_EQ (editor->presetField.badge, "FACTORY");
}

// The host's repeat of a just-restored program keeps the restored values; the
// user choosing that program in the window still applies it.
TEST_F (MenusTest, ChoosingTheRestoredProgramAppliesIt)
{
    // Program 4 sets TUNE to 49. Moving it to 70 before saving makes a state whose program number
    // and values disagree, so the value alone tells a restore from a fresh application of the
    // preset. The parameter takes a normalised value, hence convertTo0to1.
    processor->setCurrentProgram (4);
    processor->parameterState.getParameter (KOLTParams::ID::tune)->setValueNotifyingHost (processor->parameterState.getParameter (KOLTParams::ID::tune)->convertTo0to1 (70.0f));
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_FLOAT_EQ (plain (KOLTParams::ID::tune), 70.0f);

    // Program 4 is already current, so a choice that skipped an unchanged program would leave TUNE
    // at 70.
    editor->chooseMainItem (5);
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::tune), 49.0f);
}

TEST_F (MenusTest, AUserItemLoadsTheFileItsMenuListed)
{
    // A real preset to list: saved from the current settings.
    processor->setCurrentProgram (4);
    // The name is given without an extension, yet the menu must list the file and show it as
    // "Deep".
    ASSERT_TRUE (editor->savePresetFile (presetFolder().getChildFile ("Deep")));
    // Moves THUMP away from the saved 0.7; without this the later check would pass even if nothing
    // was loaded.
    processor->setCurrentProgram (0);
    ASSERT_NE (plain (KOLTParams::ID::thump), 0.7f);

    // Called for its side effect: it fills menuPresetFiles, which chooseMainItem uses to turn a
    // user code into a file. If the folder were read again at the choice, code 10000 would mean
    // "Aaa".
    editor->buildMainMenu (true);
    // A file that sorts first appears after the menu was built: the item still
    // means the file the menu showed.
    writePreset ("Aaa.corvellepreset");
    editor->chooseMainItem (10000);
    EXPECT_FLOAT_EQ (plain (KOLTParams::ID::thump), 0.7f);
    EXPECT_EQ (processor->userPresetName.get(), "Deep");
    EXPECT_EQ (editor->presetField.name, "Deep");
    EXPECT_EQ (editor->presetField.badge, "USER");

    // An index the menu did not list does nothing.
    processor->setCurrentProgram (0);
    // The menu listed one file, so 10001 is the first code past the list, although the folder now
    // holds two files. 20000 lies just below the first command.
    editor->chooseMainItem (10001);
    editor->chooseMainItem (20000);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->userPresetName.isEmpty());
    EXPECT_TRUE (editor->lastMessage.isEmpty());
}

TEST_F (MenusTest, CommandItems)
{
    processor->setCurrentProgram (4);
    // Resetting means going to program 0, so the field must take that program's name.
    editor->chooseMainItem (20001);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (editor->presetField.name, processor->getProgramName (0));

    // The chooser titles are the menu texts without the ellipsis. chooserCount and lastChooser
    // record what was asked for, so each command can be checked to open exactly one chooser.
    const std::pair<int, const char*> choosers[] = { { 20002, "Save preset" }, { 20003, "Load preset" } };
    for (const auto& [id, title] : choosers)
    {
        const int before = editor->chooserCount;
        editor->chooseMainItem (id);
        EXPECT_EQ (editor->chooserCount, before + 1) << id;
        EXPECT_EQ (editor->lastChooser.title, title) << id;
    }

    // Dismissed menus and unknown codes change nothing.
    const int before = editor->chooserCount;
    processor->setCurrentProgram (4);
    // 0 is the result of a dismissed menu, and 20006 is the first code after the last command,
    // 20005.
    for (int id : { 0, -1, 20006, 30000 })
        editor->chooseMainItem (id);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_EQ (editor->chooserCount, before);
}

// Stepping follows the rows of the menu, not the program numbers: 0 is followed by 1, then 5, then
// 13, and 11 comes last because the categories gather presets from different places in the table.
TEST_F (MenusTest, PresetSteppingWrapsInMenuOrder)
{
    struct Case
    {
        int program;
        const char* user;
        int delta;
        int expected;
    };
    const Case cases[] = {
        { 0, "", +1, 1 },
        { 0, "", -1, 11 },
        { 11, "", +1, 0 },
        { 1, "", +1, 5 },
        { 13, "", -1, 5 },
        { 6, "Verse", +1, 0 },  // from a user preset: the ends of the order
        { 6, "Verse", -1, 11 },
    };
    for (const auto& c : cases)
    {
        processor->setCurrentProgram (c.program);
        // Comes after the program, which would otherwise clear it. Program 6 is still set beneath
        // "Verse" but does not count as a starting point: forward goes to the first entry, 0, and
        // back to the last, 11.
        processor->userPresetName = juce::String (c.user);
        editor->stepPreset (c.delta);
        EXPECT_EQ (processor->getCurrentProgram(), c.expected) << c.program << " " << c.user << " " << c.delta;
        EXPECT_EQ (editor->presetField.name, processor->getProgramName (c.expected));
        EXPECT_TRUE (processor->userPresetName.isEmpty());
    }

    processor->setCurrentProgram (0);
    editor->headerKeyClicked ("Next preset");
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (editor->presetField.name, processor->getProgramName (1));
    // Pressed twice from program 1: the first press reaches 0, the second wraps round to 11.
    editor->headerKeyClicked ("Previous preset");
    editor->headerKeyClicked ("Previous preset");
    EXPECT_EQ (processor->getCurrentProgram(), 11);
}

TEST_F (MenusTest, TheSettingsMenu)
{
    const auto rows = rowsOf (editor->buildSettingsMenu());
    EXPECT_EQ (topLevel (rows), (juce::StringArray { "Window size", "-", "MIDI", "Right-click a control to learn it", "Clear all MIDI mappings", "-", "Third-party notices" + ellipsis, "-", "About Grovane Corvelle Effect" + ellipsis, "Version 1.0.0" }));
    EXPECT_EQ (topLevel (rows, "Window size"), (juce::StringArray { "75 %", "100 %", "125 %", "150 %", "200 %" }));
    // A window size's code is 100 plus its percentage, so 75 % is 175 and 200 % is 300. This keeps
    // the sizes apart from small command codes such as 2. The two rows that only inform share -1,
    // which is harmless because they are disabled.
    const std::pair<const char*, int> ids[] = { { "Window size/75 %", 175 }, { "Window size/100 %", 200 }, { "Window size/125 %", 225 }, { "Window size/150 %", 250 }, { "Window size/200 %", 300 }, { "Right-click a control to learn it", -1 }, { "Clear all MIDI mappings", 2 }, { "Version 1.0.0", -1 } };
    for (const auto& [where, id] : ids)
        EXPECT_EQ (find (rows, where)->id, id) << where;
    EXPECT_TRUE (find (rows, "MIDI")->header);
    EXPECT_FALSE (find (rows, "Right-click a control to learn it")->enabled);
    EXPECT_FALSE (find (rows, "Version 1.0.0")->enabled);

    // Every item that can be chosen has its own non-zero code, the notices too:
    // the framework never triggers an item with code 0.
    juce::Array<int> seen;
    for (const auto& r : rows)
    {
        // Separators, headers, submenu titles and disabled rows cannot be chosen, so their codes
        // may repeat.
        if (r.separator || r.header || r.hasSubMenu || ! r.enabled)
            continue;
        EXPECT_NE (r.id, 0) << r.where();
        EXPECT_FALSE (seen.contains (r.id)) << r.where();
        seen.add (r.id);
    }
    const auto* notices = find (rows, "Third-party notices" + ellipsis);
    ASSERT_NE (notices, nullptr);
    EXPECT_TRUE (notices->enabled);

    // Its code leaves the choice to its own action: the overlay opens once.
    const auto menu = editor->buildSettingsMenu();
    // Keep the menu in a named variable: the iterator walks its items in place and does not own
    // them.
    juce::PopupMenu::MenuItemIterator it (menu, true);
    while (it.next())
        if (it.getItem().text == notices->text)
            it.getItem().action();
    // Follows the action with the item's code, as JUCE reports the result of a choice as well as
    // running the item's action. The code must not undo what the action did.
    editor->chooseSettingsItem (notices->id);
    EXPECT_TRUE (editor->notices.isVisible());
}

TEST_F (MenusTest, ClearingMappingsIsOfferedOnlyWhenOneExists)
{
    // Builds the menu anew at each call, so it shows the mappings of that moment. It returns a
    // copy of the row, because the vector that find points into lasts only for this statement.
    auto clearItem = [&]
    { return *find (rowsOf (editor->buildSettingsMenu()), "Clear all MIDI mappings"); };
    EXPECT_FALSE (clearItem().enabled);

    // The learn goes through the editor and the audio callback, so the item is enabled by a
    // mapping made the way a user makes one.
    learn (KOLTParams::ID::bypass, 20, 3);
    int cc = -1, channel = -1;
    ASSERT_TRUE (processor->midiLearn.getMappingFor (KOLTParams::ID::bypass, cc, channel));
    EXPECT_TRUE (clearItem().enabled);

    editor->chooseSettingsItem (2);
    EXPECT_TRUE (processor->midiLearn.getMappings().empty());
    EXPECT_FALSE (clearItem().enabled);
}

TEST_F (MenusTest, WindowSizesAreOfferedWhenTheyFitTheScreen)
{
    // One screen and one current window width, with the sizes that must be enabled and the one
    // that must be ticked.
    struct Case
    {
        juce::Rectangle<int> userArea;
        int width;  // the window
        juce::StringArray enabled;
        const char* ticked;
    };
    // A size fits when its width is within the area and its height plus 32 is too. 200 % is 1920
    // by 1200 and needs a height of 1232, so 1231 is one short. 125 % is 1200 by 750: it fits 1280
    // by 800, where it needs 782, but not a width of 1199. The current size stays enabled even
    // when it does not fit.
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, 960, { "75 %", "100 %", "125 %", "150 %" }, "100 %" },
        { { 0, 0, 1920, 1232 }, 960, { "75 %", "100 %", "125 %", "150 %", "200 %" }, "100 %" },
        { { 0, 0, 1920, 1231 }, 960, { "75 %", "100 %", "125 %", "150 %" }, "100 %" },  // 32 pixels for the title bar
        { { 0, 0, 1280, 800 }, 960, { "75 %", "100 %", "125 %" }, "100 %" },
        { { 0, 0, 1199, 800 }, 960, { "75 %", "100 %" }, "100 %" },
        { { 0, 0, 1280, 800 }, 1440, { "75 %", "100 %", "125 %", "150 %" }, "150 %" },  // too big, but current
        { { 0, 0, 1000, 2000 }, 720, { "75 %", "100 %" }, "75 %" },
    };
    for (const auto& c : cases)
    {
        setDisplay (c.userArea);
        // Multiplies before dividing, because 600 / 960 is 0 in whole numbers: 1440 gives 900 and
        // 720 gives 450. Both the area and the size must be set before the menu is built, since it
        // reads them then.
        editor->setSize (c.width, c.width * 600 / 960);
        const auto rows = rowsOf (editor->buildSettingsMenu());
        juce::StringArray enabled, ticked;
        for (const auto& r : rows)
        {
            // Other items of the settings menu can be enabled too, so only rows inside the submenu
            // count.
            if (r.path != "Window size")
                continue;
            if (r.enabled)
                enabled.add (r.text);
            if (r.ticked)
                ticked.add (r.text);
        }
        EXPECT_EQ (enabled, c.enabled) << c.userArea.toString() << " at " << c.width;
        EXPECT_EQ (ticked, juce::StringArray (c.ticked)) << c.userArea.toString() << " at " << c.width;
    }
}

TEST_F (MenusTest, ChoosingAWindowSizeResizesTheEditor)
{
    struct Case
    {
        int id, width, height;
    };
    // Code 250 is 150 %, and 960 by 600 becomes 1440 by 900. The order matters at the end: code
    // 1000 lies far past the sizes offered and must leave the editor at 1920 by 1200, the size
    // that 300 has just set.
    const Case cases[] = { { 250, 1440, 900 }, { 175, 720, 450 }, { 200, 960, 600 }, { 300, 1920, 1200 }, { 1000, 1920, 1200 } };
    for (const auto& c : cases)
    {
        editor->chooseSettingsItem (c.id);
        EXPECT_EQ (editor->getWidth(), c.width) << c.id;
        EXPECT_EQ (editor->getHeight(), c.height) << c.id;
    }
    // None of these codes names a size; 100 would be 0 %. The loop relies on the last case above
    // having left the editor 1920 wide.
    for (int id : { 0, -1, 3, 50, 100 })
    {
        editor->chooseSettingsItem (id);
        EXPECT_EQ (editor->getWidth(), 1920) << id;
    }
}
