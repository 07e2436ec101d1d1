// The editor's main, preset and settings menus: built fresh on every opening,
// shown without blocking, their choices carried out after they close.

#include "core/PresetFile.h"
#include "core/Presets.h"
#include "editor/GlimraEditor.h"
#include "editor/WindowSize.h"

#include <cmath>

namespace
{
// Builds the popup menus and carries out what is picked in them. Each item carries a number, and
// the ranges are the contract between a build method and its choose method: in the main menu 1 to
// 9999 are factory presets, numbers from 10000 are user preset files and those from 20001 are
// commands. Showing returns at once; the result comes in a callback that first checks that the
// editor still exists, gives the keyboard back and then acts. User files are picked by their
// position in menuPresetFiles, which is refilled at each build.
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
}

juce::PopupMenu::Options GlimraEditor::menuOptions (juce::Component& target)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withStandardItemHeight (juce::roundToInt (lookAndFeel->scale * 28.0f))
        .withTargetScreenArea (target.getScreenBounds());
}

//==============================================================================
void GlimraEditor::showPresetMenu() { showPresetMenu (true, menuKey); }

void GlimraEditor::showPresetMenu (bool full, juce::Component& target)
{
    auto menu = buildMainMenu (full);
    menu.showMenuAsync (menuOptions (target), [safe = juce::Component::SafePointer<GlimraEditor> (this)] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            safe->returnKeyboard();
                            // A dismissed menu returns 0, which chooseMainItem ignores. The
                            // keyboard goes back before the choice runs, so a dialog opened by the
                            // choice comes after that and not before.
                            safe->chooseMainItem (result); });
}

juce::PopupMenu GlimraEditor::buildMainMenu (bool full)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel.get());

    const auto& presets = KOLTPresets::all();
    const auto user = processor.userPresetName.get();
    const int current = processor.getCurrentProgram();

    juce::StringArray categories;
    std::vector<juce::PopupMenu> submenus;
    for (size_t j = 0; j < presets.size(); ++j)
    {
        const auto& preset = presets[j];
        // While a user preset is loaded no factory entry is ticked, even though the processor
        // still reports a current program.
        const bool ticked = user.isEmpty() && (int) j == current;
        const auto category = KOLTPresets::categoryOf (preset);
        const juce::String name (juce::CharPointer_UTF8 (preset.name));
        if (category.isEmpty())
        {
            // Numbered from 1 because 0 is the result of a dismissed menu; chooseMainItem
            // subtracts the 1 again.
            menu.addItem ((int) j + 1, name, true, ticked);
            continue;
        }
        // Submenus are made at the first preset of a category, so they keep the order of the
        // preset list. The two lists grow together, and one index serves both.
        int at = categories.indexOf (category);
        if (at < 0)
        {
            categories.add (category);
            submenus.emplace_back();
            at = categories.size() - 1;
        }
        // The submenu already names the category, so only the text after the first separator is
        // shown: "Low / Round" becomes "Round".
        submenus[(size_t) at].addItem ((int) j + 1, name.fromFirstOccurrenceOf (" / ", false, false), true, ticked);
    }

    menu.addSeparator();
    for (int c = 0; c < categories.size(); ++c)
        menu.addSubMenu (categories[c], submenus[(size_t) c], true);

    // A missing folder lists nothing; it is not created just to look into it.
    auto files = KOLTPresetFile::defaultFolder().findChildFiles (juce::File::findFiles, false, "*.corvellepreset", juce::File::FollowSymlinks::yes);
    // Natural order ignores case and compares digits as numbers, so "Kick 2" comes before "Kick
    // 10".
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
    // Must be the sorted list: item 10000 + i stands for entry i here, so 10003 loads the fourth
    // file.
    menuPresetFiles = files;

    juce::PopupMenu userMenu;
    for (int i = 0; i < files.size(); ++i)
    {
        const auto base = files[i].getFileNameWithoutExtension();
        userMenu.addItem (10000 + i, base, true, base == user);
    }
    if (files.isEmpty())
        userMenu.addItem (-1, "No saved presets yet", false, false);

    menu.addSeparator();
    menu.addSubMenu ("User", userMenu, true);

    if (full)
    {
        menu.addSeparator();
        menu.addItem (20001, "Reset to default");
        menu.addItem (20002, "Save preset" + ellipsis);
        menu.addItem (20003, "Load preset" + ellipsis);
        menu.addItem (20004, "Open presets folder");
        menu.addSeparator();
        menu.addItem (20005, "Check for updates" + ellipsis);
    }
    return menu;
}

void GlimraEditor::chooseMainItem (int id)
{
    if (id <= 0)
        return;

    if (id <= 9999)
    {
        processor.chooseProgram (id - 1);
    }
    else if (id <= 20000)
    {
        // The file the menu listed, even when the folder changed since.
        const int i = id - 10000;
        if (i < menuPresetFiles.size())
            loadPresetFile (menuPresetFiles[i]);
    }
    else if (id == 20001)
    {
        processor.resetToDefaults();
    }
    else if (id == 20002)
    {
        launchSaveChooser();
    }
    else if (id == 20003)
    {
        launchLoadChooser();
    }
    else if (id == 20004)
    {
        const auto folder = KOLTPresetFile::ensureDefaultFolder();
        // An empty openFolder does nothing and shows no message; the message appears only when a
        // call was made and returned false.
        if (openFolder && ! openFolder (folder))
            showMessage ("The presets folder did not open", "No file manager could be started. The presets are in this folder:", folder.getFullPathName());
    }
    else if (id == 20005)
    {
        updater.checkNow();
    }

    refreshKeys();
}

//==============================================================================
void GlimraEditor::showSettingsMenu()
{
    auto menu = buildSettingsMenu();
    menu.showMenuAsync (menuOptions (settingsKey), [safe = juce::Component::SafePointer<GlimraEditor> (this)] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            safe->returnKeyboard();
                            if (result > 0)
                                safe->chooseSettingsItem (result); });
}

juce::PopupMenu GlimraEditor::buildSettingsMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel.get());
    const float current = (float) getWidth() / (float) canvasWidth;

    juce::PopupMenu sizes;
    for (const float s : windowsize::scales)
    {
        const int p = juce::roundToInt (s * 100.0f);
        // Within 0.01 of a listed scale counts as that size, which absorbs the rounding to whole
        // pixels. The current size stays selectable even if sizeFits would refuse it.
        const bool ticked = std::abs (current - s) < 0.01f;
        // The offset of 100 keeps sizes apart from items 1 and 2, and chooseSettingsItem takes it
        // off again: 125 % is item 225.
        sizes.addItem (p + 100, juce::String (p) + " %", ticked || sizeFits (s), ticked);
    }
    menu.addSubMenu ("Window size", sizes, true);

    menu.addSeparator();
    menu.addSectionHeader ("MIDI");
    menu.addItem (-1, "Right-click a control to learn it", false, false);

    bool anyMapped = false;
    for (auto* parameter : processor.getParameters())
    {
        // Mappings are looked up by parameter ID, so parameters without one are passed over; the
        // first mapping found is enough to enable the clear item.
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            int cc = -1, channel = -1;
            if (processor.midiLearn.getMappingFor (withID->paramID, cc, channel))
            {
                anyMapped = true;
                break;
            }
        }
    }
    menu.addItem (2, "Clear all MIDI mappings", anyMapped, false);

    menu.addSeparator();
    brennotices::addMenuItem (menu, notices);

    menu.addSeparator();
    menu.addItem (1, "About " + juce::String (kolt::productName) + ellipsis);
    menu.addItem (-1, "Version 1.0.0", false, false);
    return menu;
}

void GlimraEditor::chooseSettingsItem (int id)
{
    // The notices item has already run its own action.
    if (id <= 0)
        return;

    if (id == 2)
    {
        processor.midiLearn.clearAllMappings();
    }
    else if (id == 1)
    {
        showAbout();
    }
    else if (id >= 101)
    {
        // Item 225 gives 1.25, hence a window of 1200 x 750. The limits hold whatever number
        // arrives, and both sides use the same scale to keep the canvas proportions.
        const float s = juce::jlimit (windowsize::minScale, windowsize::maxScale, (float) (id - 100) / 100.0f);
        setSize (juce::roundToInt ((float) canvasWidth * s), juce::roundToInt ((float) canvasHeight * s));
    }
}
