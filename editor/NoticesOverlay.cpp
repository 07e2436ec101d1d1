/*
 * Shows the embedded third-party notices in a panel laid over the window, and supplies the menu
 * item that opens it. The text view and the Close button exist only while needed: open() builds
 * them if they are missing, and dismiss() hides the overlay and frees them a moment later from the
 * message loop. Close, Escape and a click outside the panel all end in dismiss(). Painting, layout
 * and the click test share panelBounds(), so they agree on where the panel is.
 */
#include "editor/NoticesOverlay.h"

#include <BrenNoticesData.h>

namespace brennotices
{
namespace
{
// Has to equal the original name of the first embedded resource, or noticesText() returns an empty
// string.
const char* const noticesFileName = "THIRD-PARTY-NOTICES.txt";
}

Overlay::Overlay() = default;

Overlay::~Overlay()
{
    closeButton.reset();
    textView.reset();
}

juce::String Overlay::noticesText()
{
    if (BrenNoticesData::namedResourceListSize < 1 || juce::String (BrenNoticesData::originalFilenames[0]) != noticesFileName)
        return {};

    int size = 0;
    const auto* data = BrenNoticesData::getNamedResource (BrenNoticesData::namedResourceList[0], size);
    if (data == nullptr || size <= 0)
        return {};

    // The length is passed along, so the data needs no terminating zero.
    return juce::String::fromUTF8 (data, size);
}

// Centres a panel with a 20 pixel margin on each side, at most 720 by 560. A view 500 wide gives x
// = 20 and width 460; one 1000 wide gives x = 140 and width 720. Below the lower limits the panel
// stops shrinking at 200 by 160 and reaches past the view's edges.
juce::Rectangle<int> Overlay::panelFor (juce::Rectangle<int> b)
{
    const int pw = juce::jlimit (240, 760, b.getWidth());
    const int ph = juce::jlimit (200, 600, b.getHeight());
    return { b.getX() + (b.getWidth() - pw + 40) / 2, b.getY() + (b.getHeight() - ph + 40) / 2, pw - 40, ph - 40 };
}

juce::Rectangle<int> Overlay::panelBounds() const { return panelFor (getLocalBounds()); }

juce::Rectangle<int> Overlay::titleBounds() const
{
    const auto p = panelBounds();
    return { p.getX() + 16, p.getY(), juce::jmax (0, p.getWidth() - 32), juce::jmin (40, p.getHeight()) };
}

void Overlay::build()
{
    textView = std::make_unique<juce::TextEditor>();
    // Multi-line and wrapped at the view's width (legal texts have long
    // paragraphs); Return inserts nothing.
    textView->setMultiLine (true, true);
    textView->setReturnKeyStartsNewLine (false);
    textView->setReadOnly (true);
    textView->setCaretVisible (false);
    textView->setScrollbarsShown (true);
    textView->setColour (juce::TextEditor::backgroundColourId, fieldColour);
    textView->setColour (juce::TextEditor::textColourId, textColour);
    textView->setColour (juce::TextEditor::outlineColourId, textColour.withAlpha (0.2f));
    textView->setColour (juce::TextEditor::focusedOutlineColourId, textColour.withAlpha (0.2f));
    textView->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    textView->setText (noticesText(), juce::dontSendNotification);
    // Makes the view start at the first line of the text.
    textView->moveCaretToTop (false);
    addAndMakeVisible (*textView);

    closeButton = std::make_unique<juce::TextButton> ("Close");
    closeButton->setColour (juce::TextButton::buttonColourId, buttonColour);
    closeButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    closeButton->onClick = [this]
    { dismiss(); };
    closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (*closeButton);
}

void Overlay::open()
{
    if (textView == nullptr)
        build();

    // Called directly because the children may have just been created while the overlay's own size
    // is unchanged, and so would bring no resize.
    resized();
    setVisible (true);
    toFront (true);
    // Comes after setVisible because a hidden component cannot take the focus, and keyPressed
    // needs it to receive Escape.
    grabKeyboardFocus();
}

void Overlay::dismiss()
{
    setVisible (false);

    // Never freed here: this runs inside the Close button's own click.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Overlay> (this)]
                                     {
        // The overlay may have been deleted, or opened again, before this runs; in the second case
        // its children are in use and must stay.
        if (safe == nullptr || safe->isVisible())
            return;
        safe->textView.reset();
        safe->closeButton.reset(); });
}

void Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.55f));
    g.setColour (panelColour);
    g.fillRoundedRectangle (panelBounds().toFloat(), 8.0f);
    g.setColour (textColour);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText ("Third-party notices", titleBounds(), juce::Justification::centredLeft, true);
}

void Overlay::resized()
{
    // A resize can arrive while the overlay is closed and has no children; open() does the layout
    // later.
    if (textView == nullptr || closeButton == nullptr)
        return;

    const auto p = panelBounds();
    // The button sits 16 pixels in from the panel's right edge. The text starts 44 down, below the
    // title, and ends 56 above the bottom, which leaves 10 pixels over the button.
    closeButton->setBounds (p.getRight() - 112, p.getBottom() - 46, 96, 28);
    textView->setBounds (p.getX() + 16, p.getY() + 44, p.getWidth() - 32, p.getHeight() - 100);
}

void Overlay::mouseDown (const juce::MouseEvent& e)
{
    const auto p = panelBounds();
    // Converted to the overlay's coordinates, since the event may have come from another
    // component.
    const auto pos = e.getEventRelativeTo (this).getPosition();
    const bool inside = p.getX() <= pos.x && pos.x < p.getRight() && p.getY() <= pos.y && pos.y < p.getBottom();
    if (! inside)
        dismiss();
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        dismiss();
        // Reports the key as used, so Escape does not travel on to the window behind.
        return true;
    }
    return false;
}

void addMenuItem (juce::PopupMenu& menu, Overlay& overlay, int itemID)
{
    juce::PopupMenu::Item item (juce::String::fromUTF8 ("Third-party notices\xe2\x80\xa6"));
    item.itemID = itemID;
    // The item carries its own action, so the menu's owner does not have to handle its ID. The
    // SafePointer covers an overlay deleted while the menu is still open.
    item.action = [safe = juce::Component::SafePointer<Overlay> (&overlay)]
    {
        if (safe != nullptr)
            safe->open();
    };
    menu.addItem (std::move (item));
}
}  // namespace brennotices
