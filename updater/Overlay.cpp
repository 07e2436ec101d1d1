/*
 * Dims the area it covers and shows a card on it whose texts, notes, progress bar and buttons
 * follow the owner's state. configure reads that state, fills and shows or hides the child
 * components, then has refreshProgress and resized bring the bar and the layout into line. No copy
 * of the state is kept, so configure must run again after a change of state, while a new byte
 * count needs only refreshProgress. resized also works out cardArea, which paint draws. Clicks and
 * the Escape key go back to the owner, which decides what they mean.
 */
#include "updater/Overlay.h"

namespace brennmark::update
{
namespace
{
using juce::jmax;
using juce::jmin;

const juce::String kEllipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

// configure fills this by position, so the order of the members matters. Whatever is left out
// stays empty or false, and its component is then hidden.
struct Texts
{
    juce::String title, message, primary, secondary;
    bool notes = false;
    bool progress = false;
    juce::String address = {};
};
}  // namespace

//==============================================================================
UpdateChecker::Overlay::Bar::Bar()
{
    // look is never shown. It is there because drawProgressBar needs a ProgressBar to work with,
    // while this component does the painting and chooses the text.
    look.setPercentageDisplay (false);
    addChildComponent (look);
}

UpdateChecker::Overlay::Bar::~Bar() = default;

void UpdateChecker::Overlay::Bar::paint (juce::Graphics& g)
{
    // A negative progress means the amount is unknown, and the look-and-feel can animate that only
    // if it is redrawn regularly. Starting the timer from paint covers each way of getting there:
    // a changed value or the bar being shown again.
    if (progress < 0.0 && isShowing() && ! isTimerRunning())
        startTimerHz (30);

    // A progress of 0.42 gives "42%"; a negative one gives no text.
    const auto text = progress >= 0.0 ? juce::String (juce::roundToInt (progress * 100.0)) + "%" : juce::String();
    getLookAndFeel().drawProgressBar (g, look, getWidth(), getHeight(), progress, text);
}

void UpdateChecker::Overlay::Bar::resized()
{
    // Kept at the same size so that a look-and-feel reading the bounds of look gets those of the
    // visible bar.
    look.setBounds (getLocalBounds());
}

void UpdateChecker::Overlay::Bar::timerCallback()
{
    // The repaint below still runs once after the stop, so the bar does not stay on its last
    // animated frame.
    if (progress >= 0.0 || ! isShowing())
        stopTimer();

    repaint();
}

//==============================================================================
UpdateChecker::Overlay::Overlay (UpdateChecker& o) : owner (o)
{
    setWantsKeyboardFocus (true);
    // The overlay takes clicks beside the card too, so they do not reach the components beneath
    // it.
    setInterceptsMouseClicks (true, true);

    // No inner border: the label draws at exactly the width its height is
    // measured at.
    for (auto* label : { &titleLabel, &messageLabel, &progressLabel })
        label->setBorderSize ({});

    titleLabel.setFont (juce::Font (19.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::topLeft);
    messageLabel.setFont (juce::Font (14.5f, juce::Font::plain));
    messageLabel.setJustificationType (juce::Justification::topLeft);
    progressLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    progressLabel.setJustificationType (juce::Justification::centredLeft);

    notesView.setMultiLine (true, true);
    notesView.setReadOnly (true);
    notesView.setScrollbarsShown (true);
    notesView.setCaretVisible (false);
    notesView.setFont (juce::Font (kNotesFontHeight));

    addressView.setReadOnly (true);
    addressView.setCaretVisible (false);
    // configure relies on this: giving the field the keyboard is enough to select the address for
    // copying.
    addressView.setSelectAllWhenFocused (true);
    addressView.setComponentID ("address");

    primaryButton.setComponentID ("primary");
    secondaryButton.setComponentID ("secondary");

    for (auto* button : { &primaryButton, &secondaryButton })
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setWantsKeyboardFocus (true);
    }

    primaryButton.onClick = [this]
    { owner.primaryClicked(); };
    // Cancel, Later and Close are all this one button, so the owner has to tell them apart by its
    // state.
    secondaryButton.onClick = [this]
    { owner.dismiss(); };

    // Added hidden; configure decides which of them are shown.
    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &messageLabel, &notesView, &addressView, &bar, &progressLabel, &primaryButton, &secondaryButton })
        addChildComponent (child);
}

UpdateChecker::Overlay::~Overlay() = default;

// Choose the texts first, since visibility follows from them, and lay out last, since resized
// measures the visible components only.
void UpdateChecker::Overlay::configure()
{
    const auto& r = owner.release;
    const auto n = r.name.isNotEmpty() ? r.name : juce::String ("this plug-in");
    const auto v = r.version.toString();
    const auto& c = owner.currentVersionText;

    Texts t;

    switch (owner.state)
    {
        case checking:
            t = { "Checking for updates" + kEllipsis, "Asking the Brennmark update server for the latest version.", {}, "Cancel" };
            break;
        case upToDate:
            t = { "You're up to date (" + c + ")", "There is no newer version of " + n + ".", "OK", {} };
            break;
        case updateAvailable:
            t = { "Version " + v + " is available", "You have " + c + ". What's new:", "Download and install", "Later", true };
            break;
        case downloading:
            t = { "Downloading " + n + " " + v + kEllipsis, "You can keep working while it downloads.", {}, "Cancel", false, true };
            break;
        // No button is offered in this state, and keyPressed ignores Escape in it as well.
        case verifying:
            t = { "Checking the download" + kEllipsis, "Making sure it is exactly the signed release.", {}, {}, false, true };
            break;
        case readyToInstall:
            t = { "Close your DAW to finish",
                  "The installer opens next. Save your session and quit your DAW (and any other app using " + n
                      + ") before you click Install -- a plug-in that is in use cannot be replaced.",
                  "Open the installer",
                  "Later" };
            break;
        case installerOpen:
            t = { "The installer is open",
                  "Save your work, close your DAW, then follow the installer's steps. " + n + " " + v
                      + " is ready the next time you open your DAW.",
                  "OK",
                  {} };
            break;
        case failed:
            // With the page that did not open shown to copy, offering to open
            // it again would only fail again.
            if (owner.unopenedPage.isNotEmpty())
                t = { owner.failTitle, owner.failBody, {}, "Close", false, false, owner.unopenedPage };
            else
                t = { owner.failTitle, owner.failBody, "Open download page", "Close" };
            break;
        // Any other state leaves all texts empty, so every component is hidden.
        default:
            break;
    }

    titleLabel.setText (t.title, juce::dontSendNotification);
    messageLabel.setText (t.message, juce::dontSendNotification);
    // A text editor applies a new font only to text set afterwards, so the font must come before
    // the text. It is fetched on each call because the look-and-feel may have changed.
    notesView.setFont (lookAndFeelFont (juce::Font (kNotesFontHeight)));
    notesView.setText (r.notes.isNotEmpty() ? r.notes : juce::String ("(No release notes.)"), false);
    addressView.setFont (lookAndFeelFont (juce::Font (kNotesFontHeight)));
    addressView.setText (t.address, false);
    primaryButton.setButtonText (t.primary);
    secondaryButton.setButtonText (t.secondary);

    titleLabel.setVisible (t.title.isNotEmpty());
    messageLabel.setVisible (t.message.isNotEmpty());
    primaryButton.setVisible (t.primary.isNotEmpty());
    secondaryButton.setVisible (t.secondary.isNotEmpty());
    notesView.setVisible (t.notes);
    addressView.setVisible (t.address.isNotEmpty());
    bar.setVisible (t.progress);
    progressLabel.setVisible (t.progress);

    refreshProgress();
    // Called directly because the overlay's own size has usually not changed, and without a new
    // size nothing else would lay out the new contents.
    resized();
    repaint();

    // Only while the keyboard is in this window: a check or a download that ends
    // while the user works in another window must not take its keyboard.
    if (auto* peer = getPeer(); isShowing() && peer != nullptr && peer->isFocused())
    {
        // Focus goes to the primary button when there is one, so that the keyboard can press it.
        // With neither button nor address to take it, the overlay holds the focus itself and still
        // receives Escape.
        if (primaryButton.isVisible())
            primaryButton.grabKeyboardFocus();
        else if (addressView.isVisible())
            addressView.grabKeyboardFocus();  // selected whole, ready to copy
        else
            grabKeyboardFocus();
    }
}

void UpdateChecker::Overlay::refreshProgress()
{
    juce::String text;

    if (owner.state == verifying)
    {
        // Negative makes the bar run without a percentage, as checking reports no amount.
        bar.progress = -1.0;
        text = "Checking size and checksum" + kEllipsis;
    }
    else
    {
        bar.progress = owner.progress;
        // Megabytes are counted in millions of bytes: 12345678 bytes are shown as "12.3".
        text = juce::String ((double) owner.bytesDone / 1000000.0, 1) + " of "
               + juce::String ((double) owner.installer.size / 1000000.0, 1) + " MB";
    }

    progressLabel.setText (text, juce::dontSendNotification);
    bar.repaint();
}

juce::Font UpdateChecker::Overlay::lookAndFeelFont (const juce::Font& font) const
{
    // A text editor takes no font from the look-and-feel: it gets the one the
    // look-and-feel would draw a label of this font in, as the labels here are.
    juce::Label probe;
    probe.setFont (font);
    return getLookAndFeel().getLabelFont (probe);
}

// A hidden label gives 0, and resized uses that to leave out its gap as well.
int UpdateChecker::Overlay::textHeight (const juce::Label& label, int width) const
{
    if (! label.isVisible())
        return 0;

    // Measured in the font the look-and-feel draws the label with.
    juce::AttributedString text;
    text.append (label.getText(), getLookAndFeel().getLabelFont (const_cast<juce::Label&> (label)));
    juce::TextLayout layout;
    layout.createLayout (text, (float) width);
    // Rounded up with 4 pixels to spare so the last line is not cut off: a layout 33.2 high gives
    // 38.
    return (int) std::ceil (layout.getHeight()) + 4;
}

void UpdateChecker::Overlay::resized()
{
    const int w = getWidth(), h = getHeight();
    const int outer = jmin (w, kMaxOuterWidth);
    // The card is pw wide and its text tw. Both can fall below zero in a very narrow window, which
    // is why widths are held at 0 or more further down.
    const int pw = outer - 2 * kMargin;
    const int tw = outer - 2 * kMargin - 2 * kPadding;

    const int titleH = textHeight (titleLabel, tw);
    const int messageH = textHeight (messageLabel, tw);
    const bool buttons = primaryButton.isVisible() || secondaryButton.isVisible();

    // The height of everything but the notes. The figures must match the steps below; the bar's
    // 56, for instance, is 14 + 18 + 6 + 18. A changed gap or height has to be changed in both
    // places.
    const int need = titleH + (messageH > 0 ? messageH + 8 : 0) + (buttons ? kButtonHeight + 20 : 0) + (bar.isVisible() ? 56 : 0)
                     + (addressView.isVisible() ? kAddressHeight + 10 : 0) + 2 * kPadding;
    const int maxH = h - 2 * kMargin;

    int notesH = 0;

    if (notesView.isVisible())
    {
        const int room = maxH - need;
        // The notes get the room left over, up to kNotesMax with their gap of 10 included. When
        // there is too little they still ask for kNotesMin; the card is then held to maxH and the
        // shortage falls on the parts placed last.
        notesH = room >= kNotesMin + 10 ? jmin (room, kNotesMax) - 10 : kNotesMin;
    }

    const int ph = jmin (need + (notesH > 0 ? notesH + 10 : 0), maxH);
    cardArea = { w / 2 - pw / 2, h / 2 - ph / 2, pw, ph };

    const int x = cardArea.getX() + kPadding;
    const int width = jmax (tw, 0);
    int y = cardArea.getY() + kPadding;
    int room = jmax (ph - 2 * kPadding, 0);

    // Hands out height from what is left and never more. With 30 left, a request for 50 gets 30
    // and the next one 0, so parts shrink to nothing instead of running past the card's padding.
    const auto cut = [&room] (int amount)
    {
        const int taken = jmin (amount, room);
        room -= taken;
        return taken;
    };
    const auto place = [&] (juce::Component& c, int height)
    {
        const int taken = cut (height);
        c.setBounds (x, y, width, taken);
        y += taken;
    };

    place (titleLabel, titleH);

    if (messageH > 0)
    {
        y += cut (8);
        place (messageLabel, messageH);
    }

    if (notesH > 0)
    {
        y += cut (10);
        place (notesView, notesH);
    }

    if (addressView.isVisible())
    {
        y += cut (10);
        place (addressView, kAddressHeight);
    }

    if (bar.isVisible())
    {
        y += cut (14);
        place (bar, 18);
        y += cut (6);
        place (progressLabel, 18);
    }

    if (buttons)
    {
        // The buttons are set from the card's bottom edge upwards and take no part in the y and
        // room count above.
        const int rowH = jmin (jmax (ph - 2 * kPadding, 0), kButtonHeight);
        const int rowBottom = cardArea.getBottom() - kPadding;
        const int rowX = cardArea.getX() + kPadding;
        int rw = jmax (pw - 2 * kPadding, 0);

        if (primaryButton.isVisible())
        {
            // At least 96 wide, and otherwise the best width plus 24: 60 becomes 96 and 130
            // becomes 154. Only a narrower row cuts it further. rw then holds what is left for the
            // second button, to the left of this one.
            const int bw = jmin (jmax (primaryButton.getBestWidthForHeight (kButtonHeight), 72) + 24, rw);
            primaryButton.setBounds (rowX + rw - bw, rowBottom - rowH, bw, rowH);
            rw -= bw;
        }

        if (secondaryButton.isVisible())
        {
            // The gap between the buttons, limited so that rw cannot fall below zero.
            rw -= jmin (rw, 10);
            const int bw = jmin (jmax (secondaryButton.getBestWidthForHeight (kButtonHeight), 72) + 24, rw);
            secondaryButton.setBounds (rowX + rw - bw, rowBottom - rowH, bw, rowH);
        }
    }
}

void UpdateChecker::Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (kDim));

    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.setColour (background);
    g.fillRoundedRectangle (cardArea.toFloat(), kCorner);

    g.setColour (background.contrasting (0.18f));
    // Half a pixel in puts the one-pixel line on pixel centres, where it is drawn sharp, and a
    // size smaller by one keeps it inside the card.
    g.drawRoundedRectangle ((float) cardArea.getX() + 0.5f,
                            (float) cardArea.getY() + 0.5f,
                            (float) jmax (cardArea.getWidth() - 1, 0),
                            (float) jmax (cardArea.getHeight() - 1, 0),
                            kCorner,
                            1.0f);
}

bool UpdateChecker::Overlay::keyPressed (const juce::KeyPress& key)
{
    // Every key counts as handled, so none that arrives here goes on to the components behind the
    // overlay.
    if (key != juce::KeyPress::escapeKey)
        return true;

    // Escape does what the second button does. Where that is hidden it still closes the card, as
    // in the up-to-date state, except during verifying.
    if (secondaryButton.isVisible())
        owner.dismiss();
    else if (owner.state != verifying)
        owner.dismiss();

    return true;
}
}  // namespace brennmark::update
