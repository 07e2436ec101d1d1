#pragma once

#include "updater/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennmark::update
{
// The card that covers the host while the checker has something to say: it
// dims the host, takes every click and key, and shows the checker's state in a
// rounded panel. Built once by the checker and then only hidden and shown.
class UpdateChecker::Overlay : public juce::Component
{
public:
    // A progress bar drawn by the look-and-feel; below 0 it shows the busy
    // animation, which its timer keeps moving.
    struct Bar : public juce::Component, private juce::Timer
    {
        Bar();
        ~Bar() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        double progress = 0.0;
        double boundValue = 0.0;
        juce::ProgressBar look { boundValue };

    private:
        void timerCallback() override;
    };

    explicit Overlay (UpdateChecker& owner);
    ~Overlay() override;

    // Fills the card from the checker's state.
    void configure();
    void refreshProgress();

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    UpdateChecker& owner;
    juce::Label titleLabel;
    juce::Label messageLabel;
    juce::Label progressLabel;
    juce::TextEditor notesView;
    // The page address to copy when no browser could open it: selectable text.
    juce::TextEditor addressView;
    Bar bar;
    juce::TextButton primaryButton;
    juce::TextButton secondaryButton;
    juce::Rectangle<int> cardArea;

    // Panel and layout measures.
    static constexpr int kMaxOuterWidth = 492;
    static constexpr int kMargin = 16;  // around the panel
    static constexpr int kPadding = 22;  // inside the panel
    static constexpr int kButtonHeight = 34;
    static constexpr int kNotesMax = 150;
    static constexpr int kNotesMin = 48;
    static constexpr int kAddressHeight = 28;
    static constexpr float kNotesFontHeight = 14.0f;
    static constexpr float kCorner = 10.0f;
    static constexpr float kDim = 0.55f;

private:
    int textHeight (const juce::Label& label, int width) const;
    juce::Font lookAndFeelFont (const juce::Font& font) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};
}  // namespace brennmark::update
