/*
 * Paints a knob in layers: the costly, value-independent parts come from cached images, while the
 * arc, pointer and rim are stroked afresh on each draw. draw() first calls ensureCache(), which
 * rebuilds the images when scale, diameter or finish differs from the last build. For finishes
 * with a window, that build first makes a blurred piece of the backdrop, whose brightness also
 * decides the ink insideInk() offers for text. All radii come from KnobGeometry, and angles run
 * clockwise from the top throughout.
 */
#include "kit/KnobPainter.h"

#include "kit/Palette.h"

#include <cmath>

namespace
{
using glimrakit::Finish;
using glimrakit::KnobGeometry;
using glimrakit::KnobSize;

const juce::Colour white = juce::Colours::white;
const juce::Colour black = juce::Colours::black;
constexpr float pi = juce::MathConstants<float>::pi;

// Angle 0 is straight up and pi / 2 is to the right, the same convention as addCentredArc, so
// ticks and pointers line up with the arcs.
juce::Point<float> onCircle (juce::Point<float> c, float r, float angle) { return { c.x + r * std::sin (angle), c.y - r * std::cos (angle) }; }

juce::Rectangle<float> square (juce::Point<float> c, float r) { return { c.x - r, c.y - r, 2.0f * r, 2.0f * r }; }

// The stroke is centred on r. To keep a line of thickness 1 just inside an edge R, callers pass R
// - 0.5.
void ring (juce::Graphics& g, juce::Point<float> c, float r, float thickness) { g.drawEllipse (square (c, r), thickness); }

// Rounded caps reach half the width past both angles; butt caps end exactly on them.
void strokeArc (juce::Graphics& g, juce::Point<float> c, float r, float from, float to, float width, juce::PathStrokeType::EndCapStyle caps = juce::PathStrokeType::rounded, juce::PathStrokeType::JointStyle joints = juce::PathStrokeType::curved)
{
    juce::Path p;
    p.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
    g.strokePath (p, juce::PathStrokeType (width, joints, caps));
}

void strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::ColourGradient vertical (juce::Colour top, float y0, juce::Colour bottom, float y1, float x)
{
    return juce::ColourGradient (top, x, y0, bottom, x, y1, false);
}

// Radial black falling off from `alpha` at `core` to nothing at `reach`.
void dropShadow (juce::Graphics& g, juce::Point<float> c, float alpha, float drop, float reach, float core)
{
    // Returning here also keeps the division by reach below from meeting zero.
    if (reach <= 0.0f)
        return;
    const juce::Point<float> at (c.x, c.y + drop);
    juce::ColourGradient grad (black.withAlpha (alpha), at.x, at.y, black.withAlpha (0.0f), at.x + reach, at.y, true);
    // The full-strength core is a fraction of the reach: core 58.5 in a reach of 72 puts the stop
    // at 0.81. The clamp accepts a negative core and keeps the stop short of the end, so some fade
    // is left.
    grad.addColour (juce::jlimit (0.0, 0.99, (double) (core / reach)), black.withAlpha (alpha));
    g.setGradientFill (grad);
    g.fillEllipse (square (at, reach));
}

juce::Point<float> snapped (juce::Point<float> p, float scale)
{
    // Rounds in device pixels and converts back: at scale 2, an x of 10.3 becomes 20.6, then 21,
    // then 10.5.
    return { std::round (p.x * scale) / scale, std::round (p.y * scale) / scale };
}

juce::Image clearedImage (float side, float scale)
{
    // Rounded up so that the last partial pixel is not cut off, and never below 4 pixels, so even
    // a zero side gives a valid image. It starts fully transparent.
    const int pixels = juce::jmax (4, (int) std::ceil (side * scale));
    return juce::Image (juce::Image::ARGB, pixels, pixels, true, juce::SoftwareImageType());
}

// The part of the backdrop that the window shows: its centre, as large a
// share of it as the window is of the disc.
juce::Rectangle<int> windowCrop (const juce::Image& backdrop, float fraction)
{
    const float W = (float) backdrop.getWidth(), H = (float) backdrop.getHeight();
    // With a fraction of 0.8, a backdrop 1000 wide is cropped from 100 for 800 pixels. At least
    // one pixel is kept for the later scaling.
    return { (int) std::round ((1.0f - fraction) * W / 2.0f),
             (int) std::round ((1.0f - fraction) * H / 2.0f),
             juce::jmax (1, (int) std::round (fraction * W)),
             juce::jmax (1, (int) std::round (fraction * H)) };
}

bool hasWindow (Finish finish) { return finish == Finish::Glass || finish == Finish::PearlWindow; }

// On glass the whole body is the window, while on PearlWindow it is the inner circle alone. Other
// finishes have no window, so callers check hasWindow() first.
float windowRadiusOf (Finish finish, const KnobGeometry& geometry) { return finish == Finish::Glass ? geometry.bodyRadius : geometry.windowRadius; }

// The backdrop's crop shrunk to m x m: the first half of the blur, and where
// the mean brightness is taken.
juce::Image shrunkCrop (const juce::Image& backdrop, Finish finish, const KnobGeometry& geometry, float scale, float& mean)
{
    const float r = windowRadiusOf (finish, geometry);
    const auto crop = windowCrop (backdrop, 2.0f * r / geometry.diameter);
    const int n = juce::jmax (4, (int) std::ceil (2.0f * r * scale));
    // n is the window's width in device pixels. The smaller m is against it, the stronger the
    // blur: n = 140 gives 20 for glass and 15 for PearlWindow, which is therefore softer.
    const int m = juce::jmax (3, finish == Finish::Glass ? n / 7 : n / 9);

    juce::Image small (juce::Image::RGB, m, m, true, juce::SoftwareImageType());
    {
        // The context is closed before the pixels are read below, so that the drawing has been
        // completed by then.
        juce::Graphics g (small);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (backdrop, 0, 0, m, m, crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight());
    }

    double sum = 0;
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x)
            sum += small.getPixelAt (x, y).getPerceivedBrightness();
    mean = (float) (sum / (double) (m * m));
    return small;
}

// Predicts the brightness after paintWindow() has laid its 0.14 white tint over the frost, so both
// numbers must change together with that tint. The window counts as light once the mean passes
// about 0.51.
bool isLight (float mean) { return mean * 0.86f + 0.14f > 0.58f; }
}  // namespace

// The sweep starts at 225 degrees, lower left, and runs clockwise for 270 degrees to the lower
// right. Keeping the end angle above a full turn lets a value be mapped by plain interpolation:
// 0.5 gives 2 * pi, straight up.
glimrakit::KnobPainter::KnobPainter (Finish f, KnobSize s, juce::Colour a)
    : finish (f),
      size (s),
      accent (a),
      startAngle (1.25f * pi),
      endAngle (2.75f * pi)
{
}

glimrakit::KnobPainter::~KnobPainter() = default;

juce::Colour glimrakit::KnobPainter::insideInk() const
{
    if (finish == Finish::Pearl)
        return juce::Colour (0xff1d1f24);
    if (! hasWindow (finish))
        return inks().light;

    // Before the first paint (or after a reset) the cache holds no frost yet:
    // measure it the way the next build will, so the ink never changes with it.
    const bool light = cacheIsCurrent (cachedScale, cachedDiameter) ? frostIsLight
                                                                    : measureLight (cachedDiameter > 0.0f ? cachedDiameter : 160.0f, cachedScale > 0.0f ? cachedScale : lastScale);
    return light ? juce::Colour (0xff15171b) : inks().light;
}

// Takes the same route through shrunkCrop() and isLight() as makeFrost(), but stores nothing.
// Without a backdrop or window it reports dark, which matches the value makeFrost() leaves.
bool glimrakit::KnobPainter::measureLight (float diameter, float scale) const
{
    if (! backdrop.isValid() || ! hasWindow (finish))
        return false;
    float mean = 0;
    shrunkCrop (backdrop, finish, KnobGeometry::make (finish, diameter, size), scale, mean);
    return isLight (mean);
}

// The backdrop and the knob size are not part of this key, so changing either needs the cache
// dropped before it shows. The accent is not in the cached images and can change freely.
bool glimrakit::KnobPainter::cacheIsCurrent (float scale, float diameter) const
{
    return cachedScale > 0.0f && cachedScale == scale && cachedDiameter == diameter && cachedFinish == finish && baseImage.isValid();
}

// The order of layers matters: base, arc, pointer, then the separate metal sheen so that it lies
// over the pointer, and the rim last.
void glimrakit::KnobPainter::draw (juce::Graphics& g, juce::Point<float> centre, float diameter, float proportion, const State& state)
{
    // The lower limit keeps the scale above zero, as it is divided by below.
    const float scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    const auto geometry = KnobGeometry::make (finish, diameter, size);
    ensureCache (geometry, scale);

    // The image's corner on a whole device pixel: drawn 1:1, never resampled.
    const auto corner = snapped (centre - juce::Point<float> (baseSide / 2.0f, baseSide / 2.0f), scale);
    // Everything drawn live uses this centre, moved along with the snapped corner. Using the
    // original centre could leave the arc a fraction of a pixel off the cached base.
    const auto c = corner + juce::Point<float> (baseSide / 2.0f, baseSide / 2.0f);
    // Opacity fades just the cached images; the arc and pointer show the disabled state by their
    // muted colours instead.
    const float opacity = state.disabled ? 0.45f : 1.0f;

    g.setOpacity (opacity);
    // The images hold device pixels, so they are scaled back by 1 / scale before being moved into
    // place.
    g.drawImageTransformed (baseImage, juce::AffineTransform::scale (1.0f / scale).translated (corner));
    g.setOpacity (1.0f);

    drawArc (g, c, geometry, proportion, state);
    drawPointer (g, c, geometry, proportion, state);

    if (sheenImage.isValid())
    {
        const auto sheenCorner = snapped (centre - juce::Point<float> (sheenSide / 2.0f, sheenSide / 2.0f), scale);
        g.setOpacity (opacity);
        g.drawImageTransformed (sheenImage, juce::AffineTransform::scale (1.0f / scale).translated (sheenCorner));
        g.setOpacity (1.0f);
    }

    drawRim (g, c, geometry, state);
}

void glimrakit::KnobPainter::ensureCache (const KnobGeometry& geometry, float scale)
{
    if (cachedScale == scale && cachedDiameter == geometry.diameter && cachedFinish == finish && baseImage.isValid())
        return;

    ++builds;
    cachedScale = scale;
    lastScale = scale;
    cachedDiameter = geometry.diameter;
    cachedFinish = finish;

    // Leaves room for the shadow and 4 spare units on each side. A diameter of 160 with a shadow
    // margin of 10 gives 188, or 282 pixels at scale 1.5.
    baseSide = std::ceil (geometry.diameter + 2.0f * (geometry.shadowMargin + 4.0f));
    baseImage = clearedImage (baseSide, scale);

    // Must run before paintBase(), whose window is filled from the frost made here.
    makeFrost (geometry, scale);

    {
        juce::Graphics g (baseImage);
        // The transform lets the paint methods work in the same logical units as the live drawing,
        // whatever the scale.
        g.addTransform (juce::AffineTransform::scale (scale));
        const juce::Point<float> c (baseSide / 2.0f, baseSide / 2.0f);
        paintBase (g, c, geometry);
        // For these finishes the sheen can be part of the base, below the arc and pointer. Metal
        // gets its own image further down.
        if (finish != Finish::Metal)
            paintSheen (g, c, geometry);
    }

    // Cleared even when no new one follows, because draw() shows any valid sheen image and would
    // keep the one of an earlier metal finish.
    sheenImage = {};
    if (finish == Finish::Metal)
    {
        sheenSide = std::ceil (2.0f * geometry.bodyRadius + 4.0f);
        sheenImage = clearedImage (sheenSide, scale);
        juce::Graphics g (sheenImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintSheen (g, { sheenSide / 2.0f, sheenSide / 2.0f }, geometry);
    }
}

void glimrakit::KnobPainter::makeFrost (const KnobGeometry& geometry, float scale)
{
    // Reset before the early return, so a removed backdrop or a finish without a window leaves no
    // old frost behind.
    frostImage = {};
    frostIsLight = false;
    if (! backdrop.isValid() || ! hasWindow (finish))
        return;

    float mean = 0;
    const auto small = shrunkCrop (backdrop, finish, geometry, scale, mean);

    // Down to a few pixels and back up: the blur.
    const int n = juce::jmax (4, (int) std::ceil (2.0f * windowRadiusOf (finish, geometry) * scale));
    // This is the same n that shrunkCrop() divided, so the frost has one pixel for each device
    // pixel of the window.
    frostImage = juce::Image (juce::Image::RGB, n, n, true, juce::SoftwareImageType());
    {
        juce::Graphics g (frostImage);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (small, 0, 0, n, n, 0, 0, small.getWidth(), small.getHeight());
    }
    frostIsLight = isLight (mean);
}

void glimrakit::KnobPainter::paintWindow (juce::Graphics& g, juce::Point<float> c, float r)
{
    // Restores the caller's clip region on leaving, so the circle limits nothing painted
    // afterwards.
    juce::Graphics::ScopedSaveState save (g);
    juce::Path circle;
    circle.addEllipse (square (c, r));
    g.reduceClipRegion (circle);

    float tint;
    if (frostImage.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (frostImage, square (c, r), juce::RectanglePlacement::stretchToFit);
        tint = 0.14f;
    }
    else
    {
        // Without frost, PearlWindow needs an opaque dark ground to cover the pearl disc painted
        // beneath it. Glass has no disc there and stays translucent, merely darkening what lies
        // behind.
        if (finish == Finish::PearlWindow)
        {
            g.setGradientFill (vertical (juce::Colour (0xff3a3d44), c.y - r, juce::Colour (0xff1c1e22), c.y + r, c.x));
            g.fillEllipse (square (c, r));
        }
        g.setColour (black.withAlpha (0.26f));
        g.fillEllipse (square (c, r));
        tint = 0.1f;
    }

    g.setColour (white.withAlpha (tint));
    g.fillEllipse (square (c, r));

    juce::ColourGradient vignette (black.withAlpha (0.0f), c.x, c.y, black.withAlpha (0.22f), c.x + r, c.y, true);
    // Holds the centre clear up to 72 percent of the radius, then darkens towards the edge.
    vignette.addColour (0.72, black.withAlpha (0.0f));
    g.setGradientFill (vignette);
    g.fillEllipse (square (c, r));
}

void glimrakit::KnobPainter::pearlDisc (juce::Graphics& g, juce::Point<float> c, float R)
{
    // The gradient's centre sits up and to the left, so the disc appears lit from there and shades
    // off towards the lower right.
    juce::ColourGradient body (juce::Colour (0xffffffff), c.x - 0.35f * R, c.y - 0.45f * R, juce::Colour (0xffd9dce2), c.x + 0.55f * R, c.y + 0.85f * R, true);
    body.addColour (0.55, juce::Colour (0xfff3f4f6));
    g.setGradientFill (body);
    g.fillEllipse (square (c, R));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x0affe9d2), c.x - R, c.y, juce::Colour (0x0ad2e4ff), c.x + R, c.y, false));
    g.fillEllipse (square (c, R));

    g.setColour (juce::Colour (0xffb9bdc6));
    // Half a unit in on each side, so the outer edge of the line falls on R. The floor stops the
    // size from going negative on a very small disc.
    const float side = juce::jmax (2.0f * R - 1.0f, 0.0f);
    g.drawEllipse (c.x - R + 0.5f, c.y - R + 0.5f, side, side, 1.0f);
}

void glimrakit::KnobPainter::paintBase (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geo)
{
    const float R = geo.bodyRadius, w = geo.trackWidth, M = geo.shadowMargin, d = geo.diameter;
    const bool small = size == KnobSize::Small;
    const auto track = [&] (juce::Colour colour, float width)
    {
        g.setColour (colour);
        strokeArc (g, c, geo.arcRadius, startAngle, endAngle, width);
    };
    // Eleven ticks divide the sweep into steps of 27 degrees, with i = 5 at the top. Ticks 0, 5
    // and 10 are the major ones.
    const auto tickAngle = [&] (int i)
    { return startAngle + juce::jmin ((float) i / 10.0f, 1.0f) * (endAngle - startAngle); };

    switch (finish)
    {
        case Finish::PearlWindow:
        {
            dropShadow (g, c, 0.45f, 0.4f * M, R + M, R - 0.35f * M);
            // The disc comes before the track here because this finish carries its arc on the
            // pearl. Glass and pearl draw the track first, as theirs lies outside the body.
            pearlDisc (g, c, R);
            track (black.withAlpha (0.11f), w);
            paintWindow (g, c, geo.windowRadius);
            const float wr = geo.windowRadius;
            // Dark above and light below makes the window's edge look sunk into the disc.
            g.setGradientFill (vertical (black.withAlpha (0.45f), c.y - wr, white.withAlpha (0.7f), c.y + wr, c.x));
            ring (g, c, wr + 0.5f, 1.2f);
            if (! small)
            {
                for (int i = 0; i <= 10; ++i)
                {
                    const bool major = i % 5 == 0;
                    // The ticks grow outwards from the window. At diameter 160 with a window of
                    // 54.6 they start at 57.8, and major ones end at 63.4.
                    const float from = wr + juce::jmax (0.02f * d, 2.0f);
                    const float to = from + (major ? 0.035f : 0.022f) * d;
                    g.setColour (black.withAlpha (major ? 0.42f : 0.24f));
                    g.drawLine (juce::Line<float> (onCircle (c, from, tickAngle (i)), onCircle (c, to, tickAngle (i))), 1.0f);
                }
            }
            break;
        }

        case Finish::Glass:
            // A thin light line on a wider dark one lets the empty track show on both bright and
            // dark backgrounds.
            track (black.withAlpha (0.26f), w + 1.0f);
            track (white.withAlpha (0.3f), juce::jmax (0.45f * w, 1.0f));
            dropShadow (g, c, 0.3f, 0.4f * M, R + M, R - 0.35f * M);
            paintWindow (g, c, R);
            break;

        case Finish::Pearl:
            track (black.withAlpha (0.26f), w + 1.0f);
            track (white.withAlpha (0.3f), juce::jmax (0.45f * w, 1.0f));
            dropShadow (g, c, 0.5f, 0.45f * M, R + M, R - 0.35f * M);
            pearlDisc (g, c, R);
            break;

        case Finish::Soft:
        {
            track (white.withAlpha (0.09f), w);
            dropShadow (g, c, 0.55f, 0.45f * M, R + M, R - 0.35f * M);
            g.setGradientFill (vertical (juce::Colour (0xff27282d), c.y - R, juce::Colour (0xff18191c), c.y + R, c.x));
            g.fillEllipse (square (c, R));
            g.setGradientFill (juce::ColourGradient (white.withAlpha (0.045f), c.x - 0.35f * R, c.y - 0.45f * R, white.withAlpha (0.0f), c.x + 0.6f * R, c.y + 0.7f * R, true));
            g.fillEllipse (square (c, R));
            break;
        }

        case Finish::Flat:
        {
            g.setGradientFill (juce::ColourGradient (black.withAlpha (0.5f), c.x, c.y, black.withAlpha (0.3f), c.x + R, c.y, true));
            g.fillEllipse (square (c, R));
            track (white.withAlpha (0.2f), w);
            if (! small)
            {
                for (int i = 0; i <= 10; ++i)
                {
                    const bool major = i % 5 == 0;
                    // Here the ticks grow inwards from the arc: at diameter 160, big, from 69.4 to
                    // 63.8 for a major one.
                    const float from = geo.arcRadius - geo.arcWidth - 2.0f;
                    const float to = from - (major ? 0.035f : 0.02f) * d;
                    g.setColour (white.withAlpha (major ? 0.42f : 0.22f));
                    g.drawLine (juce::Line<float> (onCircle (c, from, tickAngle (i)), onCircle (c, to, tickAngle (i))), 1.0f);
                }
            }
            break;
        }

        case Finish::Metal:
        default:
        {
            // The outer edge of the track, 78 at diameter 160. The first shadow surrounds the
            // whole channel and a second one, drawn later, belongs to the body.
            const float e = geo.arcRadius + w / 2.0f;
            dropShadow (g, c, 0.35f, 0.0f, e + M / 2.0f, e - 0.35f * M / 2.0f);

            g.setColour (inks().deep);
            // The channel runs 0.06 radians, about 3.4 degrees, past both ends, so that the arc
            // never touches its end walls. The lines inside it have butt caps to stop exactly at
            // the sweep's limits.
            strokeArc (g, c, geo.arcRadius, startAngle - 0.06f, endAngle + 0.06f, w);
            g.setColour (white.withAlpha (0.085f));
            strokeArc (g, c, geo.arcRadius, startAngle, endAngle, geo.arcWidth, juce::PathStrokeType::butt);
            g.setColour (white.withAlpha (0.1f));
            strokeArc (g, c, e - 0.5f, 0.55f * pi, 1.45f * pi, 1.0f, juce::PathStrokeType::butt, juce::PathStrokeType::mitered);
            g.setColour (white.withAlpha (0.045f));
            strokeArc (g, c, e + 0.5f, startAngle - 0.06f, endAngle + 0.06f, 1.0f, juce::PathStrokeType::butt, juce::PathStrokeType::mitered);

            dropShadow (g, c, 0.62f, 0.35f * M, R + M, R - 0.35f * M);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34363c), c.x - 0.55f * R, c.y - R, juce::Colour (0xff111215), c.x + 0.45f * R, c.y + R, false));
            g.fillEllipse (square (c, R));

            // paintSheen() repeats the formulas for t and cap. They must stay the same in both
            // places, or the highlights would miss the rim and the cap. At R = 62, t is 4.65 and
            // cap 56.1.
            const float t = juce::jmax (0.075f * R, 1.0f);
            g.setColour (black.withAlpha (0.35f));
            ring (g, c, R - t / 2.0f, t);

            if (! small)
            {
                // One notch for every second step gives an even rhythm of line and gap around the
                // rim. At R = 62, n is 86 and 43 lines are drawn.
                const int n = juce::jlimit (36, 120, (int) (1.4f * R));
                g.setColour (white.withAlpha (0.05f));
                for (int i = 1; i < n; i += 2)
                {
                    const float a = juce::MathConstants<float>::twoPi * (float) i / (float) n;
                    g.drawLine (juce::Line<float> (onCircle (c, R - t, a), onCircle (c, R - 0.5f, a)), 0.6f);
                }
            }

            const float cap = R - t - juce::jmax (0.02f * R, 0.5f);
            g.setGradientFill (vertical (juce::Colour (0xff2e3035), c.y - cap, juce::Colour (0xff17181b), c.y + cap, c.x));
            g.fillEllipse (square (c, cap));

            if (! small)
            {
                // A fixed seed: the same brushing on every rebuild.
                juce::Random random (7);
                for (float r = 1.5f; r < cap; r += 0.75f)
                {
                    // Both random calls run once per ring. Swapping or skipping one would change
                    // the pattern of the rings after it.
                    const float alpha = random.nextFloat() * 0.02f + 0.012f;
                    const auto colour = random.nextBool() ? white : black;
                    g.setColour (colour.withAlpha (alpha));
                    ring (g, c, r, 0.5f);
                }
            }
            break;
        }
    }
}

void glimrakit::KnobPainter::paintSheen (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geo)
{
    const float R = geo.bodyRadius;

    switch (finish)
    {
        case Finish::Metal:
        {
            const float t = juce::jmax (0.075f * R, 1.0f);
            const float cap = R - t - juce::jmax (0.02f * R, 0.5f);
            const int n = size == KnobSize::Small ? 36 : 144;
            const float twoPi = juce::MathConstants<float>::twoPi;
            // Builds a highlight that varies with the angle out of thin pie segments: 144 of 2.5
            // degrees, or 36 of 10 degrees on a small knob.
            for (int i = 0; i < n; ++i)
            {
                const float a0 = twoPi * (float) i / (float) n;
                const float a1 = twoPi * (float) (i + 1) / (float) n;
                const float mid = (a0 + a1) / 2.0f + pi / 4.0f;
                // The cubed cosine leaves two narrow lobes. With the quarter-pi shift they peak at
                // the upper left and the lower right, and the sign of cos(mid) makes the upper one
                // about twice as strong.
                const float weight = std::pow (juce::jmax (std::cos (2.0f * mid), 0.0f), 3.0f);
                if (weight < 0.02f)
                    continue;
                juce::Path pie;
                // Each segment overlaps the next by 0.002 radians to hide hairline gaps between
                // them.
                pie.addPieSegment (square (c, cap), a0, a1 + 0.002f, 0.0f);
                g.setColour (white.withAlpha (weight * (std::cos (mid) > 0.0f ? 0.11f : 0.05f)));
                g.fillPath (pie);
            }
            g.setGradientFill (vertical (white.withAlpha (0.34f), c.y - R, white.withAlpha (0.0f), c.y + 0.2f * R, c.x));
            ring (g, c, R - 0.5f, 1.0f);
            g.setGradientFill (vertical (white.withAlpha (0.16f), c.y - cap, white.withAlpha (0.0f), c.y, c.x));
            ring (g, c, cap - 0.5f, 1.0f);
            return;
        }

        case Finish::Soft:
            g.setGradientFill (vertical (white.withAlpha (0.16f), c.y - R, white.withAlpha (0.0f), c.y - 0.2f * R, c.x));
            ring (g, c, R - 0.5f, 1.0f);
            return;

        case Finish::Flat:
            g.setGradientFill (vertical (white.withAlpha (0.26f), c.y - R, white.withAlpha (0.06f), c.y + R, c.x));
            ring (g, c, R - 0.5f, 1.0f);
            return;

        case Finish::Glass:
        case Finish::PearlWindow:
        {
            const float r = windowRadiusOf (finish, geo);
            {
                juce::Graphics::ScopedSaveState save (g);
                juce::Path circle;
                circle.addEllipse (square (c, r));
                // The clip is needed because the highlight's ellipse reaches 1.045 * r above the
                // centre, beyond the window's edge.
                g.reduceClipRegion (circle);
                g.setGradientFill (juce::ColourGradient (white.withAlpha (0.34f), c.x - 0.45f * r, c.y - 0.85f * r, white.withAlpha (0.0f), c.x, c.y - 0.05f * r, false));
                g.fillEllipse (juce::Rectangle<float> (1.7f * r, 1.25f * r).withCentre ({ c.x - 0.12f * r, c.y - 0.42f * r }));
            }
            g.setGradientFill (vertical (white.withAlpha (0.85f), c.y - r, white.withAlpha (0.22f), c.y + r, c.x));
            ring (g, c, r - 0.6f, 1.2f);
            if (finish == Finish::Glass)
            {
                g.setColour (black.withAlpha (0.3f));
                ring (g, c, r + 0.5f, 1.0f);
            }
            break;
        }

        case Finish::Pearl:
        default:
        {
            const float side = juce::jmax (2.0f * R - 2.0f, 0.0f);
            // The highlight fades out at 0.55 * R from a point at the upper left, so most of the
            // disc keeps its own shading.
            g.setGradientFill (juce::ColourGradient (white.withAlpha (0.85f), c.x - 0.4f * R, c.y - 0.55f * R, white.withAlpha (0.0f), c.x - 0.4f * R + 0.55f * R, c.y - 0.55f * R, true));
            g.fillEllipse (c.x - R + 1.0f, c.y - R + 1.0f, side, side);
            break;
        }
    }

    // PearlWindow arrives here after its window sheen and gets the pearl edge as well, since its
    // body is a pearl disc too.
    if (finish == Finish::Pearl || finish == Finish::PearlWindow)
    {
        g.setGradientFill (vertical (white, c.y - R, white.withAlpha (0.0f), c.y - 0.2f * R, c.x));
        ring (g, c, R - 1.0f, 1.0f);
    }
}

void glimrakit::KnobPainter::drawArc (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geo, float proportion, const State& state)
{
    const float v = juce::jlimit (0.0f, 1.0f, proportion);
    const float angle = startAngle + v * (endAngle - startAngle);
    // At the minimum the rounded caps would still paint a dot, so an arc this short is left out.
    if (std::abs (angle - startAngle) <= 0.002f)
        return;

    const juce::Colour colour = state.disabled ? inks().muted : (state.pressed ? accent.brighter (0.18f) : accent);
    const auto caps = finish == Finish::Metal ? juce::PathStrokeType::butt : juce::PathStrokeType::rounded;

    // These two finishes keep their arc outside the body, over whatever lies behind the knob. A
    // dark edge of 0.8 on each side sets it off.
    if ((finish == Finish::Glass || finish == Finish::Pearl) && ! state.disabled)
    {
        g.setColour (black.withAlpha (0.3f));
        strokeArc (g, c, geo.arcRadius, startAngle, angle, geo.arcWidth + 1.6f);
    }

    // The glow goes under the arc and gets stronger from rest to hover to press. The geometry sets
    // its width to 0 for small knobs and for PearlWindow, which skips it.
    if (geo.glowWidth > 0.0f && ! state.disabled)
    {
        g.setColour (colour.withAlpha (state.pressed ? 0.256f : (state.hover ? 0.2f : 0.16f)));
        strokeArc (g, c, geo.arcRadius, startAngle, angle, geo.glowWidth);
    }

    g.setColour (colour);
    strokeArc (g, c, geo.arcRadius, startAngle, angle, geo.arcWidth, caps);

    // A thin lighter line along the middle makes the metal arc look lit from within; on a small
    // knob there is no room for it.
    if (finish == Finish::Metal && size != KnobSize::Small)
    {
        g.setColour (colour.interpolatedWith (white, 0.45f).withAlpha (0.8f));
        strokeArc (g, c, geo.arcRadius, startAngle, angle, juce::jmax (0.3f * geo.arcWidth, 0.6f), juce::PathStrokeType::butt);
    }
}

void glimrakit::KnobPainter::drawPointer (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geo, float proportion, const State& state)
{
    const float angle = startAngle + juce::jlimit (0.0f, 1.0f, proportion) * (endAngle - startAngle);
    const auto& k = inks();
    const juce::Colour ink = state.disabled ? k.muted : k.light;
    const float R = geo.bodyRadius;
    // These two points serve metal, glass and pearl. The other finishes leave both fractions at 0
    // and place their mark from other radii.
    const auto from = onCircle (c, geo.pointerFrom * R, angle);
    const auto to = onCircle (c, geo.pointerTo * R, angle);

    switch (finish)
    {
        case Finish::Metal:
            g.setColour (black.withAlpha (0.45f));
            g.drawLine (juce::Line<float> (from.translated (0.0f, 1.0f), to.translated (0.0f, 1.0f)), geo.pointerWidth + 1.0f);
            g.setColour (ink);
            strokeLine (g, from, to, geo.pointerWidth);
            break;

        case Finish::Soft:
            g.setColour (state.disabled ? k.muted : (state.pressed ? accent.brighter (0.2f) : k.light));
            // Set in by 2.4 dot radii, which leaves 1.4 of them clear to the edge. At diameter
            // 160, big, the dot of 4.2 sits 49.9 from the centre.
            g.fillEllipse (square (onCircle (c, R - 2.4f * geo.dotRadius, angle), geo.dotRadius));
            break;

        case Finish::Flat:
        {
            // The dot rides on the arc itself and covers the rounded end of the coloured part.
            const auto at = onCircle (c, geo.arcRadius, angle);
            g.setColour (black.withAlpha (0.55f));
            g.fillEllipse (square (at.translated (0.0f, 0.6f), geo.dotRadius + 1.0f));
            g.setColour (ink);
            g.fillEllipse (square (at, geo.dotRadius));
            if (! state.disabled && size != KnobSize::Small)
            {
                g.setColour (accent);
                g.fillEllipse (square (at, 0.4f * geo.dotRadius));
            }
            break;
        }

        case Finish::Glass:
            g.setColour (black.withAlpha (0.45f));
            strokeLine (g, from, to, geo.pointerWidth + 1.6f);
            g.setColour (ink);
            strokeLine (g, from, to, geo.pointerWidth);
            break;

        case Finish::Pearl:
            g.setColour (state.disabled ? k.muted : juce::Colour (0xff23252b));
            strokeLine (g, from, to, geo.pointerWidth);
            break;

        case Finish::PearlWindow:
        default:
        {
            const float inner = geo.windowRadius + 1.5f;
            // The pointer spans the ring between window and arc, 56.1 to 69.6 at diameter 160,
            // big. The second term keeps it at least 1 long when that ring is very narrow.
            const float outer = juce::jmax (geo.arcRadius - geo.arcWidth / 2.0f - 1.0f, geo.windowRadius + 2.5f);
            g.setColour (state.disabled ? k.muted : juce::Colour (0xff23252b));
            strokeLine (g, onCircle (c, inner, angle), onCircle (c, outer, angle), geo.pointerWidth);
            break;
        }
    }
}

void glimrakit::KnobPainter::drawRim (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geo, const State& state)
{
    if (state.hover && ! state.disabled)
    {
        g.setColour (white.withAlpha (state.pressed ? 0.18f : 0.1f));
        ring (g, c, geo.bodyRadius, 1.0f);
    }

    // Lies 2.5 outside the wider of arc and track, so the ring stays clear of both.
    const float r = geo.arcRadius + juce::jmax (geo.arcWidth, geo.trackWidth) / 2.0f + 2.5f;
    if (state.focus)
    {
        g.setColour (accent.withAlpha (0.7f));
        ring (g, c, r, 1.0f);
    }
    // Drawn after the focus ring at the same radius and twice as wide, so learning covers focus
    // when both are set. Unlike hover, neither depends on the knob being enabled.
    if (state.learning)
    {
        g.setColour (juce::Colour (0xffffb020));
        ring (g, c, r, 2.0f);
    }
}
