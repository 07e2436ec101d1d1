#pragma once

// The licence notices over the whole window: a dimmed backdrop, a panel with a
// title, the notices text in a read-only view and a Close button. It works in
// window pixels, so the panel keeps its size whatever the window scale.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brennotices
{
class Overlay : public juce::Component
{
public:
    Overlay();
    ~Overlay() override;

    // Builds the contents when needed, shows the overlay and takes the focus.
    void open();
    // Hides the overlay; its contents are freed a little later.
    void dismiss();

    // The panel within the overlay's bounds.
    juce::Rectangle<int> panelBounds() const;
    static juce::Rectangle<int> panelFor (juce::Rectangle<int> bounds);
    juce::Rectangle<int> titleBounds() const;

    juce::TextEditor* getTextView() const { return textView.get(); }
    juce::TextButton* getCloseButton() const { return closeButton.get(); }

    // The notices as embedded; empty when the table does not hold them.
    static juce::String noticesText();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    std::unique_ptr<juce::TextEditor> textView;
    std::unique_ptr<juce::TextButton> closeButton;
    juce::Colour panelColour { 0xff1c1e22 };
    juce::Colour textColour { 0xffe8e8e8 };
    juce::Colour buttonColour { 0xff3a78f2 };
    juce::Colour fieldColour { 0xff121417 };

private:
    void build();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};

// The notices item's result code. It must not be 0: the framework never
// triggers an item whose ID is 0, so its action would never run.
inline constexpr int menuItemID = 3;

// Adds "Third-party notices…" to a menu; choosing it opens the overlay if it
// still exists.
void addMenuItem (juce::PopupMenu& menu, Overlay& overlay, int itemID = menuItemID);
}  // namespace brennotices
