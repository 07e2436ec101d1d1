// Every control's MIDI-learn menu and the editor's side of a learn: which
// parameter it is for, and completing it once the manager caught a controller.

#include "editor/GlimraEditor.h"

// Runs a MIDI learn from the editor's side, with learnTarget holding the parameter that waits for
// a controller. The menu built for a parameter returns an item number to learnChosen, which
// starts, cancels or removes a mapping through the processor's manager. The manager's state
// changes then arrive in learnStateChanged, which hands the target over on a capture and clears it
// once the learn is over.
juce::PopupMenu GlimraEditor::learnMenuFor (const juce::String& parameterID) const
{
    juce::PopupMenu menu;
    auto* parameter = processor.parameterState.getParameter (parameterID);
    if (parameter == nullptr)
        return menu;

    menu.addSectionHeader (parameter->getName (32));
    // The item numbers 1 to 4 are the cases of learnChosen's switch, so the two must change
    // together. Start and cancel share one place, depending on whether this parameter is the one
    // waiting.
    if (learnTarget == parameterID)
        menu.addItem (4, "Cancel MIDI Learn");
    else
        menu.addItem (1, "MIDI Learn");

    int cc = -1, channel = -1;
    if (processor.midiLearn.getMappingFor (parameterID, cc, channel))
        menu.addItem (2, "Forget CC " + juce::String (cc) + " (channel " + juce::String (channel) + ")");
    else
        menu.addItem (2, "No MIDI controller mapped", false, false);

    menu.addSeparator();
    menu.addItem (3, "Clear all MIDI mappings");
    return menu;
}

void GlimraEditor::showLearnMenu (const juce::String& parameterID)
{
    auto menu = learnMenuFor (parameterID);
    // An unknown parameter gives an empty menu, and nothing is opened for it.
    if (menu.getNumItems() == 0)
        return;

    menu.setLookAndFeel (lookAndFeel.get());
    const auto mouse = juce::Desktop::getMousePosition();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withStandardItemHeight (juce::roundToInt (lookAndFeel->scale * 28.0f))
                             .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 });
    // The menu closes later, when the editor may already be gone: the safe pointer turns null
    // then, and the parameter ID is captured as a copy because the caller's string may not last.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<GlimraEditor> (this), parameterID] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            safe->returnKeyboard();
                            if (result > 0)
                                safe->learnChosen (parameterID, result); });
}

void GlimraEditor::learnChosen (const juce::String& parameterID, int id)
{
    auto& learn = processor.midiLearn;
    switch (id)
    {
        case 1:
            if (parameterID.isNotEmpty())
            {
                // The target is set before the learn starts, so a capture that follows finds a
                // parameter to map; with an empty target learnStateChanged would cancel it.
                learnTarget = parameterID;
                learn.startLearn();
            }
            break;
        case 2:
            if (parameterID.isNotEmpty())
                learn.removeMapping (parameterID);
            break;
        case 3:
            learn.clearAllMappings();
            break;
        case 4:
            learnTarget.clear();
            if (learn.state != MidiLearnManager::Idle)
                learn.cancel();
            break;
        default:
            break;
    }
}

void GlimraEditor::learnStateChanged()
{
    auto& learn = processor.midiLearn;
    switch (learn.state)
    {
        case MidiLearnManager::Idle:
        case MidiLearnManager::Done:
            learnTarget.clear();
            break;
        case MidiLearnManager::Captured:
            // Both calls change the state again, which calls back in here and
            // clears the target: the manager gets a copy of it.
            if (learnTarget.isNotEmpty())
                learn.completeLearn (juce::String (learnTarget));
            else
                learn.cancel();
            break;
        case MidiLearnManager::Learning:
            break;
    }
}
