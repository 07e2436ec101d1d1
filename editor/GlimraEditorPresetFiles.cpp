// The editor's save and load dialogs for user preset files and the messages
// that report a failed save or load.

#include "core/PresetFile.h"
#include "editor/GlimraEditor.h"

namespace
{
// Filters both dialogs. It is kept in step with KOLTPresetFile::extension by hand: files saved
// with a different ending would not be listed when loading.
constexpr const char* presetPattern = "*.corvellepreset";
}

// Only proposes a name and opens the dialog. The answer goes to saveChosenFile, which may ask once
// more before savePresetFile writes.
void GlimraEditor::launchSaveChooser()
{
    // The user's own preset name wins; when it is empty, the current program's name is proposed.
    const auto user = processor.userPresetName.get();
    const auto name = user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());

    ChooserRequest request;
    request.title = "Save preset";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;
    request.patterns = presetPattern;
    request.initialFile = KOLTPresetFile::ensureDefaultFolder().getChildFile (KOLTPresetFile::suggestedFileName (name)
                                                                              + KOLTPresetFile::extension);
    // A bare this is enough here, because launchChooser tests its SafePointer before it calls
    // onChosen.
    launchChooser (request, [this] (const juce::File& file)
                   { saveChosenFile (file); });
}

void GlimraEditor::launchLoadChooser()
{
    ChooserRequest request;
    request.title = "Load preset";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.patterns = presetPattern;
    request.initialFile = KOLTPresetFile::ensureDefaultFolder();
    launchChooser (request, [this] (const juce::File& file)
                   { loadPresetFile (file); });
}

// Shared by saving and loading. The request is recorded and counted before the interactive test,
// so it can be inspected even when no dialog opens; in that case onChosen is never called.
void GlimraEditor::launchChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onChosen)
{
    lastChooser = request;
    ++chooserCount;
    if (! interactive)
        return;

    // launchAsync returns at once, so the FileChooser has to live in a member until its callback
    // has run. Opening another dialog replaces, and so destroys, the earlier one.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.patterns, true, false, nullptr);
    chooser->launchAsync (request.flags,
                          [safe = juce::Component::SafePointer<GlimraEditor> (this), onChosen] (const juce::FileChooser& dialog)
                          {
                              if (safe == nullptr)
                                  return;
                              // Only the user's answer in it closes the dialog, so the
                              // keyboard was there; it may be another program's window.
                              if (safe->isShowing())
                                  safe->takeKeyboard();
                              // A cancelled dialog gives an empty File, and then nothing is saved
                              // or loaded.
                              const auto result = dialog.getResult();
                              if (result != juce::File() && onChosen)
                                  onChosen (result);
                          });
}

void GlimraEditor::saveChosenFile (const juce::File& chosen)
{
    // The dialog warned about the name as chosen; the preset lands on that name
    // with the extension added, which may be another file that already exists.
    const auto target = KOLTPresetFile::withExtension (chosen);
    // Choosing "Lead" asks when "Lead" plus the extension already exists. Choosing the full name
    // does not, because the dialog itself has already warned about that file.
    if (target == chosen || ! target.existsAsFile())
    {
        savePresetFile (chosen);
        return;
    }

    // Drops an unanswered earlier question, so a late answer cannot replace a file the user is no
    // longer being asked about.
    pendingReplace = nullptr;
    const auto question = "A preset named \"" + target.getFileName() + "\" already exists. Do you want to replace it?";
    lastMessage = question;
    auto replace = [safe = juce::Component::SafePointer<GlimraEditor> (this), chosen]
    {
        if (safe != nullptr)
            safe->savePresetFile (chosen);
    };

    if (! interactive)
    {
        // Unanswered, nothing is replaced; a check answers through this.
        pendingReplace = replace;
        return;
    }

    auto alert = std::make_unique<juce::AlertWindow> ("Replace the preset?", question, juce::MessageBoxIconType::NoIcon, this);
    alert->setLookAndFeel (lookAndFeel.get());
    alert->addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Entries turn null once their window is gone. Removing them here keeps the list from growing
    // with each question.
    alerts.removeIf ([] (const auto& a)
                     { return a == nullptr; });
    alerts.add (alert.get());
    // Ownership passes to the modal machinery: the final true of enterModalState deletes the
    // window when it is dismissed, so the unique_ptr must let go first.
    auto* window = alert.release();
    window->enterModalState (true, juce::ModalCallbackFunction::create ([replace, safe = juce::Component::SafePointer<GlimraEditor> (this), closing = juce::Component::SafePointer<juce::AlertWindow> (window)] (int answer)
                                                                        {
                                                                           // The keyboard goes back before the save runs, since
                                                                           // a failed save opens a message of its own.
                                                                           if (safe != nullptr)
                                                                               safe->returnKeyboard (closing.getComponent());
                                                                           // Only the Replace button returns 1; Cancel and the
                                                                           // escape key give 0 and leave the existing file
                                                                           // alone.
                                                                           if (answer == 1)
                                                                               replace(); }),
                             true);
}

// Reports a failure to the user itself, so callers need the result only for their own flow. The
// keys are refreshed after a failure too.
bool GlimraEditor::savePresetFile (const juce::File& file)
{
    const auto result = KOLTPresetFile::save (processor, file);
    if (! result.ok)
        showMessage ("The preset was not saved", result.message);
    refreshKeys();
    return result.ok;
}

// Mirrors savePresetFile: the processor is changed by KOLTPresetFile::load, and a failure is shown
// here and also returned.
bool GlimraEditor::loadPresetFile (const juce::File& file)
{
    const auto result = KOLTPresetFile::load (processor, file);
    if (! result.ok)
        showMessage ("The preset was not loaded", result.message);
    refreshKeys();
    return result.ok;
}
