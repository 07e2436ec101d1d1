// The editor's look-and-feel, checked on what it draws and measures.

#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "tests/kit/GuiFixture.h"

namespace
{
using juce::Colour;

// Checks a look-and-feel object in two ways: by calling its metric and font methods directly, and
// by drawing into images or recorded glyphs and comparing them with the palette. SetUp builds a
// new object for each test, so a scale set in one test does not reach the next. Tests that draw
// whole components attach the object first and detach it at the end; the others call one drawing
// method with a fixed area. Expected colours come from the palette, so a changed palette value
// moves both sides of a comparison, while sizes and positions are written out as numbers.
class KitLookAndFeel : public testkit::GuiFixture
{
protected:
    // The base fixture is set up before the object under test is built. The fonts handed over here
    // are the same ones the tests later compare typeface pointers with.
    void SetUp() override
    {
        GuiFixture::SetUp();
        lf = std::make_unique<glimra::LookAndFeel> (fonts);
    }

    // The components in the tests are locals of the test bodies, so they are already destroyed
    // when the look-and-feel goes.
    void TearDown() override { lf.reset(); }

    const glimra::Palette& p = glimra::palette();
    std::unique_ptr<glimra::LookAndFeel> lf;

    // One popup menu item painted on the menu background.
    juce::Image menuItem (int w, int h, bool active, bool highlighted, bool ticked, bool subMenu = false, const char* text = "Kick Alone")
    {
        // The item fills the whole image, so image coordinates are also item coordinates. The
        // image starts out in the menu's background colour, which is why an item without a fill
        // reads as p.popup. The two null pointers mean no icon and no text colour of the item's
        // own, so the ink depends on the item's state alone.
        return render (
            w,
            h,
            1.0f,
            [&] (juce::Graphics& g)
            { lf->drawPopupMenuItem (g, { 0, 0, w, h }, false, active, highlighted, ticked, subMenu, text, {}, nullptr, nullptr); },
            p.popup);
    }
};

TEST_F (KitLookAndFeel, RegistersItsColours)
{
    // Highlighted menu rows and switched-on buttons swap the usual pair: the light text colour
    // becomes the background and textOnLight the ink. Changing one half of such a pair without the
    // other would leave the text hard to read.
    const struct
    {
        int id;
        Colour colour;
    } table[] = {
        { juce::PopupMenu::backgroundColourId, p.popup },
        { juce::PopupMenu::textColourId, p.text },
        { juce::PopupMenu::headerTextColourId, p.textDim },
        { juce::PopupMenu::highlightedBackgroundColourId, p.text },
        { juce::PopupMenu::highlightedTextColourId, p.textOnLight },
        { juce::AlertWindow::backgroundColourId, p.popup },
        { juce::AlertWindow::textColourId, p.text },
        { juce::AlertWindow::outlineColourId, p.popupEdge },
        { juce::TextButton::buttonColourId, p.surface },
        { juce::TextButton::buttonOnColourId, p.text },
        { juce::TextButton::textColourOffId, p.text },
        { juce::TextButton::textColourOnId, p.textOnLight },
        { juce::TextEditor::backgroundColourId, p.surface },
        { juce::TextEditor::textColourId, p.text },
        { juce::TextEditor::outlineColourId, p.popupEdge },
        { juce::TextEditor::focusedOutlineColourId, p.accent },
        { juce::TextEditor::highlightColourId, p.accent.withAlpha (0.3f) },
        { juce::CaretComponent::caretColourId, p.accent },
        { juce::ScrollBar::thumbColourId, p.textDim.withAlpha (0.5f) },
        { juce::ResizableWindow::backgroundColourId, p.popup },
        { juce::Label::textColourId, p.text },
        { juce::TooltipWindow::backgroundColourId, p.popup },
        { juce::TooltipWindow::textColourId, p.text },
        { juce::TooltipWindow::outlineColourId, p.popupEdge },
    };
    // The colours are looked up on the look-and-feel itself, so no component's own colour can hide
    // a missing entry. A failure prints the id in hexadecimal, the form JUCE's headers use.
    for (const auto& e : table)
        EXPECT_EQ (lf->findColour (e.id), e.colour) << juce::String::toHexString (e.id);
}

TEST_F (KitLookAndFeel, ButtonsKnobsAndMenusGetThePointingHand)
{
    // None of these is given the look-and-feel; they are only passed as arguments. The label is
    // the counter-example: without it, a method that returned the hand for everything would pass.
    juce::TextButton button;
    juce::ToggleButton toggle;
    juce::Slider slider;
    juce::ComboBox combo;
    juce::Label label;
    EXPECT_TRUE (lf->getMouseCursorFor (button) == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (lf->getMouseCursorFor (toggle) == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (lf->getMouseCursorFor (slider) == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (lf->getMouseCursorFor (combo) == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (lf->getMouseCursorFor (label) == juce::MouseCursor::NormalCursor);
}

//==============================================================================
TEST_F (KitLookAndFeel, PrimaryButtonsAreLightWithBlackText)
{
    // Three things make a button primary here: the exact text OK or Save, the exact component id
    // "primary", or being toggled on. The last five rows hold the limits: case counts in both text
    // and id, and a trailing space is enough to miss.
    const struct
    {
        const char* text;
        const char* id;
        bool toggled;
        bool primary;
    } cases[] = {
        { "OK", "", false, true },
        { "Save", "", false, true },
        { "Update", "primary", false, true },
        { "Compare", "", true, true },
        { "ok", "", false, false },
        { "save", "", false, false },
        { "OK ", "", false, false },
        { "Cancel", "", false, false },
        { "Update", "Primary", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " / " + c.id);
        juce::TextButton button (c.text);
        button.setComponentID (c.id);
        // The toggle state is set without notifying, as only the look of the button is wanted and
        // no click handling should run.
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setLookAndFeel (lf.get());
        button.setBounds (0, 0, 120, 32);

        // The decision is checked apart from the painting, so a failure tells whether the rule or
        // the drawing is wrong.
        EXPECT_EQ (glimra::LookAndFeel::isPrimary (button), c.primary);

        // Pixel (4, 16) is at mid-height, inside the left edge and well away from the centred
        // text, so it shows the plain body colour.
        const auto image = render (button);
        const auto body = c.primary ? p.text : p.surface;
        EXPECT_TRUE (near (image.getPixelAt (4, 16), body, 2)) << image.getPixelAt (4, 16).toDisplayString (true);
        EXPECT_LT (image.getPixelAt (0, 16).getAlpha(), 200);  // the body stops a pixel short of the edge
        const auto ink = c.primary ? p.textOnLight : p.text;
        // Glyph edges are blended with the body, so the test asks for more than 10 pixels close to
        // the ink colour in the middle of the button instead of exact pixels.
        EXPECT_GT (countPixels (image, { 20, 6, 80, 20 }, ink, 16), 10);
        // Detached before the next round destroys this button and makes a new one.
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (KitLookAndFeel, ButtonBodyFollowsMouseAndPress)
{
    // An ordinary button has its own palette colour for hovering, while a primary one darkens its
    // light body by 0.08. Both darken their normal colour by 0.15 when pressed, so the pressed
    // shade does not build on the hover shade.
    const struct
    {
        const char* text;
        juce::Button::ButtonState state;
        Colour fill;
    } cases[] = {
        { "Cancel", juce::Button::buttonNormal, p.surface },
        { "Cancel", juce::Button::buttonOver, p.surfaceHover },
        { "Cancel", juce::Button::buttonDown, p.surface.darker (0.15f) },
        { "OK", juce::Button::buttonNormal, p.text },
        { "OK", juce::Button::buttonOver, p.text.darker (0.08f) },
        { "OK", juce::Button::buttonDown, p.text.darker (0.15f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " state " + juce::String ((int) c.state));
        juce::TextButton button (c.text);
        button.setLookAndFeel (lf.get());
        button.setBounds (0, 0, 100, 30);
        // The state is forced directly, so no mouse events are needed. The pixel read below, (5,
        // 15), is at mid-height and left of the centred text.
        button.setState (c.state);
        const auto image = render (button);
        EXPECT_TRUE (near (image.getPixelAt (5, 15), c.fill, 2)) << image.getPixelAt (5, 15).toDisplayString (true);
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (KitLookAndFeel, ButtonTextIsBoldAndGrowsWithTheButtonUpTo15)
{
    juce::TextButton button ("Load");
    // The font height is 0.55 of the button height, capped at 15: 20 gives 11, 27 gives 14.85, and
    // 28 would give 15.4 but is held at 15. The pair 27 and 28 therefore stands on both sides of
    // the cap.
    for (auto [height, expected] : { std::pair { 10, 5.5f }, { 20, 11.0f }, { 27, 14.85f }, { 28, 15.0f }, { 60, 15.0f } })
    {
        const auto font = lf->getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << height;
        EXPECT_EQ (font.getTypefacePtr(), fonts.bold);
    }

    // The text is drawn in that font, centred.
    button.setLookAndFeel (lf.get());
    button.setBounds (0, 0, 100, 20);
    // drawButtonText is called directly, so only the text is recorded and not the body. Load has
    // four letters and must give four glyphs; the assertion below stops the test before an empty
    // list could be indexed.
    const auto glyphs = glyphsOf (100, 20, [&] (juce::Graphics& g)
                                  { lf->drawButtonText (g, button, false, false); });
    ASSERT_EQ (glyphs.size(), 4u);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 11.0f);
    EXPECT_EQ (glyphs[0].colour, p.text);
    // Centring is worked out from the width in the same font: the space left over from 100 is
    // split in two. One pixel of slack allows for rounding of the start position.
    const float textWidth = lf->getTextButtonFont (button, 20).getStringWidthFloat ("Load");
    EXPECT_NEAR (glyphs[0].position.x, (100.0f - textWidth) / 2.0f, 1.0f);
    button.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (KitLookAndFeel, AlertBoxIsARoundedPanelWithAnAccentBar)
{
    // Compared for equality, not as a bit test, so an additional flag such as a drop shadow or a
    // native title bar would fail too.
    EXPECT_EQ (lf->getAlertBoxWindowFlags(), juce::ComponentPeer::windowAppearsOnTaskbar);

    // The title is the only bold font of the three. Typefaces are compared by pointer, which shows
    // that the fixture's own fonts are used and not a system face of similar looks.
    const struct
    {
        juce::Font font;
        bool bold;
        float height;
    } fontsUsed[] = {
        { lf->getAlertWindowTitleFont(), true, 17.0f },
        { lf->getAlertWindowMessageFont(), false, 15.0f },
        { lf->getAlertWindowFont(), false, 14.0f },
    };
    for (const auto& f : fontsUsed)
    {
        EXPECT_EQ (f.font.getTypefacePtr(), f.bold ? fonts.bold : fonts.regular);
        EXPECT_FLOAT_EQ (f.font.getHeight(), f.height);
    }

    // The alert has the same size as the image below. The text layout is built by hand with
    // p.text, because drawAlertBox receives the finished layout and the test later counts pixels
    // of that colour.
    juce::AlertWindow alert ("Preset saved", "The preset is in your folder.", juce::MessageBoxIconType::NoIcon);
    alert.setSize (300, 150);
    juce::TextLayout text;
    juce::AttributedString s ("Preset saved");
    s.setColour (p.text);
    text.createLayout (s, 260.0f);
    const juce::Rectangle<int> textArea (40, 50, 240, 60);

    // The background is transparent so that the corner outside the rounded panel can be told from
    // the panel by its alpha.
    const auto image = render (
        300,
        150,
        1.0f,
        [&] (juce::Graphics& g)
        { lf->drawAlertBox (g, alert, textArea, text); },
        juce::Colours::transparentBlack);

    // The bar sits at x 20 whatever the text area, 6 above it, 28 x 2.
    EXPECT_EQ (countPixels (image, { 20, 44, 28, 2 }, p.accent, 0), 56);
    // These three pixels lie just outside the bar: 19 is left of it, 48 is 20 + 28, and row 46 is
    // 44 + 2. Together with the full count of 56 they pin its left, right and lower edges; its top
    // is y 50 of the text area less 6.
    EXPECT_FALSE (near (image.getPixelAt (19, 44), p.accent, 0));
    EXPECT_FALSE (near (image.getPixelAt (48, 44), p.accent, 0));
    EXPECT_FALSE (near (image.getPixelAt (30, 46), p.accent, 0));

    EXPECT_TRUE (near (image.getPixelAt (150, 130), p.popup, 0));
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);  // rounded corner
    // Halfway down the left side there is no corner curve, so the outline colour can be read there
    // with a small tolerance for blending.
    EXPECT_TRUE (near (image.getPixelAt (0, 75), p.popupEdge, 6));
    EXPECT_GT (countPixels (image, textArea, p.text, 20), 20);
}

TEST_F (KitLookAndFeel, TextEditorIsASurfaceWithAQuietOutline)
{
    // The editor is left empty, so its centre shows bare background, and the test never focuses
    // it, so the quiet outline is expected and not the accent one.
    juce::TextEditor editor;
    editor.setLookAndFeel (lf.get());
    editor.setBounds (0, 0, 200, 30);
    const auto image = render (editor);
    EXPECT_TRUE (near (image.getPixelAt (100, 15), p.surface, 1));
    EXPECT_TRUE (near (image.getPixelAt (0, 15), p.popupEdge, 3)) << image.getPixelAt (0, 15).toDisplayString (true);
    EXPECT_TRUE (near (image.getPixelAt (100, 0), p.popupEdge, 3));
    editor.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (KitLookAndFeel, MenuMetricsFollowTheScale)
{
    const juce::String text ("Open preset folder");
    // The look-and-feel is kept between the two rounds and only its scale changes, so the metrics
    // must be worked out from the scale at each call and not kept from an earlier one.
    for (float s : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        lf->scale = s;
        int w = 0, h = 0;

        // The true argument asks for a separator. Its width stays 50 at both scales, while its
        // height goes from 9 to 13.5, rounded to 14.
        lf->getIdealPopupMenuItemSize ({}, true, 0, w, h);
        EXPECT_EQ (w, 50);
        EXPECT_EQ (h, s == 1.0f ? 9 : 14);

        lf->getIdealPopupMenuItemSize (text, false, 0, w, h);
        EXPECT_EQ (h, s == 1.0f ? 28 : 42);
        // Room for the tick column, the text in bold and the arrow column.
        const float boldWidth = juce::Font (fonts.bold).withHeight (15.0f * s).getStringWidthFloat (text);
        // The room beside the text scales along with it: 70 at scale 1 and 105 at 1.5. Measuring
        // in bold leaves enough width for an item that becomes ticked, since ticked items are
        // drawn in bold.
        EXPECT_EQ (w, juce::roundToInt (boldWidth + 70.0f * s));
        int w2 = 0, h2 = 0;
        lf->getIdealPopupMenuItemSize (text, false, 25, w2, h2);  // the standard height does not matter
        EXPECT_EQ (w2, w);
        EXPECT_EQ (h2, h);

        // A section header as the framework shows it: ideal size plus a half
        // of the height and a quarter of the width.
        lf->getIdealPopupMenuItemSize ("Factory", false, -1, w, h);
        EXPECT_EQ (h, s == 1.0f ? 16 : 24);
        // Halves are added in whole numbers: 16 + 8 = 24 and 24 + 12 = 36.
        EXPECT_EQ (h + h / 2, s == 1.0f ? 24 : 36);
        const float headerWidth = juce::Font (fonts.bold).withHeight (11.5f * s).withExtraKerningFactor (0.12f).getStringWidthFloat ("FACTORY");
        // The factor 0.8 cancels the quarter added later, as 0.8 x 1.25 = 1. The header therefore
        // ends up about as wide as its spaced capitals plus 30 at scale 1. The width is measured
        // on the upper-case text, because that is what gets drawn.
        EXPECT_EQ (w, juce::roundToInt ((30.0f * s + headerWidth) * 0.8f));

        EXPECT_EQ (lf->getPopupMenuBorderSize(), s == 1.0f ? 6 : 9);
        EXPECT_FLOAT_EQ (lf->getPopupMenuFont().getHeight(), 15.0f * s);
        EXPECT_EQ (lf->getPopupMenuFont().getTypefacePtr(), fonts.regular);
    }
}

TEST_F (KitLookAndFeel, MenuItemFillTextAndTickFollowItsState)
{
    // The image holds blended pixels, so the expected colour of inactive text is the dim colour at
    // 0.55 laid over the menu background. This is right for every inactive row here, since an
    // inactive item gets no highlight fill.
    const Colour dimText = p.popup.overlaidWith (p.textDim.withAlpha (0.55f));
    // The dot column is the colour expected at the place of the tick. For unticked rows it equals
    // the fill, which checks that no dot is drawn. On a highlighted row the dot changes from the
    // accent to textOnLight.
    const struct
    {
        const char* what;
        bool active, highlighted, ticked;
        Colour fill, ink, dot;
    } cases[] = {
        { "plain", true, false, false, p.popup, p.text, p.popup },
        { "highlighted", true, true, false, p.text, p.textOnLight, p.text },
        { "inactive and highlighted: no fill, dim text", false, true, false, p.popup, dimText, p.popup },
        { "ticked", true, false, true, p.popup, p.text, p.accent },
        { "ticked and highlighted", true, true, true, p.text, p.textOnLight, p.textOnLight },
        { "ticked and inactive", false, false, true, p.popup, dimText, p.accent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = menuItem (220, 28, c.active, c.highlighted, c.ticked);
        // Row 3 near the middle of the item is above the letters, so it shows the fill alone.
        EXPECT_TRUE (near (image.getPixelAt (120, 3), c.fill, 1)) << image.getPixelAt (120, 3).toDisplayString (true);
        EXPECT_TRUE (near (image.getPixelAt (1, 14), p.popup, 0));  // 3 pixel side margin
        // The tick dot is centred at (14, 14), half of the 28 pixel height.
        EXPECT_TRUE (near (image.getPixelAt (14, 14), c.dot, 2)) << image.getPixelAt (14, 14).toDisplayString (true);
        // The counted area starts at x 27, past the tick column, so a dot in the same colour as
        // the text cannot add to the count.
        EXPECT_GT (countPixels (image, { 27, 4, 150, 20 }, c.ink, 40), 15);

        // Ticked items are set in bold.
        const auto glyphs = glyphsOf (220, 28, [&] (juce::Graphics& g)
                                      { lf->drawPopupMenuItem (g, { 0, 0, 220, 28 }, false, c.active, c.highlighted, c.ticked, false, "Kick Alone", {}, nullptr, nullptr); });
        // Without this check an item that drew no text would make the lines below read past the
        // end of the list.
        ASSERT_FALSE (glyphs.empty());
        EXPECT_EQ (glyphs[0].font.getTypefacePtr(), c.ticked ? fonts.bold : fonts.regular);
        EXPECT_GE (glyphs[0].position.x, 27.0f);  // after the tick column and the 2 pixel inset
    }
}

TEST_F (KitLookAndFeel, MenuShortcutIsSmallerAtTheRightAtSeventyPercent)
{
    // Recorded glyphs keep the colour they were drawn with, alpha included, so here the ink is
    // compared exactly and not blended with the background. In the inactive row, scaling the alpha
    // again would give 0.55 x 0.7 = 0.385 instead of 0.7.
    const struct
    {
        const char* what;
        bool active, highlighted;
        Colour ink;
    } cases[] = {
        { "plain", true, false, p.text.withAlpha (0.7f) },
        { "highlighted", true, true, p.textOnLight.withAlpha (0.7f) },
        { "inactive: the dim text's colour at 0.7, not its alpha scaled again", false, false, p.textDim.withAlpha (0.7f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto glyphs = glyphsOf (220, 28, [&] (juce::Graphics& g)
                                      { lf->drawPopupMenuItem (g, { 0, 0, 220, 28 }, false, c.active, c.highlighted, false, false, "Undo", "Ctrl+Z", nullptr, nullptr); });
        // Undo gives 4 glyphs and Ctrl+Z gives 6. The item text is drawn first, so the shortcut's
        // glyphs run from index 4 to 9.
        ASSERT_EQ (glyphs.size(), 10u);
        for (size_t i = 4; i < glyphs.size(); ++i)
        {
            EXPECT_EQ (glyphs[i].font.getTypefacePtr(), fonts.regular);
            EXPECT_FLOAT_EQ (glyphs[i].font.getHeight(), 13.0f);
            EXPECT_EQ (glyphs[i].colour, c.ink) << glyphs[i].colour.toDisplayString (true);
        }
        // Right-aligned in the text area less 6 at each side: it ends at 211.
        const float width = juce::Font (fonts.regular).withHeight (13.0f).getStringWidthFloat ("Ctrl+Z");
        // 211 is the width of 220 less the 3 pixel side margin and the 6 pixel inset. Glyph 4 is
        // the first of the shortcut, so it must start one text width before that.
        EXPECT_NEAR (glyphs[4].position.x, 211.0f - width, 1.0f);
    }
}

TEST_F (KitLookAndFeel, MenuItemAtOneAndAHalf)
{
    lf->scale = 1.5f;
    // 330 x 42 is the 220 x 28 item of the other tests times 1.5. Highlight, tick and submenu are
    // all on, so every part of the item is drawn in one image.
    const auto image = menuItem (330, 42, true, true, true, true);
    // Fill inset 4.5 at the sides, tick dot 10.5 across centred at x 21, chevron in the last 36.
    EXPECT_TRUE (near (image.getPixelAt (3, 21), p.popup, 0));
    EXPECT_TRUE (near (image.getPixelAt (6, 21), p.text, 1));
    EXPECT_TRUE (near (image.getPixelAt (21, 21), p.textOnLight, 2));
    // The dot reaches 5.25 up from its centre, to about y 15.75, so row 14 above it must show the
    // highlight fill again.
    EXPECT_TRUE (near (image.getPixelAt (21, 14), p.text, 2));
    EXPECT_GT (countPixels (image, { 300, 10, 25, 22 }, p.textOnLight, 10), 5);
    // The second area is the right part of the first. Finding ink in one and none in the other
    // places the chevron between x 300 and 309.
    EXPECT_EQ (countPixels (image, { 310, 10, 15, 22 }, p.textOnLight, 10), 0);

    const auto glyphs = glyphsOf (330, 42, [&] (juce::Graphics& g)
                                  { lf->drawPopupMenuItem (g, { 0, 0, 330, 42 }, false, true, false, false, false, "Mix", {}, nullptr, nullptr); });
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 22.5f);
}

TEST_F (KitLookAndFeel, SeparatorIsOneInsetLine)
{
    // Each tuple holds the scale, a width, and the separator height that the metrics give at that
    // scale: 9 and 14.
    for (auto [s, w, h] : { std::tuple { 1.0f, 200, 9 }, { 1.5f, 300, 14 } })
    {
        SCOPED_TRACE (s);
        lf->scale = s;
        // The init-captures copy w and h because C++17 does not let a lambda capture structured
        // bindings directly.
        const auto image = render (
            w,
            h,
            1.0f,
            [&, w = w, h = h] (juce::Graphics& g)
            { lf->drawPopupMenuItem (g, { 0, 0, w, h }, true, true, false, false, false, {}, {}, nullptr, nullptr); },
            p.popup);
        // Integer division puts the line on row 4 of 9 and on row 6 of 14.
        const int row = (h - 1) / 2;
        const int inset = juce::roundToInt (10.0f * s);
        // The line runs from inset to inset: 200 - 20 = 180 pixels at scale 1 and 300 - 30 = 270
        // at 1.5. The same count over the whole item below shows that nothing else is drawn in
        // that colour.
        EXPECT_EQ (countPixels (image, { inset, row, w - 2 * inset, 1 }, p.separator, 0), w - 2 * inset);
        EXPECT_EQ (countPixels (image, { 0, 0, w, h }, p.separator, 0), w - 2 * inset);
    }
}

TEST_F (KitLookAndFeel, SectionHeaderIsSpacedDimCapitals)
{
    for (float s : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        lf->scale = s;
        // The heights 24 and 36 are those a header has after the framework has enlarged the ideal
        // size.
        const int w = (int) (200 * s), h = (int) (24 * s);
        const auto glyphs = glyphsOf (w, h, [&] (juce::Graphics& g)
                                      { lf->drawPopupMenuSectionHeader (g, { 0, 0, w, h }, "Factory"); });
        ASSERT_EQ (glyphs.size(), 7u);
        EXPECT_EQ (glyphs[0].colour, p.textDim);
        EXPECT_EQ (glyphs[0].font.getTypefacePtr(), fonts.bold);
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 11.5f * s);
        EXPECT_FLOAT_EQ (glyphs[0].font.getExtraKerningFactor(), 0.12f);
        EXPECT_NEAR (glyphs[0].position.x, 21.0f * s, 1.0f);
        juce::Array<int> expected;
        juce::Array<float> offsets;
        // Glyph numbers are compared because the recorded glyphs hold no characters. Lower-case
        // letters would have other numbers, so a header drawn as Factory would fail after the
        // first one.
        glyphs[0].font.getGlyphPositions ("FACTORY", expected, offsets);  // upper-cased
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (glyphs[(size_t) i].glyph, expected[i]);
    }
}

TEST_F (KitLookAndFeel, ScrollArrowsPointTheWayTheyScroll)
{
    for (bool up : { true, false })
    {
        // Red is not a colour the arrow should leave showing: the method must paint the menu
        // background itself, and the corner pixel checks that it does.
        const auto image = render (
            40,
            20,
            1.0f,
            [&] (juce::Graphics& g)
            { lf->drawPopupMenuUpDownArrow (g, 40, 20, up); },
            juce::Colours::red);
        EXPECT_TRUE (near (image.getPixelAt (0, 0), p.popup, 0));
        // Wide at the base, pointed at the tip.
        const int baseRow = up ? 11 : 8, tipRow = up ? 8 : 11;
        EXPECT_GT (countPixels (image, { 0, baseRow, 40, 1 }, p.textDim, 40), countPixels (image, { 0, tipRow, 40, 1 }, p.textDim, 40));
    }
}

//==============================================================================
TEST_F (KitLookAndFeel, LabelsWithTheDefaultFaceTakeDmSans)
{
    // A font made without a face name uses JUCE's default face. It must be replaced while its
    // height and bold style are kept.
    juce::Label plain;
    plain.setFont (juce::Font (13.0f, juce::Font::bold));
    const auto font = lf->getLabelFont (plain);
    EXPECT_EQ (font.getTypefacePtr(), fonts.bold);
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);

    juce::Label own;
    // A label that names its own face keeps it, so the replacement must look at the face name and
    // not treat all labels alike.
    own.setFont (juce::Font ("Serif", 12.0f, juce::Font::plain));
    EXPECT_EQ (lf->getLabelFont (own).getTypefaceName(), "Serif");
}

TEST_F (KitLookAndFeel, TooltipIsABoldTitleOverADimmerWrappedBody)
{
    // Without a line break the whole tip is the title, and there must be no empty body line after
    // it.
    const auto single = lf->tooltipLayout ("THUMP");
    ASSERT_EQ (single.getNumLines(), 1);
    ASSERT_EQ (single.getLine (0).runs.size(), 1);
    EXPECT_EQ (single.getLine (0).runs[0]->font.getTypefacePtr(), fonts.bold);
    EXPECT_FLOAT_EQ (single.getLine (0).runs[0]->font.getHeight(), 14.0f);
    EXPECT_EQ (single.getLine (0).runs[0]->colour, p.text);

    // The first line break divides title from body. The body is long enough to wrap, so at least
    // three lines are expected; its width must stay within 320 yet exceed 250, which shows that it
    // fills the lines and does not wrap early.
    const juce::String tip ("THUMP\nAdds a tuned sub under every kick: weight you feel, without replacing the kick. "
                            "Level-matched. 0 to 100 %.");
    const auto layout = lf->tooltipLayout (tip);
    ASSERT_GE (layout.getNumLines(), 3);
    EXPECT_LE (layout.getWidth(), 320.0f);
    EXPECT_GT (layout.getWidth(), 250.0f);

    const auto& title = layout.getLine (0);
    // Runs without glyphs draw nothing, so their font and colour are not checked.
    for (auto* run : title.runs)
        if (run->glyphs.size() > 0)
        {
            EXPECT_EQ (run->font.getTypefacePtr(), fonts.bold);
            EXPECT_EQ (run->colour, p.text);
        }
    for (int i = 1; i < layout.getNumLines(); ++i)
        for (auto* run : layout.getLine (i).runs)
        {
            EXPECT_EQ (run->font.getTypefacePtr(), fonts.regular) << "line " << i;
            EXPECT_FLOAT_EQ (run->font.getHeight(), 13.5f);
            EXPECT_EQ (run->colour, p.textDim);
        }

    // Scale never reaches the tooltip.
    lf->scale = 1.5f;
    EXPECT_FLOAT_EQ (lf->tooltipLayout (tip).getHeight(), layout.getHeight());
}

TEST_F (KitLookAndFeel, TooltipPaintsTitleBrighterThanBody)
{
    const juce::String tip ("PUNCH\nSharper fronts on every hit.");
    // The mouse is near the top left of a large parent, so the box keeps its full size and is not
    // cut.
    const auto bounds = lf->getTooltipBounds (tip, { 10, 10 }, { 0, 0, 800, 600 });
    const auto image = render (
        bounds.getWidth(),
        bounds.getHeight(),
        1.0f,
        [&] (juce::Graphics& g)
        { lf->drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight()); },
        juce::Colours::transparentBlack);
    const auto layout = lf->tooltipLayout (tip);
    ASSERT_EQ (layout.getNumLines(), 2);

    // Returns the highest green value within one line of text, as a measure of its brightness. The
    // shift by 12 and 8 is the box's padding, half of the 24 and 16 it adds to the layout's size.
    // Taking the maximum finds pixels fully covered by a glyph and ignores the blended edges.
    auto brightest = [&] (int line)
    {
        const auto r = layout.getLine (line).getLineBounds().translated (12.0f, 8.0f).getSmallestIntegerContainer();
        juce::uint8 most = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                most = juce::jmax (most, image.getPixelAt (x, y).getGreen());
        return most;
    };
    EXPECT_GE (brightest (0), 0xe8);
    // The upper limit fails if the body is drawn in the title's colour, the lower one if it is
    // missing or too faint.
    EXPECT_LE (brightest (1), 0xb0);
    EXPECT_GE (brightest (1), 0x90);

    // Four pixels from the bottom is inside the 8 pixel padding, below the last line of text.
    EXPECT_TRUE (near (image.getPixelAt (bounds.getWidth() / 2, bounds.getHeight() - 4), p.popup, 0));
    EXPECT_TRUE (near (image.getPixelAt (bounds.getWidth() / 2, 0), p.popupEdge, 3));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (KitLookAndFeel, TooltipOpensAwayFromTheNearestEdges)
{
    const juce::String tip ("SNAP\nAdds a short burst of noise on every snare.");
    const auto layout = lf->tooltipLayout (tip);
    // The box has whole pixel sizes, so the layout's size is rounded up; rounding down could cut
    // the text.
    const int lw = (int) std::ceil (layout.getWidth()), lh = (int) std::ceil (layout.getHeight());
    const juce::Rectangle<int> screen (0, 0, 1000, 700);

    // Right of the mouse the gap is 24 and below it 6; left of it the gap is 12 and above it 6. At
    // (900, 600) the box is lw + 24 wide, so x = 900 - 12 - (lw + 24) = 900 - lw - 36. The side is
    // chosen from the parent's own centre: with a parent from 1000 to 1800, a mouse at 1010 is in
    // the left half and the box opens to the right.
    const struct
    {
        const char* where;
        juce::Point<int> mouse;
        juce::Rectangle<int> parent;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "upper left: below and right", { 100, 100 }, screen, { 124, 106, lw + 24, lh + 16 } },
        { "lower right: above and left", { 900, 600 }, screen, { 900 - lw - 36, 600 - lh - 22, lw + 24, lh + 16 } },
        { "upper right", { 990, 20 }, screen, { 990 - lw - 36, 26, lw + 24, lh + 16 } },
        { "at the centre stays below and right", { 500, 350 }, screen, { 524, 356, lw + 24, lh + 16 } },
        { "pushed back inside a parent to the right", { 1010, 10 }, { 1000, 0, 800, 600 }, { 1034, 16, lw + 24, lh + 16 } },
        { "kept inside at the bottom edge", { 10, 695 }, { 0, 0, 1000, 700 }, { 34, 695 - lh - 22, lw + 24, lh + 16 } },
        { "larger than the parent: cut and put at its corner", { 60, 70 }, { 50, 60, 100, 30 }, { 50, 60, 100, 30 } },
    };
    for (const auto& c : cases)
    {
        const auto box = lf->getTooltipBounds (tip, c.mouse, c.parent);
        EXPECT_EQ (box, c.expected) << c.where << ": " << box.toString();
        // Whatever the position, the whole box must lie inside the parent, even when it has to
        // shrink to the parent's size.
        EXPECT_TRUE (c.parent.contains (box)) << c.where;
    }

    // Just below the centre line the box flips above the mouse.
    EXPECT_LT (lf->getTooltipBounds (tip, { 100, 351 }, screen).getBottom(), 351);
    // Exactly on the centre, 350 of 700, still counts as the upper half: the box starts at 350 + 6
    // = 356.
    EXPECT_GT (lf->getTooltipBounds (tip, { 100, 350 }, screen).getY(), 350);
}
}  // namespace
