// The knob painter: arc and pointer, the inside ink over the frosted window,
// its image cache and the state rings.

#include "kit/Knob.h"
#include "kit/KnobPainter.h"
#include "kit/Palette.h"
#include "tests/kit/GuiFixture.h"

namespace
{
using glimrakit::Finish;
using glimrakit::KnobPainter;
using glimrakit::KnobSize;
using testkit::GuiFixture;

// The hue does the measuring: red 61 against blue 255 sets the arc and glow apart from the neutral
// greys of body, pointer and text.
const juce::Colour accent (0xff3d7bff);
const juce::Point<float> centre (100, 100);

// The software image type keeps the pixels in plain memory on every platform. The image is not
// cleared on creation because the fill overwrites every pixel at once.
juce::Image filled (juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 120, 120, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

class KitKnobPainter : public GuiFixture
{
protected:
    // The painter comes in by non-const reference, so its image cache lives on from one call to
    // the next. The cache tests rely on that. The diameter is fixed at 150, and the default centre
    // is the middle of the 200 by 200 canvas.
    static juce::Image paint (KnobPainter& painter, float proportion, glimrakit::State state = {}, float scale = 1.0f, juce::Point<float> at = centre, juce::Colour background = juce::Colours::black)
    {
        return render (
            200,
            200,
            scale,
            [&] (juce::Graphics& g)
            { painter.draw (g, at, 150, proportion, state); },
            background);
    }

    // Angles run clockwise from twelve o'clock, hence sine for x and a subtracted cosine for y,
    // which grows downwards. Radius 10 at angle 0 gives (100, 90), or pixel (200, 180) at scale 2.
    static juce::Point<int> onCircle (float radius, float angle, float scale = 1.0f)
    {
        return juce::Point<float> ((centre.x + radius * std::sin (angle)) * scale, (centre.y - radius * std::cos (angle)) * scale).roundToInt();
    }

    static int accentPixels (const juce::Image& image) { return countPixels (image, image.getBounds(), accent, 40); }
};

TEST_F (KitKnobPainter, TheLowEndDrawsNoArcButThePointer)
{
    for (auto finish : { Finish::PearlWindow, Finish::Glass, Finish::Soft, Finish::Metal })
    {
        SCOPED_TRACE ((int) finish);
        KnobPainter painter (finish, KnobSize::Big, accent);
        EXPECT_EQ (accentPixels (paint (painter, 0.0f)), 0) << "no arc, glow or shadow";
        // The counter-check: without it, a painter that never used the accent at all would pass
        // the zero above.
        EXPECT_GT (accentPixels (paint (painter, 0.5f)), 100);
    }

    // The pearl window's pointer crosses the ring at the low end (225 degrees).
    KnobPainter painter (Finish::PearlWindow, KnobSize::Big, accent);
    const auto g = glimrakit::KnobGeometry::make (Finish::PearlWindow, 150, KnobSize::Big);
    const auto image = paint (painter, 0.0f);
    // Halfway between the window's rim and the inner edge of the arc, where only the pointer can
    // be. With the figures for 150 this is (52.6875 + 65.1875) / 2 = 58.9375, so at 225 degrees
    // the probe is pixel (58, 142), lower left.
    const auto mid = onCircle ((g.windowRadius + 1.5f + g.arcRadius - g.arcWidth / 2.0f - 1.0f) / 2.0f, painter.startAngle);
    EXPECT_TRUE (near (image.getPixelAt (mid.x, mid.y), juce::Colour (0xff23252b), 30)) << image.getPixelAt (mid.x, mid.y).toDisplayString (true);
}

TEST_F (KitKnobPainter, InsideInkFollowsTheFrostBeforeAndAfterTheFirstPaint)
{
    // The ink is the colour expected for text inside the disc. An empty backdrop counts as dark
    // for the pearl window, while metal keeps its light ink even over a white scene.
    struct Case
    {
        const char* name;
        Finish finish;
        juce::Image backdrop;
        juce::Colour ink;
    } cases[] = {
        { "pearl window, white scene", Finish::PearlWindow, filled (juce::Colours::white), juce::Colour (0xff15171b) },
        { "pearl window, dark scene", Finish::PearlWindow, filled (juce::Colour (0xff101216)), glimrakit::inks().light },
        { "pearl window, no scene", Finish::PearlWindow, {}, glimrakit::inks().light },
        { "glass, white scene", Finish::Glass, filled (juce::Colours::white), juce::Colour (0xff15171b) },
        { "pearl", Finish::Pearl, filled (juce::Colours::white), juce::Colour (0xff1d1f24) },
        { "metal", Finish::Metal, filled (juce::Colours::white), glimrakit::inks().light },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        glimrakit::Knob knob (kitFonts, c.finish, KnobSize::Big, "Thump", accent);
        // Set before anything asks for the ink, since no image has been built yet and the answer
        // has to come from the backdrop itself.
        knob.painter.backdrop = c.backdrop;
        knob.diameter = 150;
        knob.centre = { 115, 103 };
        knob.setBounds (0, 0, 230, 224);
        knob.texts.value = "35 %";

        // Taken before the first paint, when the painter has no cached image to consult.
        const auto before = knob.layout();
        EXPECT_EQ (knob.painter.insideInk(), c.ink);
        // This paint builds the base image. If the frost measured there disagreed with the earlier
        // estimate, the texts would change colour after the first frame.
        render (knob, 2.0f);
        EXPECT_EQ (knob.painter.insideInk(), c.ink);
        const auto after = knob.layout();

        // Stops the test here on a mismatch, because the loop indexes both lists by the size of
        // the second.
        ASSERT_EQ (before.texts.size(), after.texts.size());
        for (size_t i = 0; i < after.texts.size(); ++i)
        {
            EXPECT_EQ (before.texts[i].colour, after.texts[i].colour) << after.texts[i].text;
            EXPECT_EQ (before.texts[i].haloColour, after.texts[i].haloColour) << after.texts[i].text;
        }
    }
}

TEST_F (KitKnobPainter, TheBaseImageIsBuiltOncePerScaleDiameterAndFinish)
{
    KnobPainter painter (Finish::PearlWindow, KnobSize::Big, accent);
    painter.backdrop = filled (juce::Colours::white);

    paint (painter, 0.3f);
    paint (painter, 0.8f, {}, 1.0f, { 90.4f, 100 });
    EXPECT_EQ (painter.builds, 1) << "value, state and position reuse the image";
    // 13.125 is this finish's shadow margin at diameter 150. The side is 150 + 2 * 17.125 =
    // 184.25, rounded up to 185 so that the last partial pixel is not cut off.
    EXPECT_EQ (painter.baseImage.getWidth(), (int) std::ceil (150 + 2 * (13.125f + 4)));

    paint (painter, 0.3f, {}, 2.0f);
    EXPECT_EQ (painter.builds, 2);
    // The scaled side is rounded up, not the side before scaling.
    EXPECT_EQ (painter.baseImage.getWidth(), (int) std::ceil (painter.baseSide * 2));
    paint (painter, 0.3f, {}, 2.0f);
    EXPECT_EQ (painter.builds, 2);

    // A new scene is taken in only after the owner resets the key.
    painter.backdrop = filled (juce::Colours::black);
    paint (painter, 0.3f, {}, 2.0f);
    EXPECT_EQ (painter.builds, 2);
    // The flag still describes the white scene, as it is measured together with the image and not
    // on each paint.
    EXPECT_TRUE (painter.frostIsLight);
    // No real paint has scale 0, so the next one cannot match the key and has to rebuild.
    painter.cachedScale = 0;
    paint (painter, 0.3f, {}, 2.0f);
    EXPECT_EQ (painter.builds, 3);
    EXPECT_FALSE (painter.frostIsLight);

    // The finish is part of the key, so changing it needs no reset by hand.
    painter.finish = Finish::Glass;
    paint (painter, 0.3f, {}, 2.0f);
    EXPECT_EQ (painter.builds, 4);
}

TEST_F (KitKnobPainter, ItsCornerSnapsToWholeDevicePixels)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        KnobPainter painter (Finish::Metal, KnobSize::Big, accent);
        // This paint is needed first: it fills in baseSide, which the next lines read.
        paint (painter, 0.6f, {}, scale);
        // A centre whose image corner lies on a whole pixel, then nudged by less than half a device pixel.
        const float half = painter.baseSide / 2.0f;
        // Moves the image corner down to a whole pixel and adds the half side back. With a half
        // side of 90.3 the corner 9.7 becomes 9 and the centre 99.3. A whole pixel at 1x is also
        // whole at 2x.
        const juce::Point<float> onGrid (std::floor (centre.x - half) + half, std::floor (centre.y - half) + half);
        const auto reference = paint (painter, 0.6f, {}, scale, onGrid);
        // Dividing by the scale keeps the nudge at 0.2 device pixels, right and up, so rounding
        // has to return the same corner in both directions.
        const auto shifted = paint (painter, 0.6f, {}, scale, onGrid + juce::Point<float> (0.2f / scale, -0.2f / scale));
        int different = 0;
        // Every pixel is compared exactly, so the arc and pointer must follow the snapped corner
        // too, not just the cached image.
        for (int y = 0; y < reference.getHeight(); ++y)
            for (int x = 0; x < reference.getWidth(); ++x)
                different += reference.getPixelAt (x, y) != shifted.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (different, 0) << "a fraction of a device pixel moves nothing";
    }
}

TEST_F (KitKnobPainter, DisabledDrawsNoGlowAtReducedOpacity)
{
    glimrakit::State disabled;
    disabled.disabled = true;

    // Soft has the widest glow; pearl an opaque body to measure the opacity on.
    KnobPainter soft (Finish::Soft, KnobSize::Big, accent);
    const auto image = paint (soft, 0.7f, disabled);
    // Catches the full accent only; a thin glow would slip past this tolerance, which is why the
    // next count looks at hue.
    EXPECT_EQ (accentPixels (image), 0);
    // The accent's blue exceeds its red by 194, so over black a tint of little more than 6 %
    // already passes the margin of 12.
    int bluish = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            bluish += image.getPixelAt (x, y).getBlue() > image.getPixelAt (x, y).getRed() + 12 ? 1 : 0;
    EXPECT_EQ (bluish, 0) << "not even a faint glow";
    EXPECT_GT (countPixels (image, image.getBounds(), glimrakit::inks().muted, 6), 50) << "the arc in the muted ink";

    KnobPainter pearl (Finish::Pearl, KnobSize::Big, accent);
    const auto lit = paint (pearl, 0.7f, {}, 1.0f, centre, juce::Colours::black);
    const auto dim = paint (pearl, 0.7f, disabled, 1.0f, centre, juce::Colours::black);
    // Pixel (110, 130), about 32 from the centre and so well inside the body.
    const auto body = centre.translated (10, 30).roundToInt();
    // Over black, brightness falls in step with opacity: a lit value of 0.9 should read about
    // 0.405 when disabled. A lighter background would add its own share.
    EXPECT_NEAR (dim.getPixelAt (body.x, body.y).getBrightness(), 0.45f * lit.getPixelAt (body.x, body.y).getBrightness(), 0.03f);
}

TEST_F (KitKnobPainter, LearnAndFocusRingsAroundTheArc)
{
    KnobPainter painter (Finish::PearlWindow, KnobSize::Big, accent);
    const auto g = glimrakit::KnobGeometry::make (Finish::PearlWindow, 150, KnobSize::Big);
    // 2.5 outside the arc's outer edge: 67.78125 + 1.59375 + 2.5 = 71.875, which puts the probe at
    // pixel (100, 28).
    const float ring = g.arcRadius + g.arcWidth / 2.0f + 2.5f;
    const auto top = onCircle (ring, 0.0f);

    glimrakit::State learning, focus;
    learning.learning = true;
    focus.focus = true;

    EXPECT_TRUE (near (paint (painter, 0.5f, learning).getPixelAt (top.x, top.y), juce::Colour (0xffffb020), 12));
    const auto focused = paint (painter, 0.5f, focus).getPixelAt (top.x, top.y);
    // Only the hue is checked here, since blue well above red is enough to tell the focus ring
    // from the black ground and the amber one.
    EXPECT_GT (focused.getBlue(), focused.getRed() + 40) << focused.toDisplayString (true);
    // Without a state there is no amber at this spot. The wide tolerance of 60 makes this a
    // stricter demand, as even a rough match fails.
    EXPECT_FALSE (near (paint (painter, 0.5f).getPixelAt (top.x, top.y), juce::Colour (0xffffb020), 60));
}
}  // namespace
