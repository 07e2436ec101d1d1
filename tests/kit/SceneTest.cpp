// The scene art at every pixel scale, its crops and fallback, and the light
// leaves that add their bitmaps onto it.

#include "kit/Palette.h"
#include "kit/SceneArt.h"
#include "kit/motion/LightLeaf.h"
#include "kit/motion/LogoView.h"
#include "tests/kit/GuiFixture.h"

namespace
{
using juce::Colour;

using testkit::filled;

// Replaces a bitmap by plain colour at both resolutions.
void paintOver (SceneArt::Scaled& s, Colour c)
{
    // Both resolutions are replaced together, because which one is used depends on the scale a
    // test renders at.
    s.x1 = filled ((int) s.area.getWidth(), (int) s.area.getHeight(), c);
    s.x2 = filled ((int) s.area.getWidth() * 2, (int) s.area.getHeight() * 2, c);
    // A copy rescaled from the old bitmap would otherwise be reused for the same scale. A
    // cachedScale of -1 matches no real scale, so the next odd scale builds a new copy.
    s.cached = {};
    s.cachedScale = -1.0f;
}

// Counts pixels where red, green or blue differs by more than the tolerance: with 3, 100 against
// 103 is equal and 104 is not. Alpha is ignored. Images of different size give -1, which fails a
// check for 0 as well as one for more than some count.
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance || std::abs (p.getBlue() - q.getBlue()) > tolerance) ? 1 : 0;
        }
    return n;
}

class KitScene : public testkit::GuiFixture
{
protected:
    // The canvas under a rectangle as the editor paints it: scene, then slot.
    static juce::Image canvasUnder (SceneArt& art, juce::Rectangle<int> r, float scale)
    {
        // The rectangle's position is passed as the origin, so that canvas point lands on pixel
        // (0, 0). The scene goes first because the slot darkens what is already drawn.
        return render (r.getWidth(), r.getHeight(), scale, [&] (juce::Graphics& g)
                       {
            art.draw (g, r.getPosition().toFloat());
            motion::LogoView::darkenSlot (g, r.getPosition().toFloat()); });
    }
};

TEST_F (KitScene, LoadsEveryBitmapAtBothResolutions)
{
    SceneArt art;
    const struct
    {
        // The bitmap is a reference into art, so the table checks the loaded object itself.
        const char* name;
        SceneArt::Scaled& bitmap;
        juce::Rectangle<float> area;
    } cases[] = {
        { "scene", art.scene, { 0, 40, 960, 504 } },
        { "pulse", art.pulse, { 286, 326, 388, 54 } },
        { "glimras", art.glimras, { 396, 158, 244, 94 } },
        { "sheen", art.sheen, { 396, 252, 172, 74 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.bitmap.area, c.area);
        EXPECT_EQ (c.bitmap.x1.getWidth(), (int) c.area.getWidth());
        EXPECT_EQ (c.bitmap.x1.getHeight(), (int) c.area.getHeight());
        EXPECT_EQ (c.bitmap.x2.getWidth(), 2 * (int) c.area.getWidth());
        EXPECT_EQ (c.bitmap.x2.getHeight(), 2 * (int) c.area.getHeight());
    }
    // Asking for a name that is not there yields a null image, not an error.
    EXPECT_TRUE (SceneArt::image ("scene@3x.jpg").isNull());
    EXPECT_TRUE (SceneArt::image ("scene1x_jpg").isNull()) << "found by file name, not identifier";
}

TEST_F (KitScene, OneAndTwoTimesAreCopiedPixelForPixelOtherScalesRescaledOnce)
{
    SceneArt art;
    auto& s = art.scene;
    // Copies of a juce::Image share their pixel storage, so equal storage proves that the bitmap
    // itself was handed out, which comparing colours could not.
    EXPECT_EQ (s.imageFor (1.0f).getPixelData(), s.x1.getPixelData());
    EXPECT_EQ (s.imageFor (2.0f).getPixelData(), s.x2.getPixelData());
    EXPECT_TRUE (s.cached.isNull()) << "no copy for the two native scales";

    // Drawn at 1 and 2 the scene is its bitmap exactly.
    for (int scale : { 1, 2 })
    {
        // The origin (0, 40) is the scene's top left on the canvas, so bitmap and picture line up
        // exactly and any resampling would show up as a difference.
        const auto drawn = render (960, 504, (float) scale, [&] (juce::Graphics& g)
                                   { art.draw (g, { 0.0f, 40.0f }); });
        EXPECT_EQ (differingPixels (drawn, scale == 1 ? s.x1 : s.x2), 0) << scale;
    }

    // 1.5: the 2x bitmap, rescaled once and reused by every later draw.
    const auto& at15 = s.imageFor (1.5f);
    // 960 x 1.5 is 1440 and 504 x 1.5 is 756.
    EXPECT_EQ (at15.getWidth(), 1440);
    EXPECT_EQ (at15.getHeight(), 756);
    EXPECT_FLOAT_EQ (s.cachedScale, 1.5f);
    const auto* pixels = s.cached.getPixelData();
    EXPECT_EQ (differingPixels (at15, s.x2.rescaled (1440, 756, juce::Graphics::highResamplingQuality), 3), 0);
    // Together with the check before it, this proves which source was used: the result is within 3
    // of the rescaled 2x bitmap and clearly different from the rescaled 1x one.
    EXPECT_GT (differingPixels (at15, s.x1.rescaled (1440, 756, juce::Graphics::highResamplingQuality), 3), 1000) << "made from the sharper bitmap";
    SceneArt again;
    EXPECT_EQ (differingPixels (at15, again.scene.imageFor (1.5f)), 0) << "the same bitmap, the same pixels";
    for (int i = 0; i < 2; ++i)
        render (100, 100, 1.5f, [&] (juce::Graphics& g)
                { art.draw (g, { 200.0f, 200.0f }); });
    // This has to be compared before another scale is requested: there is a single cached image
    // with a single cachedScale, and the 0.5 below needs a different one.
    EXPECT_EQ (s.cached.getPixelData(), pixels);

    // Below 1 the 1x bitmap is the source; one missing bitmap, the other one.
    EXPECT_EQ (differingPixels (s.imageFor (0.5f), s.x1.rescaled (480, 252, juce::Graphics::highResamplingQuality), 3), 0);
    // The members are the 1x bitmap, the 2x bitmap, the area, the cached copy and its scale. Here
    // the 2x bitmap is null, so a request for scale 2 has to enlarge the 1x one to 1920.
    SceneArt::Scaled only1 { s.x1, {}, s.area, {}, -1.0f };
    EXPECT_EQ (only1.imageFor (2.0f).getWidth(), 1920);
    EXPECT_NE (only1.imageFor (2.0f).getPixelData(), s.x2.getPixelData());
    SceneArt::Scaled only2 { {}, s.x2, s.area, {}, -1.0f };
    // The reverse case: the 1920 wide bitmap is halved to serve scale 1.
    EXPECT_EQ (only2.imageFor (1.0f).getWidth(), 960);
}

TEST_F (KitScene, CropsComeFromTheBitmapOfTheirScale)
{
    SceneArt art;
    const auto crop = art.crop ({ 93, 243, 150, 150 }, 2.0f);
    EXPECT_EQ (crop.getWidth(), 300);
    EXPECT_EQ (crop.getHeight(), 300);
    // Crop rectangles are in canvas coordinates and the scene starts at y 40, so the source is
    // found at x 93 x 2 = 186 and y (243 - 40) x 2 = 406.
    EXPECT_EQ (differingPixels (crop, art.scene.x2.getClippedImage ({ 186, 406, 300, 300 })), 0);

    const auto one = art.crop ({ 93, 243, 150, 150 }, 1.0f);
    EXPECT_EQ (differingPixels (one, art.scene.x1.getClippedImage ({ 93, 203, 150, 150 })), 0);
    EXPECT_EQ (art.crop ({ 0, 100, 0, 3 }, 2.0f).getWidth(), 1) << "never an empty image";
}

TEST_F (KitScene, WithoutItsBitmapTheSceneIsADimAccentGlow)
{
    SceneArt art;
    // Assigning an empty value also wipes the area, which the fallback still needs to know where
    // to paint, so it is put back on the next line.
    art.scene = {};
    art.scene.area = { 0, 40, 960, 504 };
    const auto accent = glimra::palette().accent;
    // The background is magenta, a colour far from the fallback's, so pixels that were not painted
    // can be told apart.
    const auto image = render (
        960,
        600,
        1.0f,
        [&] (juce::Graphics& g)
        { art.draw (g, {}); },
        juce::Colours::magenta);

    EXPECT_TRUE (near (image.getPixelAt (480, 230), accent.withMultipliedBrightness (0.3f).withMultipliedSaturation (0.8f), 3)) << image.getPixelAt (480, 230).toDisplayString (true);
    // Row 543 is the last one of the scene (40 + 504 = 544), so this samples the dark corner of
    // the glow and shows that the fill reaches the edge.
    EXPECT_TRUE (near (image.getPixelAt (0, 543), Colour (0xff050807), 3)) << image.getPixelAt (0, 543).toDisplayString (true);
    EXPECT_TRUE (near (image.getPixelAt (480, 20), juce::Colours::magenta, 0)) << "only the scene area is filled";
    EXPECT_TRUE (near (image.getPixelAt (480, 570), juce::Colours::magenta, 0));

    // Crops and leaves show the same fallback.
    const auto crop = art.crop ({ 400, 200, 160, 60 }, 2.0f);
    // Both images are 320 by 120 device pixels. One level of tolerance leaves room for rounding in
    // the gradient.
    const auto canvas = render (160, 60, 2.0f, [&] (juce::Graphics& g)
                                { art.draw (g, { 400.0f, 200.0f }); });
    EXPECT_EQ (differingPixels (crop, canvas, 1), 0);
}

TEST_F (KitScene, LogoSlotDarkensAnEllipseBehindTheLogoBlock)
{
    const auto image = render (
        960,
        600,
        1.0f,
        [] (juce::Graphics& g)
        { motion::LogoView::darkenSlot (g, {}); },
        juce::Colours::white);
    // Samples run from the centre along both axes. 125 / 0.62 is about 202 and 37 / 0.62 about 60,
    // so the points at 203 and 63 lie just outside the ellipse and must stay white.
    const struct
    {
        int x, y;
        float alpha;
    } cases[] = {
        { 480, 100, 0.62f },
        { 480 + 125, 100, 0.42f },  // 0.62 of the radius
        { 480, 100 + 37, 0.42f },
        { 480 + 203, 100, 0.0f },
        { 480, 100 + 63, 0.0f },
    };
    // On white the remaining value is 255 x (1 - alpha): 0.62 leaves about 97 and 0.42 about 148.
    for (const auto& c : cases)
        EXPECT_NEAR (image.getPixelAt (c.x, c.y).getRed(), 255.0f * (1.0f - c.alpha), 3.0f) << c.x << ", " << c.y;

    // With an origin it lands on the same canvas point.
    const auto shifted = render (
        392,
        110,
        1.0f,
        [] (juce::Graphics& g)
        { motion::LogoView::darkenSlot (g, { 284.0f, 44.0f }); },
        juce::Colours::white);
    EXPECT_EQ (differingPixels (shifted, image.getClippedImage ({ 284, 44, 392, 110 }), 1), 0);
}

TEST_F (KitScene, UnlitLeafShowsExactlyTheCanvasUnderIt)
{
    SceneArt art;
    motion::LightLeaf glimras (art, art.glimras, art.glimras.area, 13, 0.0f, 1.25f, "glimras");
    EXPECT_EQ (glimras.getBounds(), juce::Rectangle<int> (396, 158, 244, 94));
    EXPECT_EQ (glimras.getName(), "glimras");
    EXPECT_TRUE (glimras.isOpaque());
    // 13 steps plus one entry for the unlit picture at frame -1, so a frame is stored at index
    // frame + 1.
    EXPECT_EQ (glimras.frameCache.size(), 14u);

    for (float scale : { 1.0f, 2.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // An opaque leaf hides its parent and has to paint the scene and the slot itself; this is
        // the picture it must reproduce.
        const auto canvas = canvasUnder (art, glimras.getBounds(), scale);
        glimras.frame = -1;
        EXPECT_EQ (differingPixels (render (glimras, scale), canvas), 0);
        // Step 0 of a leaf that starts dark looks the same.
        glimras.frame = 0;
        EXPECT_EQ (differingPixels (render (glimras, scale), canvas), 0);
        // Its top step is lit.
        glimras.frame = 12;
        EXPECT_GT (differingPixels (render (glimras, scale), canvas, 20), 100);
    }
}

TEST_F (KitScene, LightIsAddedPerChannelSaturatingAtWhite)
{
    SceneArt art;
    // Flat grey 128 makes the sums predictable; the pulse area starts at y 326, well below the
    // darkened slot.
    paintOver (art.scene, Colour (0xff808080));
    paintOver (art.pulse, Colour (0xffffffff));
    motion::LightLeaf white (art, art.pulse, art.pulse.area, 13, 0.0f, 1.25f, "pulse");
    white.frame = 12;  // 1.25 times the light
    const auto lit = render (white, 1.0f);
    // A wrapping add would give (128 + 318) mod 256 = 190.
    const auto inside = lit.getPixelAt (194, 27);
    // (194, 27) is the middle of the 388 by 54 leaf, away from its unlit border. 128 + 318 is 446
    // there, which has to be cut to 255.
    EXPECT_EQ (inside.getRed(), 255);
    EXPECT_EQ (inside.getGreen(), 255);
    EXPECT_EQ (inside.getBlue(), 255);

    // Below saturation the light adds exactly light x brightness.
    paintOver (art.pulse, Colour (0xff402010));
    // A new leaf is made because the first one keeps its composed pictures in frameCache, and
    // those hold the white light.
    motion::LightLeaf dim (art, art.pulse, art.pulse.area, 13, 0.0f, 1.25f, "pulse");
    dim.frame = 12;
    const auto some = render (dim, 1.0f).getPixelAt (194, 27);
    // 320 / 256 is the brightness 1.25 in whole numbers. Red is 128 + 80 = 208, green 128 + 40 =
    // 168 and blue 128 + 20 = 148.
    EXPECT_EQ (some.getRed(), 128 + 0x40 * 320 / 256);
    EXPECT_EQ (some.getGreen(), 128 + 0x20 * 320 / 256);
    EXPECT_EQ (some.getBlue(), 128 + 0x10 * 320 / 256);
}

TEST_F (KitScene, SheenStartsAtHalfStrength)
{
    SceneArt art;
    motion::LightLeaf sheen (art, art.sheen, art.sheen.area, 9, 0.5f, 1.5f, "kit sheen");
    EXPECT_FLOAT_EQ (sheen.brightnessOf (0), 0.5f);
    EXPECT_FLOAT_EQ (sheen.brightnessOf (8), 1.5f);
    // Frame -1 has no light, even for a leaf whose first step is already at half strength.
    EXPECT_FLOAT_EQ (sheen.brightnessOf (-1), 0.0f);

    sheen.frame = 0;
    const auto lit = render (sheen, 2.0f);
    sheen.frame = -1;
    const auto unlit = render (sheen, 2.0f);
    // Read after rendering at scale 2, so that its pixels line up with those of the two pictures.
    const auto& light = sheen.light;
    // Wherever the light is bright, step 0 adds half of it.
    int checked = 0;
    // The margin of 4 pixels skips the unlit border, which is 2 device pixels wide at this scale;
    // every third pixel is enough of a sample.
    for (int y = 4; y < lit.getHeight() - 4; y += 3)
        for (int x = 4; x < lit.getWidth() - 4; x += 3)
        {
            const int l = light.getPixelAt (x, y).getGreen(), base = unlit.getPixelAt (x, y).getGreen();
            // Faint light says little about the ratio, and sums near 255 would be clipped: base
            // 200 with light 110 would reach 255 and is skipped.
            if (l < 60 || base + l / 2 > 250)
                continue;
            EXPECT_NEAR (lit.getPixelAt (x, y).getGreen() - base, l / 2, 1) << x << ", " << y;
            ++checked;
        }
    // Without this the test would pass if every pixel had been skipped.
    EXPECT_GT (checked, 50);
}

TEST_F (KitScene, AnUnlitBorderOfAboutOneDevicePixel)
{
    SceneArt art;
    // Unlit pixels are 0x40 and lit ones about 0x40 + 0x80 = 0xc0, so the threshold of 0x60 in
    // litAt separates them clearly.
    paintOver (art.scene, Colour (0xff404040));
    paintOver (art.glimras, Colour (0xff808080));
    motion::LightLeaf leaf (art, art.glimras, art.glimras.area, 2, 1.0f, 1.0f, "glimras");
    leaf.frame = 1;

    const struct
    {
        // The expected border is the scale rounded up to whole device pixels and at least 1: 1.5
        // gives 2 and 0.5 gives 1.
        float scale;
        int border;
    } cases[] = { { 1.0f, 1 }, { 2.0f, 2 }, { 1.5f, 2 }, { 0.5f, 1 }, { 3.0f, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto image = render (leaf, c.scale);
        const int w = image.getWidth(), h = image.getHeight();
        // The middle row and column are probed, so each edge is tested without the others getting
        // in the way.
        const int y = h / 2, x = w / 2;
        auto litAt = [&] (int px, int py)
        { return image.getPixelAt (px, py).getRed() > 0x60; };
        // Each edge is checked on both sides of the change. At scale 2 the picture is 488 wide:
        // pixels 1 and 486 are unlit, 2 and 485 are lit.
        EXPECT_FALSE (litAt (c.border - 1, y));
        EXPECT_TRUE (litAt (c.border, y));
        EXPECT_TRUE (litAt (w - 1 - c.border, y));
        EXPECT_FALSE (litAt (w - c.border, y));
        EXPECT_FALSE (litAt (x, c.border - 1));
        EXPECT_TRUE (litAt (x, c.border));
        EXPECT_FALSE (litAt (x, h - c.border));
        EXPECT_TRUE (litAt (x, h - 1 - c.border));
    }
}

TEST_F (KitScene, LeafRendersEachStepOncePerScale)
{
    SceneArt art;
    motion::LightLeaf pulse (art, art.pulse, { 286.5f, 326.2f, 388.0f, 54.0f }, 1, 0.0f, 1.25f, "pulse");
    EXPECT_EQ (pulse.frames, 2) << "at least two steps";
    EXPECT_EQ (pulse.frameCache.size(), 3u);
    // Fractional areas grow outwards to whole pixels: 286.5 to 674.5 becomes 286 to 675, and 326.2
    // to 380.2 becomes 326 to 381.
    EXPECT_EQ (pulse.getBounds(), juce::Rectangle<int> (286, 326, 389, 55));

    pulse.frame = 1;
    render (pulse, 2.0f);
    const auto* composed = pulse.frameCache[2].getPixelData();
    // Fatal on purpose: if this were null, the later comparison could succeed with two null
    // pointers and prove nothing.
    ASSERT_NE (composed, nullptr);
    EXPECT_TRUE (pulse.frameCache[0].isNull()) << "the unlit picture is made only when shown";
    render (pulse, 2.0f);
    EXPECT_EQ (pulse.frameCache[2].getPixelData(), composed);

    // A new scale starts over; a tiny one is taken as 0.25.
    render (pulse, 0.1f);
    EXPECT_FLOAT_EQ (pulse.cachedScale, 0.25f);
    // 389 x 0.25 is 97.25, so the base is 97 pixels wide; at the requested 0.1 it would be 39.
    EXPECT_EQ (pulse.base.getWidth(), juce::roundToInt (389 * 0.25f));

    // A step outside the range shows the nearest one instead of reading past the cache.
    pulse.frame = 7;
    const auto high = render (pulse, 1.0f);
    pulse.frame = 1;
    // With two steps the highest frame is 1, so frame 7 must give the same picture as frame 1.
    EXPECT_EQ (differingPixels (high, render (pulse, 1.0f)), 0);
}
}  // namespace
