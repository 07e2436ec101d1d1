// Keys, the kit's shared key drawing, key texts and icons.

#include "kit/Draw.h"
#include "kit/FootKey.h"
#include "kit/Palette.h"
#include "tests/kit/GuiFixture.h"
#include "tests/kit/MouseEvents.h"

namespace
{
using glimrakit::Finish;
using glimrakit::Icon;
using testkit::GuiFixture;
using testkit::Pointer;

// Checks the kit's key drawing from single rules up to a whole widget: accent and ink colours, key
// text fitting, then a foot key that is placed, painted and clicked, and finally icon outlines.
// The colour and icon tests call functions that return plain values, so they run without the GUI
// fixture, which the text and foot key tests need for fonts and rendering. Text is checked both as
// a placement record and as painted glyphs against the same sizes, so the two cannot drift apart
// unnoticed. This blue is shared by the tests because it is dark enough to stay unchanged on
// white, which several expected inks rely on.
const juce::Colour accent (0xff3d7bff);

// Compares position and size separately, so a failure names the side that is off while printing
// the whole rectangle. The icon test passes a wider tolerance than the default.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.01f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << actual.toString();
}

TEST (KitDraw, AccentOnWhiteDarkensOnlyWhatIsTooBright)
{
    const auto white = juce::Colours::white;
    // Each step divides the channels by 1.25, so white goes from 1 to about 0.8, 0.64 and 0.51.
    // The third value is the first under the limit of 0.55.
    const auto thrice = white.darker (0.25f).darker (0.25f).darker (0.25f);

    struct Case
    {
        const char* name;
        juce::Colour in, out;
    } cases[] = {
        { "white, darkened until it reads", white, thrice },
        { "the editor's blue", accent, accent },
        { "a dark colour", juce::Colour (0xff202020), juce::Colour (0xff202020) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = glimrakit::Draw::accentOnWhite (c.in);
        EXPECT_EQ (result.getARGB(), c.out.getARGB()) << result.toDisplayString (true);
        // The limit holds for unchanged colours too: the blue has a perceived brightness of about
        // 0.49 and therefore passes through as it is.
        EXPECT_LE (result.getPerceivedBrightness(), 0.55f);
    }
    // Shows why three steps are expected: after two the brightness is still over 0.55, so stopping
    // there would be too early and a fourth step would be too many.
    EXPECT_NEAR (white.darker (0.25f).darker (0.25f).getPerceivedBrightness(), 0.64f, 0.01f);
    EXPECT_NEAR (thrice.getPerceivedBrightness(), 0.51f, 0.01f);
}

TEST (KitDraw, KeyInkFollowsFinishStateAndAccent)
{
    const auto& k = glimrakit::inks();
    glimrakit::State plain, hover, disabled;
    hover.hover = true;
    disabled.disabled = true;
    // With a perceived brightness of about 0.89 this is far over the limit, so it brings out the
    // cases where the ink has to darken or change to suit the accent.
    const juce::Colour bright (0xffffe080);

    // Disabled outranks on: the disabled pearl keys are on and still get a faded or muted ink.
    // Hovering lifts the unlit pearl window ink from alpha 0.92 to full, while plain pearl keeps
    // its dark ink under the mouse. Soft chooses between white and dark ink by the accent's
    // brightness, and flat mixes the accent a quarter of the way to white.
    struct Case
    {
        const char* name;
        Finish finish;
        bool on;
        glimrakit::State state;
        juce::Colour accentColour, ink;
    } cases[] = {
        { "pearl window off", Finish::PearlWindow, false, plain, accent, k.light.withAlpha (0.92f) },
        { "pearl window off, hovered", Finish::PearlWindow, false, hover, accent, k.light },
        { "pearl window on: accent on white", Finish::PearlWindow, true, plain, accent, accent },
        { "pearl window on, bright accent", Finish::PearlWindow, true, plain, bright, glimrakit::Draw::accentOnWhite (bright) },
        { "metal off", Finish::Metal, false, plain, accent, k.light.withAlpha (0.86f) },
        { "metal on", Finish::Metal, true, plain, accent, k.darkInk },
        { "soft on, dark accent", Finish::Soft, true, plain, accent, juce::Colours::white },
        { "soft on, bright accent", Finish::Soft, true, plain, bright, k.darkInk },
        { "flat on", Finish::Flat, true, plain, accent, accent.interpolatedWith (juce::Colours::white, 0.25f) },
        { "glass on", Finish::Glass, true, plain, accent, juce::Colours::white },
        { "pearl off", Finish::Pearl, false, hover, accent, juce::Colour (0xff24262c) },
        { "pearl on, bright accent", Finish::Pearl, true, plain, bright, juce::Colour (0xff15171b) },
        { "pearl disabled", Finish::Pearl, true, disabled, accent, juce::Colour (0xff24262c).withAlpha (0.45f) },
        { "pearl window disabled", Finish::PearlWindow, true, disabled, accent, k.muted },
        { "metal disabled", Finish::Metal, false, disabled, accent, k.muted },
    };

    for (const auto& c : cases)
        EXPECT_EQ (glimrakit::Draw::keyInk (c.finish, c.on, c.state, c.accentColour).getARGB(), c.ink.getARGB()) << c.name;
}

class KitKeyText : public GuiFixture
{
};

TEST_F (KitKeyText, ShrinksAWideWordToNoLessThan72Percent)
{
    const juce::Rectangle<float> box (0, 0, 60, 20);

    // The margin is 8, so a 60 wide box offers 52 units. The last case offers just 2, far too
    // little for its word, and forces the lower size limit.
    struct Case
    {
        const char* text;
        float boxWidth;
    } cases[] = { { "mix", 60.0f }, { "electronic", 60.0f }, { "supercalifragilistic", 60.0f }, { "hip-hop", 10.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto upper = juce::String (c.text).toUpperCase();
        // Measured in upper case at full size and tracking, as the key would show it. The result
        // chooses the branch below, so the test does not depend on knowing which words are too
        // wide.
        const float natural = kitFonts.get (true, 11.0f, 0.14f).getStringWidthFloat (upper);
        const auto font = glimrakit::Draw::textFont (kitFonts, upper, c.boxWidth, 11.0f);

        if (natural <= c.boxWidth - 8.0f)
        {
            EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.14f);
            continue;
        }
        EXPECT_GE (font.getHeight(), 0.72f * 11.0f - 1e-4f);
        EXPECT_LT (font.getHeight(), 11.0f);
        // Shrunk text also gets tighter tracking, 0.1 in place of 0.14, so part of the width is
        // won before the letters get smaller.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
        // Either it fits the box less 8, or it stopped at the 72 % limit.
        if (font.getHeight() > 0.72f * 11.0f + 1e-3f)
        {
            // Applies above the limit of 0.72 x 11 = 7.92. At the limit itself the word may run
            // past the box, since readable size is put before fitting.
            EXPECT_LE (font.getStringWidthFloat (upper), c.boxWidth - 8.0f + 0.01f);
        }
    }

    // Drawn and placed alike: upper case, the same font.
    const auto glyphs = glyphsOf (60, 20, [&] (juce::Graphics& g)
                                  { glimrakit::Draw::text (g, kitFonts, "supercalifragilistic", box, juce::Colours::white, 11.0f); });
    ASSERT_FALSE (glyphs.empty());
    // The painted glyph has the limit size, so painting goes through the same fitting as the font
    // returned above.
    EXPECT_NEAR (glyphs.front().font.getHeight(), 0.72f * 11.0f, 1e-3f);

    glimra::Layout layout;
    // Adds its item to the layout passed in. The record holds the text as drawn, in capitals, and
    // the palette's text colour, as no ink is handed over.
    koltkit::keyText (layout, kitFonts, "Mix", box, 11.0f);
    ASSERT_EQ (layout.texts.size(), 1u);
    EXPECT_EQ (layout.texts[0].text, "MIX");
    EXPECT_TRUE (layout.texts[0].flag);
    EXPECT_EQ (layout.texts[0].colour, glimra::palette().text);
    EXPECT_EQ (layout.texts[0].justification, juce::Justification::centred);
}

TEST_F (KitKeyText, ALineBreakMakesTwoSmallerLinesAroundTheCentre)
{
    const juce::Rectangle<float> box (10, 10, 100, 40);
    // The line height is 2 + 11.04 = 13.04. The box's centre is at y 30, so the first line takes
    // 16.96 to 30 and the second 30 to 43.04, both inside the box from 10 to 50.
    const float lh = 2.0f + 0.92f * 12.0f;

    glimra::Layout layout;
    koltkit::keyText (layout, kitFonts, "Layer\nsolo", box, 12.0f);
    ASSERT_EQ (layout.texts.size(), 2u);
    EXPECT_EQ (layout.texts[0].text, "LAYER");
    EXPECT_EQ (layout.texts[1].text, "SOLO");
    expectRect (layout.texts[0].box, { 10, 30 - lh, 100, lh });
    expectRect (layout.texts[1].box, { 10, 30, 100, lh });
    for (const auto& t : layout.texts)
    {
        EXPECT_FLOAT_EQ (t.font.getHeight(), 0.92f * 12.0f);
        EXPECT_TRUE (t.box.contains (t.ink())) << t.text;
    }
    // The ink boxes must not overlap, which the touching line boxes alone would not prove.
    EXPECT_LE (layout.texts[0].ink().getBottom(), layout.texts[1].ink().getY());

    const auto glyphs = glyphsOf (120, 60, [&] (juce::Graphics& g)
                                  { glimrakit::Draw::text (g, kitFonts, "Layer\nsolo", box, juce::Colours::white, 12.0f); });
    // Five letters and four. The line break itself draws nothing, so index 5 starts the second
    // line.
    ASSERT_EQ (glyphs.size(), 9u);
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        EXPECT_NEAR (glyphs[i].font.getHeight(), 0.92f * 12.0f, 1e-3f);
        if (i < 5)
        {
            // A glyph's position is its baseline, so the first line's letters sit above the centre
            // and the second line's baseline falls below it.
            EXPECT_LT (glyphs[i].position.y, 30.0f) << "first line ends at the centre";
        }
        else
        {
            EXPECT_GT (glyphs[i].position.y, 30.0f) << "second line starts at the centre";
        }
    }
}

// The key is a member and is built after the fixture's own members, so the fonts and the message
// manager it relies on already exist. It is also destroyed before them.
class KitFootKey : public GuiFixture
{
protected:
    // The editor's LAYER SOLO key.
    koltkit::FootKey key { kitFonts, Finish::PearlWindow, "Layer Solo", "LAYER SOLO", accent, true, Icon::None };

    // The fixture's SetUp runs first, as it supplies the headless screen and checks the fonts. An
    // override that left out this call would lose both.
    void SetUp() override
    {
        GuiFixture::SetUp();
        key.setBounds (0, 0, 170, 36);
        key.setVisible (true);
    }
};

TEST_F (KitFootKey, PlacesItsTextRightOfTheLampColumn)
{
    EXPECT_EQ (key.getName(), "Layer Solo");
    EXPECT_EQ (key.getTitle(), "Layer Solo");
    EXPECT_EQ (key.getButtonText(), "LAYER SOLO");

    // The body is the key inset by 0.5 at the sides and 1 at top and bottom, 169 x 34. The lamp
    // column is 0.9 of its height, so the text box runs from 31.1 to 157.6.
    const auto layout = key.checkLayout();
    ASSERT_EQ (layout.texts.size(), 1u);
    ASSERT_EQ (layout.shapes.size(), 1u);
    const auto& t = layout.texts[0];
    // Body 34 high: a lamp column of 30.6, and 11.9 kept free at the right.
    expectRect (t.box, { 0.5f + 30.6f, 1.0f, 169.0f - 30.6f - 11.9f, 34.0f }, 1e-3f);
    EXPECT_FLOAT_EQ (t.font.getHeight(), 12.0f);
    EXPECT_TRUE (t.box.contains (t.ink()));
    EXPECT_EQ (layout.shapes[0].kind, 0);
    // The shape record covers the full bounds, not the inset body that the text is placed in.
    EXPECT_EQ (layout.shapes[0].box, juce::Rectangle<float> (0, 0, 170, 36));

    koltkit::FootKey iconKey { kitFonts, Finish::Flat, "Freeze", "FREEZE", accent, false, Icon::Snowflake };
    iconKey.setBounds (0, 0, 120, 30);
    const auto iconLayout = iconKey.checkLayout();
    ASSERT_EQ (iconLayout.texts.size(), 1u);
    // Without a lamp the text starts at the body's left edge. A square as wide as the body is
    // high, 28, is kept free at the right, so the box ends at 91.5.
    expectRect (iconLayout.texts[0].box, { 0.5f, 1.0f, 119.0f - 28.0f, 28.0f }, 1e-3f);
    // 11.76 is 0.42 x 28. The 34 high body above has 12, not 0.42 x 34 = 14.28, so text does not
    // simply grow with the key.
    EXPECT_FLOAT_EQ (iconLayout.texts[0].font.getHeight(), 11.76f);
}

TEST_F (KitFootKey, LampAndTextShowTheToggleState)
{
    // Lamp: 0.25 h + (0.9 h - 0.25 h) / 2 right of the body's left edge, diameter 0.22 h.
    const juce::Point<float> lamp (0.5f + 19.55f, 1.0f + 17.0f);
    // In key units and taken once for both states. It is doubled later to match the picture's two
    // pixels per unit.
    const auto inkBox = key.checkLayout().texts[0].ink().getSmallestIntegerContainer();

    struct Case
    {
        bool on;
        juce::Colour text;
    } cases[] = { { false, glimrakit::inks().light.withAlpha (0.92f) }, { true, accent } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.on ? "on" : "off");
        // Changes the look without notifying anyone, so no click handler takes part in this test.
        key.setToggleState (c.on, juce::dontSendNotification);
        // Over black, as the key is translucent when off.
        const auto image = render (170, 36, 2.0f, [&] (juce::Graphics& g)
                                   { key.paintEntireComponent (g, false); });
        const auto centre = image.getPixelAt (juce::roundToInt (lamp.x * 2), juce::roundToInt (lamp.y * 2));
        // The lamp's radius is about 3.7 units, so a point 6 to the right of its centre is outside
        // the dot but still inside the glow.
        const auto body = image.getPixelAt (juce::roundToInt ((lamp.x + 6.0f) * 2), juce::roundToInt (lamp.y * 2));

        if (c.on)
        {
            EXPECT_TRUE (near (centre, accent, 6)) << centre.toDisplayString (true);
            // A neutral white body would have equal red and blue. The difference of over 20 is
            // what proves the tint.
            EXPECT_GT (body.getBlue(), body.getRed() + 20) << "the accent glow around the lamp";
            EXPECT_GT (body.getPerceivedBrightness(), 0.6f) << "a white pearl body";
        }
        else
        {
            EXPECT_GT (centre.getPerceivedBrightness(), body.getPerceivedBrightness() + 0.15f) << "a pale dot on frosted glass";
            EXPECT_LT (body.getPerceivedBrightness(), 0.3f) << "frosted glass over the dark backdrop";
        }

        // The text's core pixels carry its ink (over black, an alpha of 0.92 is grey 225).
        const auto shown = c.on ? c.text : c.text.withAlpha (1.0f).darker (0.0f).interpolatedWith (juce::Colours::black, 0.08f);
        // Requires more than 20 matching pixels, so a few blended edge pixels are not enough to
        // pass for real letter strokes.
        EXPECT_GT (countPixels (image, inkBox * 2, shown, 24), 20) << shown.toDisplayString (true);
    }
}

TEST_F (KitFootKey, AContextClickCallsBackAndNeverPressesTheKey)
{
    int rightClicks = 0, clicks = 0;
    key.onRightClick = [&]
    { ++rightClicks; };
    key.onClick = [&]
    { ++clicks; };
    // Makes a wrongly accepted press visible in the toggle state as well as in the click count.
    key.setClickingTogglesState (true);
    Pointer mouse (key);

    mouse.click ({ 80, 18 }, Pointer::right());
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (key.getToggleState());

    // A context press that moves a pixel before its release presses nothing either.
    mouse.down ({ 80, 18 }, Pointer::right());
    mouse.drag ({ 81, 18 });
    key.setState (juce::Button::buttonDown);  // what a drag over the key does in a window
    mouse.up ({ 81, 18 });
    // One more call for the second gesture, moved or not. A callback on both press and release
    // would give a higher count.
    EXPECT_EQ (rightClicks, 2);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (key.isDown());
    EXPECT_FALSE (key.getToggleState());

    // An ordinary click after two context presses must still work, which shows that neither left
    // the key blocked.
    mouse.click ({ 80, 18 });
    EXPECT_EQ (rightClicks, 2);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (key.getToggleState());

    // Without a callback a context click does nothing at all.
    key.onRightClick = nullptr;
    // The toggle state was turned on by the click before, so it must still be on here. Treating
    // this press as a normal click would turn it off.
    mouse.click ({ 80, 18 }, Pointer::right());
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (key.getToggleState());
}

TEST (KitIcons, ShapesAreSizedByTheShorterSideAroundTheCentre)
{
    // A box 10 wide and 20 high: s = 10 around (5, 10).
    const juce::Rectangle<float> box (0, 0, 10, 20);

    // Sizes are fractions of s: the small square is 0.48 s, so 4.8 wide from 5 - 2.4 = 2.6 and 10
    // - 2.4 = 7.6. The triangle is not centred by its bounds; it spans 2.8 to 8 and so sits 0.4 to
    // the right.
    struct Case
    {
        Icon icon;
        juce::Rectangle<float> bounds;
    } cases[] = {
        { Icon::TriangleRight, { 2.8f, 7.2f, 5.2f, 5.6f } },
        { Icon::SmallSquare, { 2.6f, 7.6f, 4.8f, 4.8f } },
        { Icon::Download, { 2.0f, 6.6f, 6.0f, 6.9f } },
        { Icon::Cross, { 2.2f, 7.2f, 5.6f, 5.6f } },
        { Icon::Grip, { 3.5f, 7.5f, 3.0f, 5.0f } },
        { Icon::Square, { 2.0f, 7.0f, 6.0f, 6.0f } },
        { Icon::Dot, { 3.2f, 8.2f, 3.6f, 3.6f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.icon);
        expectRect (glimrakit::iconPath (c.icon, box).getBounds(), c.bounds, 0.1f);  // curve control points count in a path's bounds
    }

    // Goes through the icons by number and asks two things of each: a path that is not empty and
    // one that stays in its square. An icon added after 14 needs this range and the check on 15
    // below moved.
    for (int i = 1; i <= 14; ++i)
    {
        const auto bounds = glimrakit::iconPath ((Icon) i, box).getBounds();
        EXPECT_FALSE (bounds.isEmpty()) << i;
        // Tests against the centred 10 x 10 square and not the full box, so an icon sized by the
        // longer side of 20 is caught.
        EXPECT_TRUE (juce::Rectangle<float> (0, 5, 10, 10).contains (bounds)) << i << " " << bounds.toString();
    }

    EXPECT_TRUE (glimrakit::iconPath (Icon::None, box).isEmpty());
    // A number past the last icon gives an empty path, just like None, so callers can draw the
    // result without checking it first.
    EXPECT_TRUE (glimrakit::iconPath ((Icon) 15, box).isEmpty());
}
}  // namespace
