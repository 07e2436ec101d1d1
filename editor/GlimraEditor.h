#pragma once

// The plug-in window: one 960 x 600 design canvas that the editor scales as a
// single picture, every control bound to the processor, the header keys, the
// meters and light driven by a timer, the window size memory and the notices.

#include "core/PluginProcessor.h"
#include "editor/NoticesOverlay.h"
#include "editor/SaveSize.h"
#include "updater/SystemOpen.h"
#include "kit/DarkKey.h"
#include "kit/EngageKey.h"
#include "kit/FootKey.h"
#include "kit/Fonts.h"
#include "kit/GainMeters.h"
#include "kit/LedMeter.h"
#include "kit/LookAndFeel.h"
#include "kit/ChoiceKeys.h"
#include "kit/PresetField.h"
#include "kit/Records.h"
#include "kit/RoomKnob.h"
#include "kit/SceneArt.h"
#include "kit/motion/LightLeaf.h"
#include "kit/motion/LogoView.h"
#include "updater/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class GlimraEditor : public juce::AudioProcessorEditor,
                     private juce::Timer,
                     private juce::AudioProcessorParameter::Listener
{
public:
    using SaveSize = windowsize::SaveSize;

    // The canvas every widget sits on; the editor scales it with one transform.
    class Content : public juce::Component
    {
    public:
        explicit Content (GlimraEditor& owner);
        ~Content() override;

        void paint (juce::Graphics&) override;
        // The header title texts and the wordmark's box.
        glimra::Layout layout() const;

        motion::LogoView logo;

    private:
        GlimraEditor& editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    struct PlacedText
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> box;
        int justification = 0;
        juce::Colour colour;
        bool flag = false;
        juce::Rectangle<float> ink;
        juce::String owner;
        juce::Rectangle<float> ownerBounds;
    };

    struct PlacedShape
    {
        juce::Rectangle<float> box;
        std::uint8_t kind = 0;
        juce::String owner;
    };

    struct ChooserRequest
    {
        juce::String title;
        int flags = 0;
        juce::String patterns;
        juce::File initialFile;
    };

    static constexpr int canvasWidth = 960;
    static constexpr int canvasHeight = 600;
    static constexpr glimrakit::Finish finish = glimrakit::Finish::PearlWindow;
    static constexpr int knobBackdropScale = 2;

    static const juce::Rectangle<int> typeBox, layersBox, soloBox;

    explicit GlimraEditor (KOLTProcessor&);
    ~GlimraEditor() override;

    // An embedded file by its name, among the editor's eleven; null and 0 for any other.
    static const char* resource (const juce::String& name, int& size);

    // Window size memory.
    void setScale (float scale);
    bool sizeFits (float scale) const;

    // Controls and header keys.
    juce::String presetName() const;
    void setParam (const char* parameterID, float plainValue);
    void chooseType (int index);
    void chooseLayers (int index);
    void toggleSolo();
    void toggleEngage();
    void headerKeyClicked (const juce::String& name);
    void stepPreset (int delta);
    void cancelLearn();
    void refreshKeys();
    bool keyPressed (const juce::KeyPress&) override;

    // Messages: recorded, and shown unless the window is driven by a check.
    // `copyable` (an address or a path) goes below the message in a field the
    // user can select and copy from.
    void showMessage (const juce::String& title, const juce::String& message, const juce::String& copyable = {});
    void showAbout();

    // Timer and motion.
    void updateTimer();
    void updateMotion (bool engaged);
    void pinMotion (float sheen, float pulse, float glimras, float logo, bool engaged);

    // Menus, preset file dialogs and MIDI-learn menus.
    void showPresetMenu (bool full, juce::Component& target);
    juce::PopupMenu buildMainMenu (bool full);
    void chooseMainItem (int id);
    juce::PopupMenu buildSettingsMenu();
    void chooseSettingsItem (int id);
    void launchLoadChooser();
    void launchChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onChosen);
    // The save dialog's choice; asks before replacing a file the dialog's own
    // overwrite warning did not name.
    void saveChosenFile (const juce::File& chosen);
    bool savePresetFile (const juce::File& file);
    bool loadPresetFile (const juce::File& file);
    juce::PopupMenu learnMenuFor (const juce::String& parameterID) const;
    void learnChosen (const juce::String& parameterID, int id);
    // While dialogs are recorded rather than shown: the open replace question's
    // "Replace" answer, for a check to give.
    std::function<void()> pendingReplace;

    // Inspection.
    void textLayout (std::vector<PlacedText>& texts, std::vector<PlacedShape>& shapes) const;
    std::vector<juce::Component*> controls() const;
    koltkit::RoomKnob* knobFor (const juce::String& parameterID) const;
    glimra::DarkKey* keyNamed (const juce::String& name) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    KOLTProcessor& processor;
    glimra::Fonts fonts;
    glimrakit::KitFonts kitFonts;
    std::unique_ptr<glimra::LookAndFeel> lookAndFeel;
    juce::Image wordmark;
    SceneArt art;
    Content content;
    std::unique_ptr<motion::LightLeaf> sheenLeaf, pulseLeaf, glimrasLeaf;
    std::unique_ptr<koltkit::RoomKnob> thumpKnob, snapKnob, punchKnob, tuneKnob, mixKnob;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> attachments;
    std::unique_ptr<koltkit::ChoiceKeys> typeKeys, layersKeys;
    std::unique_ptr<koltkit::FootKey> soloKey;
    GainMeters gainMeters;
    glimra::DarkKey menuKey, saveKey, previousKey, nextKey, aKey, bKey, copyKey, undoKey, redoKey, settingsKey, helpKey;
    glimra::PresetField presetField;
    glimra::LedMeter inMeter, outMeter;
    glimra::EngageKey engageKey;
    juce::TooltipWindow tooltips;
    juce::AudioProcessorParameter* bypass = nullptr;
    std::atomic<bool> knobsDirty { true };
    juce::String learnTarget;
    float outPeakFollower = 0.0f;
    float thumpFast = -100.0f, snapFast = -100.0f, thumpHeld = -100.0f, snapHeld = -100.0f, thumpSlow = -100.0f, snapSlow = -100.0f;
    double lastTickMs = 0.0, quietSeconds = 0.0, pendingMeterSeconds = 0.0;
    bool idle = false, motionPinned = false;
    int tickCount = 0;
    double fixedClockMs = -1.0;
    SaveSize saveSize;
    bool sizeRestored = false;
    brennotices::Overlay notices;
    brennmark::update::UpdateChecker updater;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<juce::File> menuPresetFiles;
    bool interactive = true;
    ChooserRequest lastChooser;
    int chooserCount = 0;
    juce::String lastMessage;

    // The alert windows this editor opened and that are still open: they use its
    // look-and-feel, so they go before it does.
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> alerts;
    // Open the manual page from the Help key and the preset folder from the main
    // menu; false when nothing could show them (a check can watch instead).
    std::function<bool (const juce::URL&)> openPage = systemopen::openPage;
    std::function<bool (const juce::File&)> openFolder = systemopen::openFolder;

    // The width restored at opening, and whether the window has had another since.
    int openedWidth = 0;
    bool resizedByUser = false;

    void timerCallback() override;
    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    std::vector<glimra::DarkKey*> headerKeys() const;
    std::vector<koltkit::RoomKnob*> knobs() const;
    void makeKnob (std::unique_ptr<koltkit::RoomKnob>& slot, const char* parameterID, glimrakit::KnobSize size, const juce::String& label, float diameter, juce::Point<int> centre, const juce::String& tooltip);
    std::unique_ptr<koltkit::ChoiceKeys> makeChoiceKeys (const juce::String& title, const juce::StringArray& options, const juce::StringArray& tips, const juce::String& tooltip, juce::Rectangle<int> bounds, const char* parameterID);
    // Moves a light layer or the logo to the step for `level` (0..1), with hysteresis.
    static void stepLeaf (motion::LightLeaf& leaf, float level);
    void stepLogo (float level);
    // The Menu key's full menu.
    void showPresetMenu();
    void showSettingsMenu();
    void showLearnMenu (const juce::String& parameterID);
    void launchSaveChooser();
    void learnStateChanged();
    void repaintKnobs();
    void updateLearnMarks();
    void openAlert (std::unique_ptr<juce::AlertWindow> alert);
    // As a menu, dialog or message of the window closes: gives the keyboard back
    // to the window when it was in the window or in `closing` (what is closing,
    // while it still exists); never takes it from another program's window.
    void returnKeyboard (const juce::Component* closing = nullptr);
    bool keyboardIsHere (const juce::Component* closing) const;
    void takeKeyboard();
    bool engaged() const;
    juce::PopupMenu::Options menuOptions (juce::Component& target);
    // Closes what still uses the look-and-feel: open menus and own alerts.
    void closeWindowsUsingLookAndFeel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlimraEditor)
};
