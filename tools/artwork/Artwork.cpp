/*
 * Paints a stage with a drum, a cymbal and two knob wells, three layers of light on black, and a
 * white wordmark, and encodes them as JPEG and PNG data. renderAll walks the table in pictures(),
 * and drawLayer maps each picture's canvas area to pixels before it calls the painting function
 * for that layer. The scene and the lights read the same positions from the place namespace, so
 * moving an object there moves its light with it. The picture areas are fixed separately and have
 * to keep enclosing what is drawn in them.
 */
#include "tools/artwork/Artwork.h"

#include <array>
#include <cmath>

namespace artwork
{
namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Path;
using juce::Point;
using juce::Rectangle;

constexpr float pi = juce::MathConstants<float>::pi;

// The light of the whole picture comes from the product's accent blue; the hot
// cores of the lights are a pale blue-white.
const Colour accent (0xff3d7bff);
const Colour ice (0xffdce8ff);
const Colour clear (0x00000000);

//==============================================================================
// The description: everything is placed in design-canvas units (960 x 600, the
// scene itself spans y 40 .. 544 below the header).
namespace place
{
const Rectangle<float> scene { 0.0f, 40.0f, 960.0f, 504.0f };
// The three light areas stack without overlapping: glimras ends at y 252 where sheen starts, and
// sheen ends at 326 where pulse starts. Each must hold its whole glow, as the image edge cuts off
// the rest. The ring spans x 304 to 656 and its widest stroke adds 5.5 on each side, which fits
// inside 286 to 674.
const Rectangle<float> pulse { 286.0f, 326.0f, 388.0f, 54.0f };
const Rectangle<float> glimras { 396.0f, 158.0f, 244.0f, 94.0f };
const Rectangle<float> sheen { 396.0f, 252.0f, 172.0f, 74.0f };

constexpr float horizon = 330.0f;
// Lies 12 units above the horizon, so the floor lines have already spread apart where the floor
// begins.
const Point<float> vanishing { 480.0f, 318.0f };

// The two big knobs sit in recessed wells.
const std::array<Point<float>, 2> wells { Point<float> { 168.0f, 318.0f }, Point<float> { 792.0f, 318.0f } };
constexpr float wellRim = 96.0f;

// The drum in the middle: a shell seen slightly from above.
constexpr float drumX = 482.0f, drumTop = 266.0f, drumFoot = 310.0f, drumRx = 84.0f, drumRy = 12.0f;

// A cymbal behind it, to the right, tilted a little.
const Point<float> cymbal { 556.0f, 204.0f };
// A negative angle turns the ellipse anticlockwise on screen: the right end rises by about 68 *
// sin (0.10) = 6.8 units.
constexpr float cymbalRx = 68.0f, cymbalRy = 11.0f, cymbalTilt = -0.10f;

// The ring the hits send across the floor.
const Point<float> ring { 480.0f, 353.0f };
constexpr float ringRx = 176.0f, ringRy = 17.0f;

struct Glint
{
    // The size is the half length of the long ray, and star gives rays only from size 6 up. Of the
    // entries below, the first three get them.
    float x, y, size;
};
const std::array<Glint, 9> glints { Glint { 505.0f, 211.0f, 15.0f }, Glint { 600.0f, 197.0f, 11.0f }, Glint { 556.0f, 215.5f, 7.0f }, Glint { 470.0f, 185.0f, 4.0f }, Glint { 622.0f, 178.0f, 3.5f }, Glint { 527.0f, 172.0f, 3.0f }, Glint { 584.0f, 232.0f, 3.0f }, Glint { 446.0f, 226.0f, 2.5f }, Glint { 612.0f, 240.0f, 2.0f } };
}  // namespace place

//==============================================================================
void radialGlow (Graphics& g, Point<float> centre, float rx, float ry, Colour colour, float midStop = 0.35f)
{
    // An elliptical glow is a circular gradient of radius rx, scaled vertically about its centre
    // by ry / rx, so rx must not be zero. midStop is no position: it multiplies the colour's alpha
    // at 40 % of the radius. With alpha 0.60 and the default 0.35 the glow is down to 0.21 there.
    // The saved state takes the scaling off again for the next shape.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f, ry / rx, centre.x, centre.y));
    ColourGradient gradient (colour, centre, colour.withAlpha (0.0f), centre.translated (rx, 0.0f), true);
    gradient.addColour (0.4, colour.withMultipliedAlpha (midStop));
    g.setGradientFill (gradient);
    g.fillEllipse (centre.x - rx, centre.y - rx, rx * 2.0f, rx * 2.0f);
}

// A horizontal fade: clear at x0 and x1, full colour around the middle.
ColourGradient horizontalFade (Colour colour, float x0, float x1, float peak = 0.5f)
{
    // Beyond x0 and x1 the clear end colours carry on, so any part of a path outside that range
    // stays invisible. A peak below 0.5 moves the bright spot left: from 406 to 558 with peak 0.4
    // it sits at 466.8.
    ColourGradient gradient (colour.withAlpha (0.0f), x0, 0.0f, colour.withAlpha (0.0f), x1, 0.0f, false);
    gradient.addColour (peak, colour);
    return gradient;
}

// A soft line of light: many strokes from wide and faint to narrow, then a core.
void glowStroke (Graphics& g, const Path& path, ColourGradient colourFade, float width, float strength)
{
    // The strokes lie on top of each other, so the middle of the line gets all eight and the outer
    // edge only the first. For width 11 and strength 0.55 they narrow from 11 to 1.375 at 0.11 of
    // the colour's alpha each, which builds up to about 0.61 in the middle. The bright core is
    // left to the caller.
    constexpr int steps = 8;
    for (int i = 0; i < steps; ++i)
    {
        // Starts from a fresh copy each time; fading the same gradient again would make every pass
        // weaker than the one before.
        auto pass = colourFade;
        for (int c = 0; c < pass.getNumColours(); ++c)
            pass.setColour (c, pass.getColour (c).withMultipliedAlpha (strength / (float) steps * 1.6f));
        g.setGradientFill (pass);
        const float w = width * (1.0f - (float) i / (float) steps);
        g.strokePath (path, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

Path ellipseArc (Point<float> c, float rx, float ry, float from, float to, float tilt = 0.0f)
{
    // Angles are radians clockwise from the top, so 0.5 pi to 1.5 pi is the lower half, the edge
    // that faces the viewer.
    Path p;
    p.addCentredArc (c.x, c.y, rx, ry, tilt, from, to, true);
    return p;
}

//==============================================================================
// The scene.

void backdrop (Graphics& g)
{
    using namespace place;
    ColourGradient base (Colour (0xff0d1016), 0.0f, scene.getY(), Colour (0xff030405), 0.0f, scene.getBottom(), false);
    base.addColour (0.55, Colour (0xff07090d));
    g.setGradientFill (base);
    g.fillRect (scene);

    radialGlow (g, { 480.0f, 300.0f }, 500.0f, 330.0f, accent.withMultipliedBrightness (0.34f).withAlpha (0.60f));
    radialGlow (g, { 482.0f, 250.0f }, 230.0f, 150.0f, accent.withMultipliedBrightness (0.55f).withAlpha (0.42f));
}

void floor (Graphics& g)
{
    using namespace place;
    // Restores the clip on return; otherwise everything painted after the floor would be cut off
    // above the horizon too.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (Rectangle<float> (0.0f, horizon + 1.0f, 960.0f, scene.getBottom() - horizon - 1.0f).toNearestInt());

    // Stays the fill for both loops below, so the lines in both directions fade out together
    // towards the horizon.
    ColourGradient fade (accent.withAlpha (0.0f), 0.0f, horizon, accent.withMultipliedBrightness (0.8f).withAlpha (0.13f), 0.0f, scene.getBottom(), false);
    g.setGradientFill (fade);

    for (int i = -14; i <= 14; ++i)
    {
        // The feet are 92 units apart at y 584, 40 below the scene's edge. At y 331 the same lines
        // are only about 4.5 apart.
        const float footX = vanishing.x + (float) i * 92.0f;
        Path line;
        line.startNewSubPath (vanishing);
        line.lineTo (footX, scene.getBottom() + 40.0f);
        g.strokePath (line, juce::PathStrokeType (0.7f));
    }

    for (int k = 1; k <= 9; ++k)
    {
        // The power crowds the cross lines towards the horizon, as distance would: k = 1 gives y
        // 333.3, k = 2 gives 342.3, and the last step, from 8 to 9, runs from 501 to 544.
        const float y = horizon + (scene.getBottom() - horizon) * std::pow ((float) k / 9.0f, 1.9f);
        g.fillRect (Rectangle<float> (0.0f, y - 0.35f, 960.0f, 0.7f));
    }

    // The edge of the stage.
    g.setGradientFill (horizontalFade (accent.withAlpha (0.30f), 40.0f, 920.0f));
    g.fillRect (Rectangle<float> (0.0f, horizon, 960.0f, 1.0f));
    radialGlow (g, { 480.0f, horizon + 2.0f }, 420.0f, 26.0f, accent.withMultipliedBrightness (0.6f).withAlpha (0.22f));
}

void well (Graphics& g, Point<float> c)
{
    using namespace place;
    // The shadow reaches past the rim (124 against 96), so it goes down first and the rim is drawn
    // over it.
    radialGlow (g, c, 124.0f, 124.0f, Colour (0xb8000000), 0.75f);

    ColourGradient rim (accent.withAlpha (0.50f), c.x, c.y - wellRim, accent.withAlpha (0.05f), c.x, c.y + wellRim, false);
    g.setGradientFill (rim);
    g.drawEllipse (c.x - wellRim, c.y - wellRim, wellRim * 2.0f, wellRim * 2.0f, 1.1f);

    g.setColour (ice.withAlpha (0.06f));
    g.drawEllipse (c.x - 107.0f, c.y - 107.0f, 214.0f, 214.0f, 0.8f);

    // Scale marks on the rim, over the knob's sweep.
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven marks, 27 degrees apart, from -135 to +135 degrees with zero at the top; the
        // bottom quarter stays empty. The two ends and the middle get larger dots.
        const float a = -0.75f * pi + 1.5f * pi * (float) i / 10.0f;
        const auto p = c.getPointOnCircumference (wellRim + 5.0f, a);
        const float r = (i == 0 || i == 5 || i == 10) ? 1.5f : 1.0f;
        g.setColour (Colour (0xff3b4660));
        g.fillEllipse (p.x - r, p.y - r, r * 2.0f, r * 2.0f);
    }
}

void ringOnFloor (Graphics& g)
{
    using namespace place;
    // The same ellipse as in drawPulse, so the added light falls exactly on this faint line.
    Path p;
    p.addEllipse (ring.x - ringRx, ring.y - ringRy, ringRx * 2.0f, ringRy * 2.0f);
    g.setGradientFill (horizontalFade (accent.withAlpha (0.22f), ring.x - ringRx, ring.x + ringRx));
    g.strokePath (p, juce::PathStrokeType (1.2f));
}

Path cymbalOutline (float scale = 1.0f)
{
    using namespace place;
    Path p;
    // Scales about the cymbal's centre before the tilt, so the smaller outlines used as grooves
    // stay concentric and lean the same way.
    p.addEllipse (cymbal.x - cymbalRx * scale, cymbal.y - cymbalRy * scale, cymbalRx * 2.0f * scale, cymbalRy * 2.0f * scale);
    p.applyTransform (juce::AffineTransform::rotation (cymbalTilt, cymbal.x, cymbal.y));
    return p;
}

void cymbalShape (Graphics& g)
{
    using namespace place;
    // Its stand disappears behind the drum.
    const Point<float> foot { cymbal.x + 18.0f, 334.0f };
    g.setColour (Colour (0xff1a2030));
    // The stand comes before the disc, which then covers its upper end.
    g.drawLine (cymbal.x, cymbal.y + 2.0f, foot.x, foot.y, 2.0f);
    for (float dx : { -9.0f, 10.0f })
        g.drawLine (foot.x, foot.y - 8.0f, foot.x + dx, foot.y + 3.0f, 1.4f);

    g.setGradientFill (ColourGradient (Colour (0xff1d2331), 0.0f, cymbal.y - cymbalRy, Colour (0xff0a0c11), 0.0f, cymbal.y + cymbalRy, false));
    g.fillPath (cymbalOutline());

    g.setColour (Colour (0xff1f2634));
    for (float k : { 0.38f, 0.58f, 0.78f })
        g.strokePath (cymbalOutline (k), juce::PathStrokeType (0.5f));

    g.setColour (Colour (0xff3a4760));
    g.strokePath (cymbalOutline(), juce::PathStrokeType (0.9f));

    g.setColour (Colour (0xff262e3f));
    Path bell;
    bell.addEllipse (cymbal.x - 11.0f, cymbal.y - 5.0f, 22.0f, 7.0f);
    // Turns about the cymbal's centre, not the bell's own, which lies 1.5 units higher; that keeps
    // the bell in place on the tilted disc.
    bell.applyTransform (juce::AffineTransform::rotation (cymbalTilt, cymbal.x, cymbal.y));
    g.fillPath (bell);
}

void drumShape (Graphics& g)
{
    using namespace place;
    radialGlow (g, { drumX, drumFoot + 12.0f }, 128.0f, 26.0f, Colour (0xd0000000), 0.7f);

    Path body;
    body.addRectangle (drumX - drumRx, drumTop, drumRx * 2.0f, drumFoot - drumTop);
    body.addEllipse (drumX - drumRx, drumFoot - drumRy, drumRx * 2.0f, drumRy * 2.0f);
    // The rectangle overlaps the upper half of the foot ellipse. An even-odd fill would leave a
    // hole there.
    body.setUsingNonZeroWinding (true);

    ColourGradient shell (Colour (0xff06080b), drumX - drumRx, 0.0f, Colour (0xff040507), drumX + drumRx, 0.0f, false);
    shell.addColour (0.22, Colour (0xff161d2b));
    // The brightest stop falls at x 461.8, left of the middle, on the same side as the stronger
    // highlight in drawSheen.
    shell.addColour (0.38, Colour (0xff222c41));
    shell.addColour (0.55, Colour (0xff151b27));
    shell.addColour (0.82, Colour (0xff0b0e14));
    g.setGradientFill (shell);
    g.fillPath (body);

    // Tension rods around the shell.
    for (int i = -3; i <= 3; ++i)
    {
        // Spaces the rods evenly around the front of a cylinder, so they look closer and thinner
        // towards the sides. The middle one is 2.4 wide; at i = 3 the angle is 1.26, which puts it
        // 80 units out and 0.73 wide. Angles must stay below pi / 2, or the cosine and with it the
        // width turns negative.
        const float a = (float) i * 0.42f;
        const float x = drumX + drumRx * std::sin (a);
        const float w = 2.4f * std::cos (a);
        // The front rim hangs lowest in the middle, so each rod starts where the rim passes: 12
        // below drumTop at the centre, 3.7 at the outermost.
        const float dip = drumRy * std::cos (a);
        // Peaks at an angle of -0.5, which makes the rods left of the middle the brightest.
        g.setColour (Colour (0xff2a3346).withMultipliedBrightness (0.75f + 0.35f * std::cos (a + 0.5f)));
        g.fillRect (Rectangle<float> (x - w * 0.5f, drumTop + dip, w, drumFoot - drumTop - 2.0f));
    }

    // The head, a little lighter in the middle.
    Path head;
    head.addEllipse (drumX - drumRx, drumTop - drumRy, drumRx * 2.0f, drumRy * 2.0f);
    {
        juce::Graphics::ScopedSaveState state (g);
        // Squashes a filled circle into the head so that its radial gradient becomes an ellipse
        // too. The enclosing block ends the scaling before the rim is stroked, which would
        // otherwise be flattened with it.
        g.addTransform (juce::AffineTransform::scale (1.0f, drumRy / drumRx, drumX, drumTop));
        g.setGradientFill (ColourGradient (Colour (0xff1a2130), drumX - 10.0f, drumTop, Colour (0xff0b0e14), drumX + drumRx, drumTop, true));
        g.fillEllipse (drumX - drumRx, drumTop - drumRx, drumRx * 2.0f, drumRx * 2.0f);
    }

    g.setColour (Colour (0xff34405a));
    g.strokePath (head, juce::PathStrokeType (1.6f));
    g.setColour (Colour (0xff1c2433));
    // Only the near half of the foot shows from above; the head hides the same half of nothing
    // else, so both lower lines are half arcs.
    g.strokePath (ellipseArc ({ drumX, drumFoot }, drumRx, drumRy, 0.5f * pi, 1.5f * pi), juce::PathStrokeType (1.6f));
    g.strokePath (ellipseArc ({ drumX, drumTop + 5.0f }, drumRx, drumRy, 0.5f * pi, 1.5f * pi), juce::PathStrokeType (1.0f));
}

void vignette (Graphics& g)
{
    using namespace place;
    ColourGradient v (clear, 480.0f, 300.0f, Colour (0xa0000000), 480.0f + 600.0f, 300.0f, true);
    // Nothing darkens within 330 units of the centre (0.55 * 600). The scene's top and bottom
    // edges lie inside that distance near the middle, so the two bands below take care of them.
    v.addColour (0.55, clear);
    g.setGradientFill (v);
    g.fillRect (scene);

    g.setGradientFill (ColourGradient (Colour (0x90000000), 0.0f, scene.getY(), clear, 0.0f, scene.getY() + 60.0f, false));
    g.fillRect (scene.withHeight (60.0f));
    g.setGradientFill (ColourGradient (clear, 0.0f, scene.getBottom() - 70.0f, Colour (0xb0000000), 0.0f, scene.getBottom(), false));
    // The band and its gradient must start at the same height: 40 + 504 - 70 and 544 - 70 both
    // give 474, where the gradient is still clear, so no seam shows.
    g.fillRect (scene.withTrimmedTop (scene.getHeight() - 70.0f));
}

void drawScene (Graphics& g)
{
    // Painted from back to front, each step covering the ones before it. The vignette comes last
    // so that it dims the objects as well as the background.
    backdrop (g);
    floor (g);
    for (auto c : place::wells)
        well (g, c);
    ringOnFloor (g);
    cymbalShape (g);
    drumShape (g);
    vignette (g);
}

//==============================================================================
// The lights: bright shapes on black, added onto the scene pixel by pixel.

void drawPulse (Graphics& g)
{
    using namespace place;
    Path p;
    p.addEllipse (ring.x - ringRx, ring.y - ringRy, ringRx * 2.0f, ringRy * 2.0f);
    glowStroke (g, p, horizontalFade (accent, ring.x - ringRx - 4.0f, ring.x + ringRx + 4.0f), 11.0f, 0.55f);
    // The white core starts 20 units inside the ring's ends, so the tips stay purely blue.
    g.setGradientFill (horizontalFade (ice, ring.x - ringRx + 20.0f, ring.x + ringRx - 20.0f));
    g.strokePath (p, juce::PathStrokeType (1.1f));

    // Hottest where the ring passes in front of the drum.
    radialGlow (g, { ring.x, ring.y + ringRy }, 70.0f, 5.5f, ice.withAlpha (0.55f));
    radialGlow (g, { ring.x, ring.y + ringRy - 2.0f }, 150.0f, 8.0f, accent.withAlpha (0.35f));
}

void drawSheen (Graphics& g)
{
    using namespace place;
    // Rim of the head, lit from the front left.
    const auto frontRim = ellipseArc ({ drumX, drumTop }, drumRx, drumRy, 0.5f * pi + 0.2f, 1.5f * pi - 0.2f);
    // The blue glow peaks at 0.4, left of the middle, and the white core below uses the same peak
    // but a shorter range.
    glowStroke (g, frontRim, horizontalFade (accent, drumX - drumRx + 8.0f, drumX + drumRx - 8.0f, 0.4f), 6.0f, 0.7f);
    g.setGradientFill (horizontalFade (ice, drumX - drumRx + 18.0f, drumX + drumRx - 18.0f, 0.4f));
    g.strokePath (frontRim, juce::PathStrokeType (1.0f));

    // Highlights running down the shell.
    const float shellMid = (drumTop + drumFoot) * 0.5f + 4.0f;
    // A narrow white streak, with a wider blue one around the same centre; the third, weaker
    // streak sits on the right of the shell.
    radialGlow (g, { drumX - 36.0f, shellMid }, 9.0f, 24.0f, ice.withAlpha (0.60f), 0.5f);
    radialGlow (g, { drumX - 36.0f, shellMid }, 22.0f, 28.0f, accent.withAlpha (0.40f));
    radialGlow (g, { drumX + 30.0f, shellMid + 2.0f }, 4.0f, 20.0f, ice.withAlpha (0.30f), 0.5f);

    // The glint on the head where the light falls.
    radialGlow (g, { drumX - 22.0f, drumTop + 2.0f }, 38.0f, 7.0f, accent.withAlpha (0.45f));
}

void star (Graphics& g, const place::Glint& s)
{
    // A blue halo with a small white core inside. Small glints end there, as rays that thin would
    // hardly show.
    radialGlow (g, { s.x, s.y }, s.size * 1.3f, s.size * 1.3f, accent.withAlpha (0.55f));
    radialGlow (g, { s.x, s.y }, s.size * 0.35f, s.size * 0.35f, ice, 0.6f);
    if (s.size < 6.0f)
        return;
    // Two crossed glows make the rays. For size 15 the horizontal one reaches 15 by 1.35 and the
    // vertical one 1.35 by 10.5, where radialGlow stretches its circle instead of squashing it.
    for (auto [lx, ly] : { std::pair<float, float> { s.size, s.size * 0.09f }, { s.size * 0.09f, s.size * 0.7f } })
        radialGlow (g, { s.x, s.y }, lx, ly, ice.withAlpha (0.85f), 0.45f);
}

void drawGlimras (Graphics& g)
{
    using namespace place;
    // The front edge of the cymbal.
    Path edge;
    // Takes the same centre, radii and tilt as cymbalOutline, so the light lies on the drawn rim;
    // 0.15 radians are left off at each end.
    edge.addCentredArc (cymbal.x, cymbal.y, cymbalRx, cymbalRy, cymbalTilt, 0.5f * pi + 0.15f, 1.5f * pi - 0.15f, true);
    glowStroke (g, edge, horizontalFade (accent, cymbal.x - cymbalRx, cymbal.x + cymbalRx, 0.45f), 7.0f, 0.7f);
    g.setGradientFill (horizontalFade (ice, cymbal.x - cymbalRx + 12.0f, cymbal.x + cymbalRx - 12.0f, 0.45f));
    g.strokePath (edge, juce::PathStrokeType (0.9f));

    for (const auto& s : glints)
        star (g, s);
}

//==============================================================================
juce::Image drawLayer (Layer layer, Rectangle<float> area, int scale)
{
    // Rounds before it scales, so an @2x picture is exactly twice its @1x partner: pulse is 388 x
    // 54 and 776 x 108.
    const int w = juce::roundToInt (area.getWidth()) * scale;
    const int h = juce::roundToInt (area.getHeight()) * scale;
    juce::Image image (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    Graphics g (image);
    // Black adds nothing when a light is added onto the scene, so untouched pixels leave the scene
    // as it is.
    g.fillAll (juce::Colours::black);
    // Moves first, then scales. For pulse at scale 2, canvas point (286, 326) lands on pixel (0,
    // 0) and x 674 on 776.
    g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled ((float) scale));

    switch (layer)
    {
        case Layer::scene:
            drawScene (g);
            break;
        case Layer::pulse:
            drawPulse (g);
            break;
        case Layer::glimras:
            drawGlimras (g);
            break;
        case Layer::sheen:
            drawSheen (g);
            break;
    }
    return image;
}

juce::MemoryBlock encode (const juce::Image& image, juce::ImageFileFormat& format)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const bool ok = format.writeImageToStream (image, out);
    jassert (ok);
    juce::ignoreUnused (ok);
    // The stream lets the block grow beyond what it has written; flushing trims it to the real
    // length, which has to happen before the block is returned.
    out.flush();
    return block;
}
}  // namespace

const std::vector<Picture>& pictures()
{
    // Built on the first call and kept, so the returned reference stays valid. The order here is
    // the order of the files from renderAll.
    static const std::vector<Picture> all {
        { "pulse@1x.jpg", Layer::pulse, place::pulse, 1 },
        { "pulse@2x.jpg", Layer::pulse, place::pulse, 2 },
        { "scene@1x.jpg", Layer::scene, place::scene, 1 },
        { "scene@2x.jpg", Layer::scene, place::scene, 2 },
        { "sheen@1x.jpg", Layer::sheen, place::sheen, 1 },
        { "sheen@2x.jpg", Layer::sheen, place::sheen, 2 },
        { "glimras@1x.jpg", Layer::glimras, place::glimras, 1 },
        { "glimras@2x.jpg", Layer::glimras, place::glimras, 2 },
    };
    return all;
}

juce::Image draw (const Picture& picture)
{
    return drawLayer (picture.layer, picture.area, picture.scale);
}

juce::Image drawWordmark (const juce::Typeface::Ptr& bold)
{
    constexpr int width = 987, height = 101;
    const juce::String text ("BRENNMARK");
    // Without a typeface the default bold font stands in. The height of 140 does not set the final
    // size, since the outline is fitted to the picture later.
    const juce::Font font = bold != nullptr ? juce::Font (bold).withHeight (140.0f) : juce::Font (140.0f, juce::Font::bold);

    auto outline = [&] (float kerning)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font.withExtraKerningFactor (kerning), text, 0.0f, 0.0f);
        Path p;
        glyphs.createPath (p);
        return p;
    };
    auto aspect = [&] (float kerning)
    {
        // Relies on the font having outlines for these letters, as an empty path has no height to
        // divide by.
        const auto b = outline (kerning).getBounds();
        return b.getWidth() / b.getHeight();
    };

    // Spread the letters until the word has the picture's proportions, leaving
    // one pixel of air so the edges keep their antialiasing.
    const Rectangle<float> target (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f);
    const float wanted = target.getWidth() / target.getHeight();
    const float k0 = 0.0f, k1 = 0.3f;
    const float a0 = aspect (k0), a1 = aspect (k1);
    // Extra kerning widens the word in proportion and leaves its height alone, so the aspect grows
    // in a straight line and two samples are enough. The target is 985 / 99, about 9.95; if the
    // samples were 8 and 11, the kerning would be 1.95 * 0.3 / 3 = 0.195.
    const float kerning = k0 + (wanted - a0) * (k1 - k0) / (a1 - a0);

    auto p = outline (kerning);
    // Keeps the proportions, so the letters are not stretched; the kerning has already made the
    // word fit both ways.
    p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (p.getBounds(), target));

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (p);
    return image;
}

std::vector<File> renderAll (const juce::Typeface::Ptr& bold)
{
    std::vector<File> files;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.92f);
    for (const auto& picture : pictures())
        files.push_back ({ picture.fileName, encode (draw (picture), jpeg) });

    // The wordmark needs PNG because its background is transparent, which JPEG cannot store. It is
    // always the last file.
    juce::PNGImageFormat png;
    files.push_back ({ wordmarkFileName, encode (drawWordmark (bold), png) });
    return files;
}

}  // namespace artwork
