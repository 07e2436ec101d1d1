// What the window's selectors, keys and shortcuts do, and how they follow the
// processor.

#include "core/Presets.h"
#include "editor/GlimraEditor.h"

#include <algorithm>
#include <cmath>

// Turns clicks and key presses into changes on the processor, then reads the processor back to
// show the result. Type, layers and solo go through setParam, which writes a parameter as one
// gesture, while presets, compare slots and undo steps are asked of the processor directly. The
// click handlers end in refreshKeys, which copies processor state onto the keys, so what lights up
// is what the processor holds and not what was clicked.
juce::String GlimraEditor::presetName() const
{
    const auto user = processor.userPresetName.get();
    if (user.isNotEmpty())
        return user;
    return processor.getProgramName (processor.getCurrentProgram());
}

void GlimraEditor::setParam (const char* parameterID, float plainValue)
{
    auto* parameter = processor.parameterState.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    // An unchanged value makes no gesture: it would leave an empty undo step.
    const auto normalised = parameter->convertTo0to1 (plainValue);
    if (normalised == parameter->getValue())
        return;

    // A host recording automation takes the write between begin and end as one complete touch, so
    // the two calls must stay paired.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void GlimraEditor::chooseType (int index)
{
    setParam (KOLTParams::ID::type, (float) juce::jlimit (0, 2, index));
    refreshKeys();
}

void GlimraEditor::chooseLayers (int index)
{
    setParam (KOLTParams::ID::layers, (float) juce::jlimit (0, 2, index));
    refreshKeys();
}

void GlimraEditor::toggleSolo()
{
    setParam (KOLTParams::ID::layerSolo, processor.readSettings().layerSolo ? 0.0f : 1.0f);
    refreshKeys();
}

void GlimraEditor::toggleEngage()
{
    if (bypass == nullptr)
        return;
    bypass->beginChangeGesture();
    // The value is normalised: anything under 0.5 counts as off and goes to 1, the rest goes to 0.
    bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
    bypass->endChangeGesture();
    refreshKeys();
}

void GlimraEditor::headerKeyClicked (const juce::String& name)
{
    if (name == "Menu")
        showPresetMenu();
    else if (name == "Save")
        launchSaveChooser();
    else if (name == "Previous preset")
        stepPreset (-1);
    else if (name == "Next preset")
        stepPreset (+1);
    else if (name == "A")
        processor.selectCompareSlot (KOLTProcessor::Slot::A);
    else if (name == "B")
        processor.selectCompareSlot (KOLTProcessor::Slot::B);
    else if (name == "A>B")
        processor.copyAToB();
    else if (name == "Undo")
        processor.undoHistory.undo();
    else if (name == "Redo")
        processor.undoHistory.redo();
    else if (name == "Settings")
        showSettingsMenu();
    else if (name == "Help")
    {
        const juce::URL page (CORVELLE_MANUAL_URL);
        if (openPage && ! openPage (page))
            showMessage ("The manual did not open", "No web browser could be started. The manual is at this address:", page.toString (false));
    }

    // The menus opened above return at once with their choice still to come, so this shows only
    // what the key itself changed; chooseMainItem refreshes again after its own choice.
    refreshKeys();
}

void GlimraEditor::stepPreset (int delta)
{
    const auto& order = KOLTPresets::menuOrder();
    if (order.empty())
        return;

    const int n = (int) order.size();
    int next = 0;
    if (processor.userPresetName.isNotEmpty())
    {
        // A user preset has no place in this order, so stepping from it enters at an end: next
        // gives the first entry, previous the last.
        next = delta < 0 ? n - 1 : 0;
    }
    else
    {
        const auto found = std::find (order.begin(), order.end(), processor.getCurrentProgram());
        const int at = found == order.end() ? 0 : (int) (found - order.begin());
        // The C++ remainder keeps the sign, so n is added before the second one: with n = 20,
        // stepping back from 0 gives -1, then 19, and stepping on from 19 gives 0.
        next = ((at + delta) % n + n) % n;
    }
    processor.chooseProgram (order[(size_t) next]);
    refreshKeys();
}

void GlimraEditor::cancelLearn()
{
    learnTarget.clear();
    if (processor.midiLearn.state != MidiLearnManager::Idle)
        processor.midiLearn.cancel();
}

void GlimraEditor::refreshKeys()
{
    const bool isB = processor.activeSlot == KOLTProcessor::Slot::B;
    if (aKey.lit == isB || bKey.lit != isB)
    {
        aKey.lit = ! isB;
        bKey.lit = isB;
        aKey.repaint();
        bKey.repaint();
    }

    auto& history = processor.undoHistory;
    undoKey.setEnabled (history.firstDifferentFromNow() >= 0);

    bool redoUsable = ! history.stacks.redo.empty();
    if (redoUsable)
    {
        const auto now = history.capture();
        const auto& base = history.stacks.baseline;
        // Redo is offered only while the current state still matches the baseline in size, tag and
        // every value; one parameter moved since then disables the key although the redo stack is
        // not empty.
        redoUsable = now.values.size() == base.values.size() && now.tag == base.tag;
        for (size_t i = 0; redoUsable && i < now.values.size(); ++i)
            redoUsable = now.values[i] == base.values[i];  // NaN never equals: counts as different
    }
    redoKey.setEnabled (redoUsable);

    const auto name = presetName();
    const juce::String badge = processor.userPresetName.isNotEmpty() ? "USER" : "FACTORY";
    if (presetField.name != name || presetField.badge != badge)
    {
        presetField.name = name;
        presetField.badge = badge;
        presetField.repaint();
    }

    const bool on = engaged();
    if (engageKey.on != on)
    {
        engageKey.on = on;
        engageKey.repaint();
    }

    const auto settings = processor.readSettings();
    for (auto [keys, value] : { std::pair { typeKeys.get(), settings.type }, std::pair { layersKeys.get(), settings.layers } })
    {
        // Clamped to the options there are: three options allow 0 to 2. The inner jmax keeps the
        // upper limit at 0 for an empty list, since jlimit needs its limits in order.
        const int index = juce::jlimit (0, juce::jmax (0, keys->options.size() - 1), (int) value);
        if (keys->selected != index)
        {
            keys->selected = index;
            keys->repaint();
        }
    }
    // Set without a notification, so following the processor does not count as a click that would
    // toggle solo again.
    if (soloKey->getToggleState() != settings.layerSolo)
        soloKey->setToggleState (settings.layerSolo, juce::dontSendNotification);
}

bool GlimraEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape is used up only while a learn is waiting; otherwise it falls through to the final
    // false and stays available to others.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && learnTarget.isNotEmpty())
    {
        cancelLearn();
        return true;
    }

    const auto mods = key.getModifiers();
    if (mods.isCommandDown())
    {
        const auto c = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
        if (c == 'Y' || (c == 'Z' && mods.isShiftDown()))
            processor.undoHistory.redo();
        else if (c == 'Z')
            processor.undoHistory.undo();
        else
            return false;
        refreshKeys();
        return true;
    }
    return false;
}
