// The logo: its committed outlines, its placement record, the glow steps and
// the darkening under the descriptor.

#include "kit/Palette.h"
#include "kit/SceneArt.h"
#include "kit/motion/LogoSpec.h"
#include "kit/motion/LogoView.h"
#include "tests/kit/GuiFixture.h"
#include "tools/logo_paths/LogoPaths.h"

namespace
{
using juce::Colour;

using testkit::filled;

// Fills the scene at both resolutions, so a test sees the same colour whichever one is picked for
// its scale.
void paintSceneOver (SceneArt& art, Colour c)
{
    art.scene.x1 = filled (960, 504, c);
    art.scene.x2 = filled (1920, 1008, c);
}

// Most tests put a view on a canvas and then either render it, which goes through its caches, or
// call build() and compose() themselves to look at a single step. The art is held outside the
// view, so each test declares it before the placed view and it outlives it.
class KitLogo : public testkit::GuiFixture
{
protected:
    // The view placed as the editor places it, on a canvas-sized parent.
    struct Placed
    {
        // The position matters as well as the size, because the view shows the part of the scene
        // that lies beneath it. Adding it to the canvas does not hand over ownership.
        Placed (SceneArt& art, const glimra::Fonts& fonts) : view (art, fonts, "Corvelle Effect")
        {
            canvas.setBounds (0, 0, 960, 600);
            view.setBounds (284, 44, 392, 110);
            canvas.addAndMakeVisible (view);
        }
        // Declared before the view, so it is destroyed after it and the view can still leave its
        // parent in good order.
        juce::Component canvas;
        motion::LogoView view;
    };
};

TEST_F (KitLogo, GeneratorGivesTheCommittedOutlines)
{
    const auto file = juce::File (CORVELLE_SOURCE_DIR).getChildFile (logopaths::committedFile);
    // Without the file the comparison below would only report a difference, not the real cause.
    ASSERT_TRUE (file.existsAsFile());
    const auto made = logopaths::header (fonts.bold);
    // Comparing inside EXPECT_TRUE keeps two whole header texts out of the failure message.
    EXPECT_TRUE (file.loadFileAsString() == made) << "kit/motion/LogoPathData.h differs from what the generator makes: build the corvelle_update_logo_paths target and commit the result";
    // A second run must give the same text. If the generator varied from run to run, the committed
    // file could never match reliably.
    EXPECT_TRUE (logopaths::header (fonts.bold) == made) << "the same face, the same text";
}

TEST_F (KitLogo, LetteringFillsItsBoundsOnTheBaseline)
{
    const auto spec = motion::LogoSpec::fromHeader();
    const auto b = spec.letters.getBounds();
    // The letters run from 56.87 to 304.88, so their middle is 180.875, the same x the ring is
    // centred on.
    EXPECT_NEAR (b.getX(), 56.87f, 0.006f);
    EXPECT_NEAR (b.getRight(), 304.88f, 0.006f);
    // Round capitals reach a little past the cap line and the baseline.
    EXPECT_GE (b.getY(), 14.0f - 1.0f);
    // The cap line is the baseline less the cap height, 50 - 36 = 14. The letters must reach it
    // and may pass it by at most 1.
    EXPECT_LE (b.getY(), 14.0f);
    EXPECT_GE (b.getBottom(), 50.0f);
    EXPECT_LE (b.getBottom(), 50.72f);
    // With non-zero winding, parts of the outline that overlap in the same direction stay filled.
    // The ring below needs the opposite rule.
    EXPECT_TRUE (spec.letters.isUsingNonZeroWinding());
    EXPECT_FLOAT_EQ (spec.capHeight, 36.0f);
    EXPECT_FLOAT_EQ (spec.baseline, 50.0f);

    // Flat-topped and flat-footed letters sit exactly on the cap line and
    // the baseline: a slice just inside each is filled, one just outside empty.
    const struct
    {
        float x, y;
        bool inside;
    } probes[] = {
        { 300.0f, 14.2f, true },  // E's top arm
        { 300.0f, 13.8f, false },  // above it
        { 300.0f, 49.8f, true },  // E's foot
        { 300.0f, 50.2f, false },  // below it
    };
    // Each pair of probes lies 0.2 to either side of a line, so a shift of the outline by more
    // than that fails.
    for (const auto& p : probes)
        EXPECT_EQ (spec.letters.contains (p.x, p.y), p.inside) << p.x << ", " << p.y;

    // The ring is the band between the two ellipses only.
    const auto r = spec.ring.getBounds();
    // The outer ellipse reaches 96.725 sideways and 3.6 up and down from its centre at (180.875,
    // 56.1).
    EXPECT_NEAR (r.getX(), 180.875f - 96.725f, 0.01f);
    EXPECT_NEAR (r.getRight(), 180.875f + 96.725f, 0.01f);
    EXPECT_NEAR (r.getY(), 56.1f - 3.6f, 0.01f);
    EXPECT_NEAR (r.getBottom(), 56.1f + 3.6f, 0.01f);
    // Even-odd filling is what leaves the inner ellipse open; under the other rule two ellipses
    // drawn the same way round would fill to a solid disc.
    EXPECT_FALSE (spec.ring.isUsingNonZeroWinding());
    EXPECT_FALSE (spec.ring.contains (180.875f, 56.1f));
    // 2.9 below the centre lies between the inner and the outer edge, on the band itself.
    EXPECT_TRUE (spec.ring.contains (180.875f, 56.1f + 2.9f));

    // The slit goes 2 past the letters at each end: 56.87 - 2 = 54.87, and 248.01 + 4 = 252.01
    // wide.
    EXPECT_NEAR (spec.slit.getX(), 54.87f, 1e-4f);
    EXPECT_NEAR (spec.slit.getY(), 20.08f, 1e-4f);
    EXPECT_NEAR (spec.slit.getWidth(), 252.01f, 1e-3f);
    EXPECT_NEAR (spec.slit.getHeight(), 0.8f, 1e-4f);
}

TEST_F (KitLogo, LayoutHoldsTheDescriptorAndTheLogoBox)
{
    SceneArt art;
    Placed placed (art, fonts);
    auto& view = placed.view;
    EXPECT_EQ (view.getName(), "logo");
    // JUCE does not paint what lies behind an opaque component, so the view has to cover all of
    // its own area, scene included.
    EXPECT_TRUE (view.isOpaque());

    const auto layout = view.layout();
    ASSERT_EQ (layout.texts.size(), 1u);
    const auto& d = layout.texts[0];
    EXPECT_EQ (d.text, "CORVELLE EFFECT");
    EXPECT_EQ (d.box, juce::Rectangle<float> (16, 84, 360, 20));
    EXPECT_EQ (d.justification, juce::Justification::centred);
    EXPECT_FLOAT_EQ (d.font.getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (d.font.getExtraKerningFactor(), 0.12f);
    EXPECT_EQ (d.font.getTypefacePtr(), fonts.bold);
    // The palette's text colour (not the kit's slightly bluer light ink).
    EXPECT_EQ (d.colour.getARGB() & 0xffffff, 0xf4f4f4u);
    // The mask above drops the alpha, which is checked here: the text is drawn at 0.9 opacity.
    EXPECT_EQ (d.colour, glimra::palette().text.withAlpha (0.9f));
    EXPECT_TRUE (d.flag);

    ASSERT_EQ (layout.shapes.size(), 1u);
    const auto spec = motion::LogoSpec::fromHeader();
    // The outlines have their own origin, which lies at (16, 8) in the view. The box is the union
    // of letters and ring moved there, with 1.5 added on every side.
    const auto expected = spec.letters.getBounds().getUnion (spec.ring.getBounds()).translated (16, 8).expanded (1.5f);
    EXPECT_EQ (layout.shapes[0].box, expected);
    EXPECT_EQ (layout.shapes[0].kind, 0);
    EXPECT_TRUE (view.getLocalBounds().toFloat().contains (layout.shapes[0].box));
    EXPECT_TRUE (view.getLocalBounds().toFloat().contains (d.ink()));

    // Without a ring the box is the letters' alone.
    view.spec.ring.clear();
    // An empty ring must not pull the union towards its own origin.
    EXPECT_EQ (view.layout().shapes[0].box, spec.letters.getBounds().translated (16, 8).expanded (1.5f));

    // Placed elsewhere, everything follows.
    view.setTopLeftPosition (0, 0);
    // The layout is fixed to the canvas, and the view subtracts its own position. The box at (16,
    // 84) with the view at (284, 44) becomes (300, 128) once the view sits at (0, 0), the same
    // spot on the canvas.
    EXPECT_EQ (view.layout().texts[0].box, juce::Rectangle<float> (300, 128, 360, 20));
}

TEST_F (KitLogo, PicturesAreBuiltOncePerScaleAndEachStepComposedOnce)
{
    SceneArt art;
    Placed placed (art, fonts);
    auto& view = placed.view;

    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        // A step from the middle, set again for each scale because the end of the loop leaves 12
        // behind.
        view.frame = 3;
        const auto image = render (view, (float) scale);
        EXPECT_EQ (image.getWidth(), 392 * scale);
        EXPECT_EQ (view.base.getWidth(), 392 * scale);
        EXPECT_EQ (view.base.getHeight(), 110 * scale);
        EXPECT_EQ (view.glow.getWidth(), 392 * scale);
        EXPECT_FLOAT_EQ (view.cachedScale, (float) scale);
        // The address of the pixel data serves as the image's identity: if it is unchanged after
        // another paint, the picture was reused.
        const auto* base = view.base.getPixelData();
        const auto* step = view.frameCache[3].getPixelData();
        ASSERT_NE (step, nullptr);
        // Only the step shown is composed. At the second scale this also proves that the old steps
        // were dropped, as step 8 was filled at the first.
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ (view.frameCache[(size_t) k].isNull(), k != 3);

        render (view, (float) scale);
        EXPECT_EQ (view.base.getPixelData(), base);
        EXPECT_EQ (view.frameCache[3].getPixelData(), step);

        // Steps past either end show the end steps.
        view.frame = 12;
        render (view, (float) scale);
        // There are nine steps, 0 to 8, so 12 is held at 8 and does not read past the end of the
        // cache.
        EXPECT_FALSE (view.frameCache[8].isNull());
    }
}

TEST_F (KitLogo, GlowGrowsWithTheStepAndTheRingBrightens)
{
    SceneArt art;
    paintSceneOver (art, Colour (0xff000000));
    Placed placed (art, fonts);
    auto& view = placed.view;
    // Builds the base and glow without painting, so the glow can be swapped before any step is
    // composed.
    view.build (1.0f);

    // A plain white glow shows the opacity of each step where nothing else is drawn.
    view.glow = filled (392, 110, juce::Colours::white).convertedToFormat (juce::Image::ARGB);
    const struct
    {
        int step;
        // The opacity rises evenly by 0.15 / 8 = 0.01875 a step: 0.425 + 4 * 0.01875 = 0.5.
        float opacity;
    } cases[] = { { 0, 0.425f }, { 4, 0.5f }, { 8, 0.575f } };
    for (const auto& c : cases)
    {
        const auto out = view.compose (c.step);
        // A spot near the top left corner, clear of the letters, the ring and the descriptor.
        const auto at = out.getPixelAt (6, 4);
        const auto under = view.base.getPixelAt (6, 4);
        // White laid over the base at the step's opacity. On a black base, step 0 gives 255 *
        // 0.425, about 108.
        EXPECT_NEAR (at.getRed(), under.getRed() + (255 - under.getRed()) * c.opacity, 1.5f) << c.step;
    }

    // The ring: 10 % of the way to a pale blue-white unlit, 45 % at full glow.
    const auto accent = glimra::palette().accent;
    const struct
    {
        // The mix is 0.1 + 0.35 * glow, with the glow first held to 0 to 1: 0.5 gives 0.275, while
        // -1 and 3 give the same as 0 and 1.
        float glow;
        float mix;
    } rings[] = { { 0.0f, 0.1f }, { -1.0f, 0.1f }, { 0.5f, 0.275f }, { 1.0f, 0.45f }, { 3.0f, 0.45f } };
    for (const auto& r : rings)
    {
        // The band is less than a pixel or so thick at 1x. At 4x the probe falls on a pixel it
        // covers fully, with no blending at the edges.
        const auto image = render (392, 110, 4.0f, [&] (juce::Graphics& g)
                                   { view.spec.draw (g, { 16, 8 }, accent, r.glow); });
        // The band's lowest part, under the middle of the lettering.
        const auto pixel = image.getPixelAt (juce::roundToInt (4 * (16 + 180.875f)), juce::roundToInt (4 * (8 + 56.1f + 2.9f)));
        EXPECT_TRUE (near (pixel, accent.interpolatedWith (Colour (0xffd8e4ff), r.mix), 2)) << r.glow << ": " << pixel.toDisplayString (true);
    }
}

TEST_F (KitLogo, SlitRowShowsTheGroundThroughTheLetters)
{
    SceneArt art;
    Placed placed (art, fonts);
    auto& view = placed.view;
    for (int scale : { 1, 2 })
        for (int step : { 0, 8 })
        {
            SCOPED_TRACE (juce::String (scale) + "x step " + juce::String (step));
            view.build ((float) scale);
            const auto out = view.compose (step);
            // The slit lies at view y 28.08 .. 28.88: device row 28 at 1x, 56 and 57 at 2x.
            const int top = 28 * scale, rows = scale;
            // The slit's left edge and width, moved by the view's offset of 16 and rounded:
            // columns 71 to 322 at 1x and 142 to 645 at 2x.
            const int x0 = juce::roundToInt (scale * (54.87f + 16.0f)), x1 = x0 + juce::roundToInt (scale * 252.01f);
            int same = 0, total = 0;
            for (int y = top; y < top + rows; ++y)
                for (int x = x0; x < x1; ++x, ++total)
                    same += out.getPixelAt (x, y) == view.base.getPixelAt (x, y) ? 1 : 0;
            // Every pixel must equal the base exactly, so neither the letters nor the glow may
            // touch these rows, even at the brightest step.
            EXPECT_EQ (same, total);

            // Right above and below it, inside the letters, the lettering is painted.
            int painted = 0;
            // The row checked leaves one free below the slit: row 30 at 1x and row 59 at 2x.
            for (int x = x0; x < x1; ++x)
                painted += out.getPixelAt (x, top + rows + 1).getRed() > view.base.getPixelAt (x, top + rows + 1).getRed() + 80 ? 1 : 0;
            // Gaps between and inside the letters stay dark, so only a fifth of the width has to
            // be bright, about 50 of 252 columns at 1x.
            EXPECT_GT (painted, (x1 - x0) / 5);
        }
}

TEST_F (KitLogo, BrightGroundUnderTheDescriptorIsDarkenedDarkGroundLeftAlone)
{
    const struct
    {
        const char* what;
        Colour scene;
        bool darkened;
    } cases[] = {
        { "dark", Colour (0xff060606), false },
        { "grey", Colour (0xff808080), true },
        { "light blue", Colour (0xff90b0ff), true },
    };
    for (const auto& c : cases)
        for (int scale : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (scale));
            SceneArt art;
            paintSceneOver (art, c.scene);
            Placed placed (art, fonts);
            auto& view = placed.view;
            view.build ((float) scale);

            // The canvas under the view as the editor draws it.
            const auto undarkened = render (392, 110, (float) scale, [&] (juce::Graphics& g)
                                            {
                art.draw (g, { 284, 44 });
                // The slot's own darkening belongs to the reference too, so the count below finds
                // only what is added for the descriptor.
                motion::LogoView::darkenSlot (g, { 284, 44 }); });
            const auto ink = view.layout().texts[0].ink();
            // The ground that counts is the descriptor's ink with 8 more at each side and 4 more
            // above and below.
            const auto area = juce::Rectangle<float> (ink.getX() - 8, ink.getY() - 4, ink.getWidth() + 16, ink.getHeight() + 8);
            // Rounded outwards, so pixels partly covered at the border are measured as well.
            const auto pixels = (area * (float) scale).getSmallestIntegerContainer();
            const float measured = view.meanLuma (pixels);
            // The stored figure must describe the finished base, after any darkening, and not the
            // ground as first drawn.
            EXPECT_FLOAT_EQ (view.descriptorLuma, measured);
            // The limit holds in all three cases, including the dark one, which meets it with no
            // change.
            EXPECT_LE (measured, 0.042f);

            int changed = 0;
            for (int y = 0; y < view.base.getHeight(); ++y)
                for (int x = 0; x < view.base.getWidth(); ++x)
                    changed += view.base.getPixelAt (x, y) == undarkened.getPixelAt (x, y) ? 0 : 1;
            if (c.darkened)
            {
                EXPECT_GT (changed, 1000);
                // The darkening stays off the view's left, right and bottom edges.
                for (int y = 0; y < view.base.getHeight(); ++y)
                {
                    // A change at the border would show as a seam against the canvas, which is not
                    // darkened around the view.
                    EXPECT_EQ (view.base.getPixelAt (0, y), undarkened.getPixelAt (0, y));
                    EXPECT_EQ (view.base.getPixelAt (view.base.getWidth() - 1, y), undarkened.getPixelAt (view.base.getWidth() - 1, y));
                }
            }
            else
            {
                // Dark ground must come through untouched to the last pixel, not merely look
                // similar.
                EXPECT_EQ (changed, 0);
            }
        }
}

TEST_F (KitLogo, WithoutRingOrSceneTheLogoStillComposes)
{
    SceneArt art;
    art.scene = {};
    // Clearing the scene also cleared its area, so the area is put back; only the pictures are to
    // be absent.
    art.scene.area = { 0, 40, 960, 504 };
    Placed placed (art, fonts);
    // An empty path in place of the ring, cleared before the first paint so that no cached step
    // still shows it.
    placed.view.spec.ring.clear();
    placed.view.frame = 8;
    const auto image = render (placed.view, 2.0f);
    // 392 * 2: the view keeps its full size even with no scene to draw.
    EXPECT_EQ (image.getWidth(), 784);
    // The letters still show, light on the dark fallback.
    EXPECT_GT (image.getPixelAt (2 * (16 + 300), 2 * (8 + 16)).getRed(), 200);
    expectTextsPainted (image, placed.view.layout(), 2.0f, 40);
}
}  // namespace
