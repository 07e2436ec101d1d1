// The licence notices overlay: its table, geometry, opening and closing.

#include "editor/NoticesOverlay.h"
#include "editor/Pump.h"
#include "kit/GuiFixture.h"
#include "kit/LookAndFeel.h"

#include <BrenNoticesData.h>

namespace
{
using brennotices::Overlay;

// The overlay is a child filling a plain component that stands in for the editor window, and
// handlers are called directly instead of through real input. The window is declared first, so it
// is destroyed last and the overlay can still detach from it.
class NoticesOverlayTest : public testkit::GuiFixture
{
protected:
    juce::Component window;
    Overlay overlay;

    void SetUp() override
    {
        GuiFixture::SetUp();
        window.setBounds (0, 0, 960, 600);
        // addChildComponent leaves the child hidden, unlike addAndMakeVisible, so the overlay
        // becomes visible only through open.
        window.addChildComponent (overlay);
        overlay.setBounds (window.getLocalBounds());
    }

    // Lets the message loop run, so that work the overlay has put off, such as freeing its
    // contents, gets done.
    static void pump() { testkit::pump (30); }

    // Makes a single left click without a drag, at p in the component's own coordinates. It is
    // handed straight to mouseDown, so no hit test takes place.
    static juce::MouseEvent clickAt (juce::Component& c, juce::Point<float> p)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, p, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
    }
};

TEST_F (NoticesOverlayTest, TheTableHoldsOneFileByItsIdentifier)
{
    ASSERT_EQ (BrenNoticesData::namedResourceListSize, 1);
    EXPECT_STREQ (BrenNoticesData::namedResourceList[0], "THIRDPARTYNOTICES_txt");
    EXPECT_STREQ (BrenNoticesData::originalFilenames[0], "THIRD-PARTY-NOTICES.txt");
    EXPECT_STREQ (BrenNoticesData::getNamedResourceOriginalFilename ("THIRDPARTYNOTICES_txt"), "THIRD-PARTY-NOTICES.txt");
    EXPECT_EQ (BrenNoticesData::getNamedResourceOriginalFilename ("THIRD-PARTY-NOTICES.txt"), nullptr);

    // The null needs its cast because the elements of a braced list must agree on one type. The
    // last two entries show that neither the file name nor another letter case works as an
    // identifier.
    for (const char* id : { (const char*) nullptr, "", "THIRD-PARTY-NOTICES.txt", "thirdpartynotices_txt" })
    {
        // Starts at 7 so that a failed lookup must really write 0 and not just leave the size
        // alone.
        int size = 7;
        EXPECT_EQ (BrenNoticesData::getNamedResource (id, size), nullptr) << (id ? id : "null");
        EXPECT_EQ (size, 0);
    }
    int size = 0;
    EXPECT_NE (BrenNoticesData::getNamedResource ("THIRDPARTYNOTICES_txt", size), nullptr);
    EXPECT_GT (size, 0);
}

TEST_F (NoticesOverlayTest, TheTextNamesEveryComponentWithItsLicence)
{
    const auto text = Overlay::noticesText();
    ASSERT_TRUE (text.isNotEmpty());
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    // Both the heading of the long licence and its closing line are looked for, so a text cut off
    // between them fails.
    for (const char* needle : { "1. JUCE", "VST 3 SDK", "libcurl", "libsodium", "FreeType", "libpng", "libjpeg-turbo", "zlib", "FLAC", "Vorbis", "Ogg", "DM Sans", "SIL OPEN FONT LICENSE", "GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007", "END OF TERMS AND CONDITIONS" })
        EXPECT_TRUE (text.contains (needle)) << needle;
}

TEST_F (NoticesOverlayTest, ThePanelIsCentredAndLimitedInWindowPixels)
{
    // The panel leaves 20 pixels on each side, within 200 by 160 and 720 by 560, and is then
    // centred. A 720 by 450 window gives 680 by 410; a 100 by 100 window gives the minimum, so x
    // is (100 - 200) / 2 = -50. The text is inset 16 at the sides and 44 at the top and is 100
    // shorter than the panel. The button ends 16 from the right and 18 from the bottom.
    const struct
    {
        juce::Rectangle<int> window, panel, text, button;
    } cases[] = {
        { { 0, 0, 960, 600 }, { 120, 20, 720, 560 }, { 136, 64, 688, 460 }, { 728, 534, 96, 28 } },
        { { 0, 0, 720, 450 }, { 20, 20, 680, 410 }, { 36, 64, 648, 310 }, { 588, 384, 96, 28 } },
        { { 0, 0, 1920, 1200 }, { 600, 320, 720, 560 }, { 616, 364, 688, 460 }, { 1208, 834, 96, 28 } },
        { { 0, 0, 100, 100 }, { -50, -30, 200, 160 }, { -34, 14, 168, 60 }, { 38, 84, 96, 28 } },
    };
    for (const auto& c : cases)
    {
        window.setBounds (c.window);
        overlay.setBounds (window.getLocalBounds());
        overlay.open();
        EXPECT_EQ (overlay.panelBounds(), c.panel) << c.window.toString();
        EXPECT_EQ (overlay.getTextView()->getBounds(), c.text) << c.window.toString();
        EXPECT_EQ (overlay.getCloseButton()->getBounds(), c.button) << c.window.toString();
    }
    window.setBounds (0, 0, 960, 600);
    overlay.setBounds (window.getLocalBounds());
    // The title shares the text's left edge and width, 136 and 688. It ends at 20 + 40 = 60, four
    // pixels above the text at 64.
    EXPECT_EQ (overlay.titleBounds(), juce::Rectangle<int> (136, 20, 688, 40));
}

TEST_F (NoticesOverlayTest, NothingIsBuiltBeforeTheFirstOpening)
{
    // A layout can arrive before the first opening, when there is no text view or button yet to
    // place.
    overlay.resized();
    EXPECT_EQ (overlay.getTextView(), nullptr);
    EXPECT_EQ (overlay.getCloseButton(), nullptr);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (NoticesOverlayTest, OpeningShowsTheNoticesReadOnlyFromTheTop)
{
    overlay.open();
    EXPECT_TRUE (overlay.isVisible());
    auto* view = overlay.getTextView();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getText(), Overlay::noticesText());
    EXPECT_EQ (view->getCaretPosition(), 0);
    EXPECT_TRUE (view->isReadOnly());
    EXPECT_TRUE (view->isMultiLine());
    EXPECT_FALSE (view->getReturnKeyStartsNewLine());
    EXPECT_LE (view->getTextWidth(), view->getWidth()) << "long licence paragraphs wrap instead of scrolling sideways";
    EXPECT_EQ (overlay.getCloseButton()->getButtonText(), "Close");

    // The key goes straight to the view, so it is the read-only state that has to reject it, not a
    // lack of keyboard focus.
    view->keyPressed (juce::KeyPress ('x', {}, 'x'));
    EXPECT_EQ (view->getText(), Overlay::noticesText()) << "typing must change nothing";
}

TEST_F (NoticesOverlayTest, PlainEscapeClosesAndEscapeWithShiftDoesNot)
{
    overlay.open();
    // False means the key was not used and may travel on to the parent component; plain Escape
    // returns true and stops here.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (NoticesOverlayTest, AClickOutsideThePanelClosesItAClickOnItDoesNot)
{
    overlay.open();
    // With the window at 960 by 600 the panel covers x from 120 up to but not including 840, and y
    // from 20 up to 580. So 839 and 579 are still inside, while 840 and 119 are outside.
    const struct
    {
        juce::Point<float> at;
        bool closes;
    } cases[] = {
        { { 200.0f, 30.0f }, false },  // the title area
        { { 120.0f, 20.0f }, false },  // the panel's top left pixel
        { { 839.0f, 579.0f }, false },  // its bottom right pixel
        { { 840.0f, 300.0f }, true },  // just right of it
        { { 119.0f, 300.0f }, true },
        { { 480.0f, 10.0f }, true },
    };
    for (const auto& c : cases)
    {
        // A click in an earlier case may have closed the overlay, so it is opened again before
        // each one.
        overlay.open();
        overlay.mouseDown (clickAt (overlay, c.at));
        EXPECT_EQ (! overlay.isVisible(), c.closes) << c.at.toString();
    }
}

TEST_F (NoticesOverlayTest, TheCloseButtonClosesAndTheContentsGoLater)
{
    overlay.open();
    // Runs the button's callback as a click would. The button must outlive its own callback, so
    // closing hides the overlay at once and leaves the freeing to the message loop.
    overlay.getCloseButton()->onClick();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_NE (overlay.getCloseButton(), nullptr) << "freed inside its own click";
    pump();
    EXPECT_EQ (overlay.getTextView(), nullptr);
    EXPECT_EQ (overlay.getCloseButton(), nullptr);
}

TEST_F (NoticesOverlayTest, ReopeningBeforeTheFreeingKeepsTheScrollPosition)
{
    overlay.open();
    auto* view = overlay.getTextView();
    // The caret position stands for the reader's place in the text; a newly built view would have
    // it at 0.
    view->setCaretPosition (5000);
    overlay.dismiss();
    // Opening again must cancel the freeing that dismiss queued. Otherwise the pump that follows
    // would remove the view from under the open overlay.
    overlay.open();
    pump();
    EXPECT_EQ (overlay.getTextView(), view);
    EXPECT_EQ (view->getCaretPosition(), 5000);
    EXPECT_TRUE (overlay.isVisible());

    overlay.dismiss();
    pump();
    overlay.open();
    ASSERT_NE (overlay.getTextView(), nullptr);
    EXPECT_EQ (overlay.getTextView()->getCaretPosition(), 0) << "a fresh view starts at the first line";
}

TEST_F (NoticesOverlayTest, DestroyingTheOverlayWithAFreeingPendingIsHarmless)
{
    auto other = std::make_unique<Overlay>();
    window.addChildComponent (*other);
    other->setBounds (window.getLocalBounds());
    other->open();
    other->dismiss();
    other.reset();
    // Runs whatever dismiss left queued after its overlay is gone. There is nothing to compare:
    // the test fails by crashing if that work still touches the overlay.
    pump();
}

TEST_F (NoticesOverlayTest, TheMenuItemOpensTheOverlayWhileItExists)
{
    juce::PopupMenu menu;
    brennotices::addMenuItem (menu, overlay);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    const auto& item = it.getItem();
    EXPECT_EQ (item.text, juce::String::fromUTF8 ("Third-party notices\xe2\x80\xa6"));
    EXPECT_TRUE (item.isEnabled);
    EXPECT_FALSE (item.isTicked);
    // An item with ID 0 can never be chosen from a shown menu.
    EXPECT_EQ (item.itemID, brennotices::menuItemID);
    EXPECT_NE (item.itemID, 0);
    EXPECT_FALSE (it.next());
    ASSERT_TRUE (item.action != nullptr);
    item.action();
    EXPECT_TRUE (overlay.isVisible());

    juce::PopupMenu orphan;
    {
        Overlay gone;
        // The menu outlives this overlay and keeps the item's action, so the action has to notice
        // for itself that its target no longer exists.
        brennotices::addMenuItem (orphan, gone);
    }
    juce::PopupMenu::MenuItemIterator it2 (orphan);
    ASSERT_TRUE (it2.next());
    it2.getItem().action();  // the overlay is gone: nothing happens
}

TEST_F (NoticesOverlayTest, PictureOfTheOpenPanel)
{
    glimra::LookAndFeel look (fonts);
    window.setLookAndFeel (&look);
    // The editor's palette colours.
    overlay.panelColour = juce::Colour (0xff121214);
    overlay.textColour = juce::Colour (0xfff4f4f4);
    overlay.buttonColour = juce::Colour (0xfff4f4f4);
    overlay.fieldColour = juce::Colour (0xff1b1b1d);
    overlay.open();
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = render (window, scale);
        const auto file = juce::File (CORVELLE_BINARY_DIR).getChildFile ("pictures/notices@" + juce::String ((int) scale) + "x.png");
        file.getParentDirectory().createDirectory();
        // A FileOutputStream appends to an existing file, so a picture from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

        // The rectangle is given in window pixels and scaled with the picture, so the same spot
        // over the title is searched at both scales.
        EXPECT_GT (countPixels (image, (juce::Rectangle<int> (130, 26, 150, 28).toFloat() * scale).toNearestInt(), juce::Colour (0xfff4f4f4), 40), 0)
            << "the title is drawn";
        // x = 60 is left of the panel's edge at 120, so this pixel shows the dimmed surroundings
        // and not the panel.
        EXPECT_TRUE (near (image.getPixelAt ((int) (60 * scale), (int) (300 * scale)), juce::Colours::black, 4)) << "dimmed outside";
    }
    // The look is a local object and is destroyed before the window, which belongs to the fixture,
    // so the window must let go of it first.
    window.setLookAndFeel (nullptr);
}
}  // namespace
