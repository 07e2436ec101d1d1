/*
 * Renders the logo block into opaque pictures, one for each glow step, and paints the one asked
 * for. Work is split by how often it changes: build makes the ground and the blurred glow once per
 * pixel scale, compose puts glow, lettering, ring and text on a copy of that ground, and paint
 * calls either only when its result is out of date. The text position comes from layout both when
 * the ground is darkened and when the text is drawn, so the two stay aligned. Shared helpers work
 * in canvas points, which each view shifts by its own position.
 */
#include "kit/motion/LogoView.h"

#include "kit/Palette.h"

#include <cmath>

motion::LogoView::LogoView (SceneArt& a, const glimra::Fonts& f, juce::String d)
    : juce::Component ("logo"),
      art (a),
      fonts (f),
      descriptor (std::move (d)),
      spec (LogoSpec::fromHeader())
{
    // Each composed picture is RGB and covers the view, so nothing behind it needs painting first.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

motion::LogoView::~LogoView() = default;

void motion::LogoView::darkenSlot (juce::Graphics& g, juce::Point<float> o)
{
    juce::Graphics::ScopedSaveState state (g);
    juce::ColourGradient gradient (juce::Colours::black.withAlpha (0.62f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.0f), 1.0f, 0.0f, true);
    gradient.addColour (0.62, juce::Colours::black.withAlpha (0.42f));
    // The gradient and the circle are drawn at radius 1 and stretched here into an ellipse with
    // radii 201.6 and 61.92, centred on canvas point (480, 99.52). Subtracting the origin makes
    // views at different positions darken the same part of the scene.
    g.addTransform (juce::AffineTransform::scale (201.6f, 61.92f).translated (480.0f - o.x, 99.52f - o.y));
    g.setGradientFill (gradient);
    g.fillEllipse (-1.0f, -1.0f, 2.0f, 2.0f);
}

glimra::Layout motion::LogoView::layout() const
{
    glimra::Layout result;
    // The descriptor is in the palette's text colour, as every other text.
    result.texts.push_back ({ descriptor.toUpperCase(), fonts.get (true, descriptorSize, descriptorTracking), descriptorBoxOnCanvas() - getPosition().toFloat(), juce::Justification::centred, glimra::palette().text.withAlpha (descriptorAlpha), true });

    auto box = spec.letters.getBounds();
    if (! spec.ring.isEmpty())
    {
        const auto r = spec.ring.getBounds();
        if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
            box = box.getUnion (r);
    }
    // Outlines are in logo units; adding the origin brings the box into this view's coordinates,
    // as with the text box above. It then gets a margin of 1.5 on every side.
    box = box + logoOrigin();
    result.shapes.push_back ({ { box.getX() - 1.5f, box.getY() - 1.5f, juce::jmax (0.0f, box.getWidth() + 3.0f), juce::jmax (0.0f, box.getHeight() + 3.0f) }, 0 });
    return result;
}

// Renders the ground under any component, using its position to pick the piece of scene. Logo and
// light layers share it so that their grounds match where they meet. Both sizes are at least 1, so
// an empty view still gets a valid picture.
juce::Image motion::LogoView::sceneWithSlot (const juce::Component& view, SceneArt& art, float s)
{
    const int w = juce::jmax (1, juce::roundToInt ((float) view.getWidth() * s));
    const int h = juce::jmax (1, juce::roundToInt ((float) view.getHeight() * s));
    const auto p = view.getPosition().toFloat();

    juce::Image image (juce::Image::RGB, w, h, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (s));
        art.draw (g, p);
        darkenSlot (g, p);
    }
    return image;
}

// The order matters: the descriptor step measures and paints on base, and the glow takes its size
// from it. The cached steps were composed from the old pictures at the old scale, so all are
// dropped.
void motion::LogoView::build (float s)
{
    cachedScale = s;
    base = sceneWithSlot (*this, art, s);
    darkenUnderDescriptor (s);
    glow = silhouetteGlow (s, logoOrigin(), base.getWidth(), base.getHeight());

    for (auto& f : frameCache)
        f = {};
}

float motion::LogoView::meanLuma (juce::Rectangle<int> r)
{
    // Clipping keeps the reads inside the picture, and an empty result returns 0 before the
    // division by the pixel count.
    r = r.getIntersection (base.getBounds());
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return 0.0f;

    const juce::Image::BitmapData data (base, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            sum += 0.2126 * c.getFloatRed() + 0.7152 * c.getFloatGreen() + 0.0722 * c.getFloatBlue();
        }
    return (float) (sum / ((double) r.getWidth() * (double) r.getHeight()));
}

// Measures the ground around the descriptor's ink and, if it is too bright, lays up to three soft
// black ellipses over it. The area is in view units, while the measured rectangle is in pixels and
// rounded outward so that it covers the whole area.
void motion::LogoView::darkenUnderDescriptor (float s)
{
    const float ground = descriptorGround;
    const auto ink = layout().texts.front().ink();
    const juce::Rectangle<float> area (ink.getX() - 8.0f, ink.getY() - 4.0f, juce::jmax (0.0f, ink.getWidth() + 16.0f), juce::jmax (0.0f, ink.getHeight() + 8.0f));

    const auto pixels = juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (area.getX() * s), (int) std::floor (area.getY() * s), (int) std::ceil (area.getRight() * s), (int) std::ceil (area.getBottom() * s)).getIntersection (base.getBounds());

    descriptorLuma = meanLuma (pixels);
    if (descriptorLuma <= ground)
        return;

    // At these largest radii the half width and half height are about 0.45 of the radius, the
    // smallest share p can take, which leaves the rest of the ellipse for the fade.
    const float hw = area.getWidth() * 0.5f, cx = area.getX() + hw, rxCap = hw / 0.45f + 10.0f;
    const float hh = area.getHeight() * 0.5f, cy = area.getY() + hh, ryCap = hh / 0.45f;
    const float w = (float) getWidth(), h = (float) getHeight();

    // Each pass darkens more the brighter the ground still is, never past the
    // view's left, right or bottom edge.
    for (int pass = 0; pass < 3 && descriptorLuma > 1.05f * ground; ++pass)
    {
        // With a ground of 0.04, a measured 0.08 gives (1 - 0.5) * 1.15 = 0.575. The cap of 0.85
        // keeps a single pass from turning a bright ground fully black.
        const float a = juce::jlimit (0.0f, 0.85f, (1.0f - ground / descriptorLuma) * 1.15f);
        const float rx = juce::jmin (juce::jmin (w - cx, cx) - 0.5f, rxCap);
        const float ry = juce::jmin (h - cy - 0.5f, ryCap);
        const float p = juce::jlimit (0.45f, 0.8f, hw / rx);

        juce::ColourGradient gradient (juce::Colours::black.withAlpha (a), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.0f), 1.0f, 0.0f, true);
        // Full strength holds out to p, then falls off in two stages: with p = 0.5, about a third
        // of it is left at 0.775 and none at the rim.
        gradient.addColour (p, juce::Colours::black.withAlpha (a));
        gradient.addColour (p + (1.0f - p) * 0.55f, juce::Colours::black.withAlpha (a * 0.35f));

        juce::Graphics g (base);
        g.addTransform (juce::AffineTransform::scale (s));
        // The transform added last applies first: the unit circle becomes an ellipse in view
        // units, then pixels.
        g.addTransform (juce::AffineTransform::scale (rx, ry).translated (cx, cy));
        g.setGradientFill (gradient);
        g.fillEllipse (-1.0f, -1.0f, 2.0f, 2.0f);

        // The next pass takes its strength from this new mean, and the loop ends once it is within
        // 5% of the target.
        descriptorLuma = meanLuma (pixels);
    }
}

juce::Image motion::LogoView::silhouetteGlow (float s, juce::Point<float> o, int width, int height) const
{
    // One sixth of the size, but at least 2 pixels: 600 gives 100, and 17 gives 2.
    auto small = [] (int n)
    { return n / 6 < 3 ? 2 : n / 6; };
    juce::Image image (juce::Image::ARGB, small (width), small (height), true);
    {
        const auto accent = glimra::palette().accent;
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (s / 6.0f));
        g.setColour (accent.withAlpha (0.7f));
        g.fillPath (spec.letters, juce::AffineTransform::translation (o));
        if (! spec.ring.isEmpty())
        {
            const auto r = spec.ring.getBounds() + o;
            g.setColour (accent.withAlpha (0.85f));
            // A solid ellipse, slightly larger than the ring, so the glow also fills the ring's
            // inside.
            g.fillEllipse (r.getX() - 2.0f, r.getY() - 1.5f, juce::jmax (0.0f, r.getWidth() + 4.0f), juce::jmax (0.0f, r.getHeight() + 3.0f));
        }
    }
    // Enlarging the small picture spreads the shapes into a soft glow.
    return image.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

juce::Image motion::LogoView::compose (int step)
{
    const float s = cachedScale;
    const auto origin = logoOrigin();
    // The copy keeps base clean for the other steps, since image handles can share their pixels.
    auto out = base.createCopy();
    juce::Graphics g (out);

    {
        juce::Graphics::ScopedSaveState state (g);
        const auto& slit = spec.slit;
        // No scale is set on g yet, so the slit is converted to pixels by hand. Leaving it out
        // keeps the glow off the strip that the lettering leaves open.
        if (slit.getWidth() > 0.0f && slit.getHeight() > 0.0f)
            g.excludeClipRegion ({ juce::roundToInt (s * (slit.getX() + origin.x)), juce::roundToInt (s * (slit.getY() + origin.y)), juce::roundToInt (slit.getWidth() * s), juce::roundToInt (slit.getHeight() * s) });
        const float level = (float) step * 0.125f;
        // Step 0 gives an opacity of 0.425 and step 8, where level is 1, gives 0.575, so the glow
        // never goes out completely.
        g.setOpacity (juce::jlimit (0.0f, 1.0f, (0.3f * level + 0.85f) * 0.5f));
        g.drawImageAt (glow, 0, 0);
    }
    g.setOpacity (1.0f);

    // From here on drawing is in view units. The glow had to come before this, as it is already at
    // pixel size and would be scaled twice.
    g.addTransform (juce::AffineTransform::scale (s));
    spec.draw (g, origin, glimra::palette().accent, (float) step * 0.125f);

    for (const auto& t : layout().texts)
    {
        g.setColour (t.colour);
        g.setFont (t.font);
        g.drawText (t.text, t.box, t.justification, false);
    }
    return out;
}

void motion::LogoView::paint (juce::Graphics& g)
{
    const float s = SceneArt::pixelScaleOf (g);
    // The initial scale of -1 forces a build on the first paint; the tolerance ignores rounding
    // noise in the scale.
    if (std::abs (s - cachedScale) > 0.001f)
        build (s);

    // Clamped because frame is set from outside and indexes the nine cached pictures.
    const int k = juce::jlimit (0, 8, frame);
    auto& slot = frameCache[(size_t) k];
    if (slot.isNull())
        slot = compose (k);

    // The picture is already at device resolution, and scaling by 1 / s cancels the context's own
    // scale, so smoother resampling would gain nothing.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (slot, juce::AffineTransform::scale (1.0f / s));
}
