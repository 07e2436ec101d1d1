// The header row's keys and icons, checked on their placement records and on
// what they paint.

#include "kit/DarkKey.h"
#include "kit/EngageKey.h"
#include "kit/HeaderIcon.h"
#include "kit/Palette.h"
#include "kit/PresetField.h"
#include "tests/kit/GuiFixture.h"

namespace
{
using juce::Colour;

// Builds header keys, a preset field and icons without a window and compares them two ways: with
// the placement record a widget returns, and with the pixels or glyphs it draws. Widgets get their
// bounds first, because placement is derived from them, then their state, and are then read back
// through layout, render or glyphsOf. Mouse behaviour is tested by calling the handlers directly
// with events made by press, so no real pointer takes part. inkBounds turns a picture back into a
// rectangle, which lets icon geometry be checked in drawing units. Expected sizes are written out
// as numbers, while most expected colours come from the palette.
class KitHeaderKeys : public testkit::GuiFixture
{
protected:
    // Expected colours are read from this palette, so the tests pin which entry a state uses and
    // not the entry's value.
    const glimra::Palette& p = glimra::palette();

    // The bounds of everything drawn that is not `background`.
    static juce::Rectangle<int> inkBounds (const juce::Image& image, Colour background = juce::Colours::black)
    {
        // The limits start inverted, the minimums past the far edges and the maximums at -1. The
        // first ink pixel therefore sets all four, and an x1 still at -1 means that nothing was
        // drawn.
        int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
        // A pixel counts once one of its channels is more than 40 away from the background. Faint
        // antialiased edge pixels are left out, so the result can be slightly tighter than the
        // true outline. Alpha is not looked at.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! near (image.getPixelAt (x, y), background, 40))
                {
                    x0 = juce::jmin (x0, x);
                    y0 = juce::jmin (y0, y);
                    x1 = juce::jmax (x1, x);
                    y1 = juce::jmax (y1, y);
                }
        // The maximums are the last inked pixels, while a rectangle's right and bottom are
        // exclusive, hence the + 1: ink in columns 44 to 105 gives a width of 62. Without ink the
        // result is an empty rectangle.
        return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1 + 1, y1 + 1);
    }

    // Makes one event that serves for press, drag and release alike. The component is both target
    // and originator, the press position equals the current one, and the last argument says the
    // mouse was not dragged, even when the caller passes a moved position.
    static juce::MouseEvent press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        // One time is used for both the event and its press, so the press has no length.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false };
    }
};

TEST_F (KitHeaderKeys, IconsSitCentredOnAnEighteenUnitGrid)
{
    // Into 36 x 18 the unit is 1 and the drawing is centred: the menu's lines
    // run from -7 to 7 around x 18, stroked 1.6 wide with round ends.
    const auto wide = render (36, 18, 4.0f, [] (juce::Graphics& g)
                              { glimra::drawIcon (g, glimra::Icon::Menu, { 0, 0, 36, 18 }, juce::Colours::white); });
    // Four pixels make one unit, so dividing by 4 gives bounds in units with a step of 0.25. The
    // tolerances below have to be wider than that step.
    const auto bounds = inkBounds (wide).toFloat() / 4.0f;
    EXPECT_NEAR (bounds.getCentreX(), 18.0f, 0.3f);
    EXPECT_NEAR (bounds.getCentreY(), 9.0f, 0.3f);
    // The round ends add half the stroke width on each side: 14 + 2 x 0.8 = 15.6 units, about 62
    // pixels at this scale.
    EXPECT_NEAR (bounds.getWidth(), 14.0f + 1.6f, 0.6f);
    EXPECT_NEAR (bounds.getHeight(), 10.0f + 1.6f, 0.6f);

    // Twice the box, twice the drawing.
    const auto big = render (36, 36, 4.0f, [] (juce::Graphics& g)
                             { glimra::drawIcon (g, glimra::Icon::Menu, { 0, 0, 36, 36 }, juce::Colours::white); });
    // The expected width is 31.2 units. The tolerance is wider than above because deviations grow
    // with the drawing.
    EXPECT_NEAR ((float) inkBounds (big).getWidth() / 4.0f, 2.0f * (14.0f + 1.6f), 1.0f);

    struct Case
    {
        glimra::Icon icon;
        bool drawsSomething;
    };
    // None and the bare number 10 must leave the picture empty, so a value without a drawing is
    // harmless and does not fall back to some other icon.
    const Case cases[] = {
        { glimra::Icon::None, false },
        { glimra::Icon::Menu, true },
        { glimra::Icon::Save, true },
        { glimra::Icon::Previous, true },
        { glimra::Icon::Next, true },
        { glimra::Icon::Undo, true },
        { glimra::Icon::Redo, true },
        { glimra::Icon::Settings, true },
        { glimra::Icon::Help, true },
        { glimra::Icon::Power, true },
        { (glimra::Icon) 10, false },
    };
    // Filled inside the loop and read after it, because the mirror checks need two icons at once.
    // Reading a key that was not stored would add an empty rectangle, so an icon compared below
    // must stay in the table with drawsSomething set.
    std::map<int, juce::Rectangle<float>> extents;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.icon);
        const auto image = render (18, 18, 4.0f, [&] (juce::Graphics& g)
                                   { glimra::drawIcon (g, c.icon, { 0, 0, 18, 18 }, juce::Colours::white); });
        const auto b = inkBounds (image).toFloat() / 4.0f;
        // An empty rectangle stays empty when divided, so this one test covers both the icons that
        // draw and the values that must not.
        EXPECT_EQ (! b.isEmpty(), c.drawsSomething);
        if (c.drawsSomething)
        {
            EXPECT_TRUE (juce::Rectangle<float> (0, 0, 18, 18).contains (b)) << b.toString();
            extents[(int) c.icon] = b;
        }
    }

    // The paired icons are mirror images of each other.
    EXPECT_NEAR (extents[(int) glimra::Icon::Previous].getCentreX() - 9.0f, 9.0f - extents[(int) glimra::Icon::Next].getCentreX(), 0.3f);
    // Mirroring around x 9 means the left gap of one equals the right gap of the other: if Undo
    // started at 2, Redo would have to end at 16.
    EXPECT_NEAR (extents[(int) glimra::Icon::Undo].getX(), 18.0f - extents[(int) glimra::Icon::Redo].getRight(), 0.3f);
    // The power symbol's bar reaches 7.5 above the centre, its arc 7.3 below.
    EXPECT_NEAR (extents[(int) glimra::Icon::Power].getY(), 9.0f - 7.5f - 0.95f, 0.35f);
    // The 0.95 is added outwards at both ends, giving a top of 0.55 and a bottom of 17.25. Both
    // stay inside the 18 unit box.
    EXPECT_NEAR (extents[(int) glimra::Icon::Power].getBottom(), 9.0f + 7.3f + 0.95f, 0.35f);
}

// An icon leaves no record of its own: the layout holds the key's body as one shape, plus one text
// item if there is text. That item's box is the whole key, so the centring is left to its
// justification.
TEST_F (KitHeaderKeys, DarkKeyPlacesItsTextOnlyWhenItHasOne)
{
    struct Case
    {
        glimra::Icon icon;
        const char* text;
        bool lit;
    };
    const Case cases[] = {
        { glimra::Icon::Undo, "", false },
        { glimra::Icon::None, "A>B", false },
        { glimra::Icon::None, "a", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        glimra::DarkKey key (fonts, "Key", c.icon, c.text);
        key.setBounds (0, 0, 40, 28);
        key.lit = c.lit;
        const auto layout = key.layout();
        // This has to be an ASSERT, as the next lines index shapes[0], which is not valid on an
        // empty vector. The check on texts below stops the test for the same reason.
        ASSERT_EQ (layout.shapes.size(), 1u);
        EXPECT_EQ (layout.shapes[0].box, juce::Rectangle<float> (0, 0, 40, 28));
        EXPECT_EQ (layout.shapes[0].kind, 0);
        if (juce::String (c.text).isEmpty())
        {
            EXPECT_TRUE (layout.texts.empty());
            continue;
        }
        ASSERT_EQ (layout.texts.size(), 1u);
        const auto& t = layout.texts[0];
        EXPECT_EQ (t.text, c.text) << "shown as given, not upper-cased";
        EXPECT_EQ (t.box, juce::Rectangle<float> (0, 0, 40, 28));
        EXPECT_FLOAT_EQ (t.font.getHeight(), 12.0f);
        // Compares typeface pointers, so a fallback face of the same size and spacing would not
        // pass.
        EXPECT_EQ (t.font.getTypefacePtr(), fonts.bold);
        EXPECT_FLOAT_EQ (t.font.getExtraKerningFactor(), 0.06f);
        // The recorded colour switches with lit, as the key's body then turns light and needs dark
        // text.
        EXPECT_EQ (t.colour, c.lit ? p.textOnLight : p.text);
        EXPECT_TRUE (t.flag);
        EXPECT_EQ (t.justification, juce::Justification::centred);
    }

    glimra::DarkKey key (fonts, "Undo", glimra::Icon::Undo, {});
    EXPECT_EQ (key.getName(), "Undo");
    EXPECT_EQ (key.getTitle(), "Undo");
    EXPECT_FALSE (key.getWantsKeyboardFocus());
}

// The handlers run in the order a window would use: press, drag, release. The release must drop
// the pressed state without passing it on, since a juce Button released while down and under the
// pointer counts that as a click.
TEST_F (KitHeaderKeys, DarkKeyIgnoresContextPressesEvenWhenTheyMove)
{
    glimra::DarkKey key (fonts, "A>B", glimra::Icon::None, "A>B");
    key.setBounds (0, 0, 44, 28);
    // A component starts out invisible, and a juce Button goes down on a mouse press only while it
    // is visible and enabled. Without this the left click at the end could not register.
    key.setVisible (true);
    int clicks = 0;
    key.onClick = [&]
    { ++clicks; };

    const juce::Point<float> at (22, 14);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // Still, and moved by a pixel before the release.
    for (const int moved : { 0, 1 })
    {
        // Both rounds share one key and one counter, so the second also shows that the first left
        // nothing behind.
        SCOPED_TRACE (moved);
        key.mouseDown (press (key, at, right));
        EXPECT_FALSE (key.isDown());
        key.mouseDrag (press (key, at.translated ((float) moved, 0), right));
        // In a window a drag over the key arms it; stand in for that here.
        key.setState (juce::Button::buttonDown);
        // The release lands at x 22 or 23, well inside the 44 wide key, so the missing click
        // cannot be put down to leaving the key.
        key.mouseUp (press (key, at.translated ((float) moved, 0), right));
        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (key.isDown());
    }

    // Comes after the two ignored presses on purpose: a count of exactly 1 shows that the key is
    // not stuck and that no earlier click was merely delayed.
    key.mouseDown (press (key, at, left));
    key.mouseUp (press (key, at, left));
    EXPECT_EQ (clicks, 1) << "a left click still clicks";
}

TEST_F (KitHeaderKeys, DarkKeyFillOutlineAndInkFollowItsState)
{
    struct Case
    {
        const char* what;
        bool lit, enabled;
        juce::Button::ButtonState state;
        Colour fill;
        bool outline;
        Colour ink;
    };
    const auto& pal = p;
    // Three rules meet here. Pressing darkens the hover fill when unlit, but the text colour when
    // lit. Disabling replaces either fill with the surface at alpha 0.6. Being lit still removes
    // the outline and keeps the full-strength dark ink when disabled, where an unlit key's ink
    // fades to 0.35.
    const Case cases[] = {
        { "normal", false, true, juce::Button::buttonNormal, pal.surface, true, pal.text },
        { "under the mouse", false, true, juce::Button::buttonOver, pal.surfaceHover, true, pal.text },
        { "pressed", false, true, juce::Button::buttonDown, pal.surfaceHover.darker (0.15f), true, pal.text },
        { "lit", true, true, juce::Button::buttonNormal, pal.text, false, pal.textOnLight },
        { "lit and pressed", true, true, juce::Button::buttonDown, pal.text.darker (0.15f), false, pal.textOnLight },
        { "disabled", false, false, juce::Button::buttonNormal, pal.surface.withAlpha (0.6f), true, pal.text.withAlpha (0.35f) },
        { "disabled and lit", true, false, juce::Button::buttonNormal, pal.surface.withAlpha (0.6f), false, pal.textOnLight },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        glimra::DarkKey key (fonts, "A", glimra::Icon::None, "A");
        key.setBounds (0, 0, 40, 28);
        key.setVisible (true);
        key.lit = c.lit;
        key.setEnabled (c.enabled);
        // Must come last. A juce Button works out its state again from the real mouse when its
        // visibility or enablement changes, which would undo a forced over or down state.
        key.setState (c.state);

        // Transparent around the key: the fill's own alpha shows.
        const auto image = render (key);
        // At x 8 and half height this pixel lies left of the centred letter and clear of the
        // outline and corners, so it shows the plain fill.
        const auto body = image.getPixelAt (8, 14);
        EXPECT_TRUE (near (body, c.fill, 2)) << body.toDisplayString (true);
        // near compares red, green and blue alone, so alpha needs its own check. A disabled fill
        // of 0.6 should read about 153 of 255.
        EXPECT_NEAR (body.getAlpha(), c.fill.getAlpha(), 2);

        // The middle of the top row carries the outline if there is one. Without it the fill runs
        // up to the edge, and the same pixel shows that instead.
        const auto top = image.getPixelAt (20, 0);
        EXPECT_TRUE (near (top, c.outline ? p.edge : c.fill, 3)) << top.toDisplayString (true);

        // The text is drawn in the ink, whatever the item's own colour.
        const auto glyphs = glyphsOf (40, 28, [&] (juce::Graphics& g)
                                      { key.paintEntireComponent (g, false); });
        // The single letter gives one glyph, which makes glyphs[0] below valid and certainly the
        // key's text.
        ASSERT_EQ (glyphs.size(), 1u);
        // The recorder notes the colour set before drawing, with no antialiasing or blending in
        // it, so an exact comparison including alpha is possible here, unlike with the pixels
        // above.
        EXPECT_EQ (glyphs[0].colour.getARGB(), c.ink.getARGB());
    }
}

TEST_F (KitHeaderKeys, DarkKeyIconIsCentredInTheInk)
{
    for (bool lit : { false, true })
    {
        SCOPED_TRACE (lit ? "lit" : "unlit");
        glimra::DarkKey key (fonts, "Menu", glimra::Icon::Menu, {});
        key.setBounds (0, 0, 44, 28);
        key.lit = lit;
        const auto image = render (key, 2.0f);
        const auto ink = lit ? p.textOnLight : p.text;
        // The menu icon's middle line runs through the key's centre.
        EXPECT_TRUE (near (image.getPixelAt (44, 28), ink, 6)) << image.getPixelAt (44, 28).toDisplayString (true);
        EXPECT_TRUE (near (image.getPixelAt (44 - 12, 28), ink, 6));
        // At two pixels per unit, 12 pixels left of the centre is 6 units and still on the 14 unit
        // line, while 18 pixels is 9 units and past its end at 7.8. An icon stretched to the key's
        // height of 28 would reach about 12 units and fail.
        EXPECT_FALSE (near (image.getPixelAt (44 - 18, 28), ink, 60));
    }
}

TEST_F (KitHeaderKeys, PresetFieldKeepsItsBadgeAtTheRightWithAGapBeforeIt)
{
    struct Case
    {
        int width;
        const char* name;
        const char* badge;
    };
    // The last two widths test the clamps. At 60 the name is left with 22 minus the badge's width,
    // which is nothing once the badge is wider than that. At 8 the field is narrower than its own
    // right margin of 12.
    const Case cases[] = {
        { 300, "Big Room", "user" },
        { 300, "Tight Kit", "" },
        { 60, "Long Name Here", "factory" },
        { 8, "x", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        glimra::PresetField field (fonts);
        field.setBounds (0, 0, c.width, 28);
        field.name = c.name;
        field.badge = c.badge;
        const auto layout = field.layout();
        // Both items are recorded for each of these cases, name first, even where the name's box
        // has no width. That fixed order is what makes index 1 the badge.
        ASSERT_EQ (layout.texts.size(), 2u);
        ASSERT_EQ (layout.shapes.size(), 1u);
        const auto& name = layout.texts[0];
        const auto& badge = layout.texts[1];

        // The badge's width follows its text, measured after upper-casing because capitals are
        // wider, plus 4 units. Font size and tracking have to match the field's own, or the
        // expected positions drift.
        const float bw = fonts.get (true, 9.0f, 0.18f).getStringWidthFloat (juce::String (c.badge).toUpperCase()) + 4.0f;
        if (juce::String (c.badge).isEmpty())
        {
            EXPECT_FLOAT_EQ (bw, 4.0f);
        }

        EXPECT_EQ (name.text, juce::String (c.name).toUpperCase());
        EXPECT_EQ (badge.text, juce::String (c.badge).toUpperCase());
        EXPECT_FLOAT_EQ (badge.box.getX(), (float) c.width - 12.0f - bw);
        // Below 12 units the margin alone exceeds the field, so the badge's right edge is not held
        // to it. Its left edge still is, and goes negative.
        if (c.width >= 12)
        {
            EXPECT_NEAR (badge.box.getWidth(), bw, 1e-4f);
            EXPECT_NEAR (badge.box.getRight(), (float) c.width - 12.0f, 1e-4f);
        }
        EXPECT_FLOAT_EQ (name.box.getX(), 12.0f);
        // The 26 is the left margin of 12 plus the gap of 14. At width 300 this gives 288 - 26 -
        // bw, so the name ends at 274 - bw and the badge starts at 288 - bw. Both steps are
        // clamped, so a width is not negative.
        EXPECT_NEAR (name.box.getWidth(), juce::jmax (juce::jmax ((float) c.width - 12.0f, 0.0f) - 26.0f - bw, 0.0f), 1e-4f);
        // The gap holds while the name has room. Once its width is clamped to 0 its right edge
        // stays at 12, and the badge may begin further left.
        if (name.box.getWidth() > 0.0f)
        {
            EXPECT_NEAR (badge.box.getX() - name.box.getRight(), 14.0f, 1e-4f);
        }
        EXPECT_EQ (name.box.getHeight(), 28.0f);

        EXPECT_EQ (name.colour, p.text);
        EXPECT_EQ (badge.colour, p.textDim);
        EXPECT_FALSE (name.flag);
        EXPECT_FALSE (badge.flag);
        EXPECT_EQ (name.justification, juce::Justification::centredLeft);
        EXPECT_EQ (badge.justification, juce::Justification::centredRight);
        EXPECT_FLOAT_EQ (name.font.getHeight(), 13.0f);
        EXPECT_FLOAT_EQ (badge.font.getHeight(), 9.0f);
        EXPECT_EQ (layout.shapes[0].box, juce::Rectangle<float> (0, 0, (float) c.width, 28));
    }
}

TEST_F (KitHeaderKeys, PresetFieldSqueezesALongNameToNoLessThanFourFifths)
{
    // The name's box in a 200 wide field with no badge is 158 wide.
    glimra::PresetField probe (fonts);
    probe.setBounds (0, 0, 200, 28);
    // Taken from a field with the same width and no badge, like those in the loop: 200 - 12 - 26 -
    // 4 = 158.
    const auto box = probe.layout().texts[0].box;
    const auto font = fonts.get (true, 13.0f, 0.06f);

    for (const char* name : { "KICK", "HEAVY SNARE AND SUB", "HEAVY SNARE WITH A DEEP SUB", "A VERY LONG PRESET NAME FOR TESTING", "A MUCH MUCH LONGER PRESET NAME THAT CANNOT FIT AT ALL" })
    {
        SCOPED_TRACE (name);
        glimra::PresetField field (fonts);
        field.setBounds (0, 0, 200, 28);
        field.name = name;
        // The width without any squeezing. Compared with 156, the box less 2, it decides which
        // outcome is expected: up to 156 unchanged, below 195 squeezed but whole, from 195 on cut
        // short.
        const float natural = font.getStringWidthFloat (name);

        const auto glyphs = glyphsOf (200, 28, [&] (juce::Graphics& g)
                                      { field.paintEntireComponent (g, false); });
        ASSERT_FALSE (glyphs.empty());
        // Starting narrowest at 1 makes it the smallest scale seen, with 1 meaning no squeezing.
        // right collects glyph origins, not the right edges of their ink.
        float right = 0.0f, narrowest = 1.0f;
        int nameGlyphs = 0;
        for (const auto& gl : glyphs)
        {
            // Height tells the name's glyphs from the badge's, which are 9 high. This works
            // because squeezing changes the horizontal scale and leaves the height alone.
            if (gl.font.getHeight() != 13.0f)
                continue;
            ++nameGlyphs;
            narrowest = juce::jmin (narrowest, gl.font.getHorizontalScale());
            EXPECT_GE (gl.position.x, box.getX() - 0.5f);
            right = juce::jmax (right, gl.position.x);
        }
        EXPECT_GE (narrowest, 0.8f - 1e-4f);
        if (natural <= box.getWidth() - 2.0f)
        {
            EXPECT_FLOAT_EQ (narrowest, 1.0f);
        }
        else
        {
            EXPECT_LT (narrowest, 1.0f);
        }
        EXPECT_LE (right, box.getRight());
        // What fits at 80 % is shown whole; a longer name ends in an ellipsis.
        const auto letters = juce::String (name).removeCharacters (" ");
        int dots = 0;
        for (const auto& gl : glyphs)
            dots += gl.font.getHorizontalScale() == 1.0f && gl.glyph == glyphs.back().glyph ? 1 : 0;
        // A natural width of 180 needs a scale of about 0.87 and is shown whole. At 200 even 0.8
        // gives 160, over 156, so letters must go.
        if (natural * 0.8f < box.getWidth() - 2.0f)
        {
            EXPECT_EQ (nameGlyphs, letters.length());
        }
        else
        {
            // The dots have the name's height and are counted too. Dropping one letter of ten
            // gives 9 + 3 = 12, below 13, while keeping all ten and adding dots would reach 13 and
            // fail.
            EXPECT_LT (nameGlyphs, letters.length() + 3);
            // Dots are found as unsqueezed glyphs equal to the last one drawn, which is the final
            // dot of a shortened name. The count is used in this branch alone.
            EXPECT_EQ (dots, 3);
            EXPECT_FLOAT_EQ (narrowest, 0.8f);
        }
        std::cout << name << ": natural " << natural << " box " << box.getWidth() << " narrowest " << narrowest << "\n";
    }
}

TEST_F (KitHeaderKeys, PresetFieldBodyFollowsMouseAndPress)
{
    struct Case
    {
        juce::Button::ButtonState state;
        Colour fill;
    };
    // Pressing darkens the plain surface here and not the hover colour, which differs from an
    // unlit DarkKey.
    const Case cases[] = {
        { juce::Button::buttonNormal, p.surface },
        { juce::Button::buttonOver, p.surfaceHover },
        { juce::Button::buttonDown, p.surface.darker (0.15f) },
    };
    for (const auto& c : cases)
    {
        glimra::PresetField field (fonts);
        field.setBounds (0, 0, 240, 28);
        field.setVisible (true);
        field.setState (c.state);
        const auto image = render (field);
        // x 6 is left of the name, which starts at 12, so no letter can cover the fill.
        EXPECT_TRUE (near (image.getPixelAt (6, 14), c.fill, 2)) << (int) c.state;
        EXPECT_TRUE (near (image.getPixelAt (120, 0), p.edge, 3));
    }
    EXPECT_EQ (glimra::PresetField (fonts).getName(), "Preset");
}

TEST_F (KitHeaderKeys, EngageTakesClicksOnlyAroundItsSwitch)
{
    glimra::EngageKey key (fonts);
    key.setBounds (0, 0, 136, 40);
    struct Case
    {
        int x, y;
        bool hit;
    };
    // The area is the switch's box grown by 4 on each side: 100 - 4 = 96 up to but not including
    // 134 + 4 = 138, and -1 up to but not including 41. It reaches past the key's own 136 x 40
    // bounds, which is why x 137 and y -1 count as hits.
    const Case cases[] = {
        { 96, 20, true },
        { 95, 20, false },
        { 137, 20, true },
        { 138, 20, false },
        { 120, -1, true },
        { 120, -2, false },
        { 120, 40, true },
        { 120, 41, false },
        { 40, 20, false },  // on the ENGAGE text
    };
    for (const auto& c : cases)
        EXPECT_EQ (key.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;

    const auto layout = key.layout();
    ASSERT_EQ (layout.texts.size(), 1u);
    EXPECT_EQ (layout.texts[0].text, "ENGAGE");
    // The right-aligned text ends at 86, which leaves 14 units before the switch at 100.
    EXPECT_EQ (layout.texts[0].box, juce::Rectangle<float> (0, 0, 86, 40));
    EXPECT_EQ (layout.texts[0].justification, juce::Justification::centredRight);
    EXPECT_FLOAT_EQ (layout.texts[0].font.getHeight(), 11.0f);
    EXPECT_FALSE (layout.texts[0].flag);
    ASSERT_EQ (layout.shapes.size(), 1u);
    EXPECT_EQ (layout.shapes[0].box, juce::Rectangle<float> (100, 3, 34, 34));
    EXPECT_EQ (layout.shapes[0].kind, 1);
    EXPECT_EQ (key.getName(), "Engage");
    EXPECT_TRUE (key.on);
}

TEST_F (KitHeaderKeys, EngageContextClickAsksForLearnAndNeverToggles)
{
    glimra::EngageKey key (fonts);
    key.setBounds (0, 0, 136, 40);
    key.setVisible (true);
    // Turned on so that a stray click would also flip the toggle state and be caught twice.
    key.setClickingTogglesState (true);
    int clicks = 0, contextClicks = 0;
    key.onClick = [&]
    { ++clicks; };
    key.onRightClick = [&]
    { ++contextClicks; };

    const juce::Point<float> at (117, 20);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    key.mouseDown (press (key, at, right));
    EXPECT_FALSE (key.isDown());
    key.mouseDrag (press (key, at.translated (1, 0), right));
    // In a window a drag over the key arms it; stand in for that here.
    key.setState (juce::Button::buttonDown);
    key.mouseUp (press (key, at, right));
    // Exactly one call for the whole gesture: press, drag and release must not each report it.
    EXPECT_EQ (contextClicks, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (key.getToggleState());
    EXPECT_FALSE (key.isDown());

    // A plain click still clicks.
    key.mouseDown (press (key, at, left));
    key.mouseUp (press (key, at, left));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (contextClicks, 1);
    EXPECT_TRUE (key.getToggleState());

    // Without a callback a context click does nothing at all.
    key.onRightClick = nullptr;
    // With the callback cleared the key has to notice that before calling it, and must not treat
    // the press as an ordinary click instead.
    key.mouseDown (press (key, at, right));
    key.mouseUp (press (key, at, right));
    EXPECT_EQ (clicks, 1);
}

TEST_F (KitHeaderKeys, EngageSwitchIsLightWhenOnAndOutlinedWhenOff)
{
    struct Case
    {
        const char* what;
        bool on;
        juce::Button::ButtonState state;
        Colour fill;
        Colour icon;
        bool outline;
    };
    // Pressing darkens the switch when it is on. When off, pressed looks the same as hovered.
    const Case cases[] = {
        { "on", true, juce::Button::buttonNormal, p.text, p.textOnLight, false },
        { "on, pressed", true, juce::Button::buttonDown, p.text.darker (0.15f), p.textOnLight, false },
        { "off", false, juce::Button::buttonNormal, p.surface, p.textDim, true },
        { "off, under the mouse", false, juce::Button::buttonOver, p.surfaceHover, p.textDim, true },
        { "off, pressed: no darkening", false, juce::Button::buttonDown, p.surfaceHover, p.textDim, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        glimra::EngageKey key (fonts);
        key.setBounds (0, 0, 136, 40);
        key.setVisible (true);
        // The look follows this field, set here directly. The button's own toggle state is left
        // alone throughout.
        key.on = c.on;
        key.setState (c.state);
        const auto image = render (key, 2.0f);
        // Switch centre (117, 20); the fill left of the power symbol, the bar above the centre.
        EXPECT_TRUE (near (image.getPixelAt (2 * 106, 2 * 20), c.fill, 2)) << image.getPixelAt (2 * 106, 2 * 20).toDisplayString (true);
        // Four units above the centre lies on the bar of the power symbol, which extends 7.5 up,
        // and clear of its arc.
        EXPECT_TRUE (near (image.getPixelAt (2 * 117, 2 * 16), c.icon, 6)) << image.getPixelAt (2 * 117, 2 * 16).toDisplayString (true);
        const auto top = image.getPixelAt (2 * 117, 2 * 3);
        // y 3 is the very top of the circle, where outline and antialiasing mix, hence the wider
        // tolerance than for the fill.
        EXPECT_TRUE (near (top, c.outline ? p.edge.brighter (0.3f) : c.fill, 8)) << top.toDisplayString (true);
        expectTextsPainted (image, key.layout(), 2.0f);
    }
}
}  // namespace
