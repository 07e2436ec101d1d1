#pragma once

// An editor on a processor, headless, with the home folder (and so the preset
// folder and the window size memory) in a fresh temporary folder; and menus
// flattened into rows that a test can compare.

#include "core/PresetFile.h"
#include "core/TempHome.h"
#include "editor/GlimraEditor.h"
#include "editor/Pump.h"
#include "kit/GuiFixture.h"

#include <memory>
#include <vector>

namespace menutest
{
// One item of a menu as shown; `path` holds the submenu names above it.
struct Row
{
    juce::String path;
    int id = 0;
    juce::String text;
    bool enabled = false;
    bool ticked = false;
    bool separator = false;
    bool header = false;
    bool hasSubMenu = false;

    juce::String where() const { return path.isEmpty() ? text : path + "/" + text; }
};

inline void collect (const juce::PopupMenu& menu, const juce::String& path, std::vector<Row>& rows)
{
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        rows.push_back ({ path, item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator, item.isSectionHeader, item.subMenu != nullptr });
        if (item.subMenu != nullptr)
            collect (*item.subMenu, path.isEmpty() ? item.text : path + "/" + item.text, rows);
    }
}

inline std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    collect (menu, {}, rows);
    return rows;
}

inline const Row* find (const std::vector<Row>& rows, const juce::String& where)
{
    for (const auto& r : rows)
        if (r.where() == where)
            return &r;
    return nullptr;
}

inline juce::StringArray tickedOf (const std::vector<Row>& rows)
{
    juce::StringArray out;
    for (const auto& r : rows)
        if (r.ticked)
            out.add (r.where());
    return out;
}

// The texts of one level of a menu, separators as "-".
inline juce::StringArray topLevel (const std::vector<Row>& rows, const juce::String& path = {})
{
    juce::StringArray out;
    for (const auto& r : rows)
        if (r.path == path)
            out.add (r.separator ? juce::String ("-") : r.text);
    return out;
}

inline juce::MidiBuffer controller (int channel, int cc, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), 0);
    return midi;
}

class EditorFixture : public testkit::GuiFixture
{
protected:
    TempHome home;
    std::unique_ptr<KOLTProcessor> processor;
    std::unique_ptr<GlimraEditor> editor;
    juce::Array<juce::File> openedFolders;
    bool foldersOpen = true;  // what the folder opener answers

    void SetUp() override
    {
        testkit::GuiFixture::SetUp();
        processor = std::make_unique<KOLTProcessor>();
        processor->prepareToPlay (48000.0, 64);
        editor = std::make_unique<GlimraEditor> (*processor);
        editor->interactive = false;
        // Never a real browser or file manager.
        editor->openPage = [] (const juce::URL&)
        { return true; };
        editor->openFolder = [this] (const juce::File& folder)
        {
            openedFolders.add (folder);
            return foldersOpen;
        };
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    juce::File presetFolder() const { return KOLTPresetFile::defaultFolder(); }

    juce::File writePreset (const juce::String& fileName, const juce::String& text = "<x/>")
    {
        auto f = presetFolder().getChildFile (fileName);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }

    float plain (const char* id) const
    {
        auto* p = processor->parameterState.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // Moves a controller through the processor as a host would, then lets the
    // manager's timer see it.
    void sendController (int channel, int cc, int value)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        auto midi = controller (channel, cc, value);
        processor->processBlock (buffer, midi);
        processor->midiLearn.timerCallback();
    }

    // A whole learn through the editor's menu: choose MIDI Learn, move the
    // controller.
    void learn (const char* id, int cc, int channel)
    {
        editor->learnChosen (id, 1);
        sendController (channel, cc, 64);
    }
};
}  // namespace menutest
