/*
 * Draws one icon into an area with strokes and fills of a single colour. drawIcon centres a grid
 * in the area, 18 units to the shorter side, and the helpers turn offsets on that grid into paths,
 * so position, size and line width scale together. The graphics context keeps the icon's colour
 * afterwards, so a caller sets its own again before drawing on.
 */
#include "kit/HeaderIcon.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Coordinates below are offsets from the area's centre in grid units.
struct Grid
{
    juce::Point<float> c;
    float u;

    juce::Point<float> at (float x, float y) const { return { c.x + x * u, c.y + y * u }; }
};

juce::Path polyline (const Grid& grid, std::initializer_list<juce::Point<float>> points, bool closed = false)
{
    juce::Path p;
    bool first = true;
    for (const auto& pt : points)
    {
        const auto q = grid.at (pt.x, pt.y);
        if (first)
            p.startNewSubPath (q);
        else
            p.lineTo (q);
        first = false;
    }
    if (closed)
        p.closeSubPath();
    return p;
}

// Angles are in radians, clockwise from 12 o'clock. With newSubPath false, a line joins the path's
// current point to the start of the arc.
void addArc (juce::Path& p, const Grid& grid, float cx, float cy, float radius, float from, float to, bool newSubPath = true)
{
    const auto centre = grid.at (cx, cy);
    p.addCentredArc (centre.x, centre.y, radius * grid.u, radius * grid.u, 0.0f, from, to, newSubPath);
}

void addRing (juce::Path& p, const Grid& grid, float diameter)
{
    const float d = diameter * grid.u;
    p.addEllipse (grid.c.x - d * 0.5f, grid.c.y - d * 0.5f, d, d);
}
}  // namespace

void glimra::drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);

    // An 18 by 18 area makes a unit 1 pixel; 36 by 24 makes it 24 / 18 = 1.33, with room to spare
    // at both sides.
    const Grid grid { area.getCentre(), juce::jmin (area.getWidth(), area.getHeight()) / 18.0f };
    const juce::PathStrokeType stroke (1.6f * grid.u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    switch (icon)
    {
        case Icon::Menu:
        {
            juce::Path p;
            for (float y : { -5.0f, 0.0f, 5.0f })
                p.addPath (polyline (grid, { { -7.0f, y }, { 7.0f, y } }));
            g.strokePath (p, stroke);
            break;
        }
        case Icon::Save:
        {
            juce::Path p;
            // The step from (4, -7) to (7, -4) cuts off the top right corner, as y grows
            // downwards.
            p.addPath (polyline (grid, { { -7.0f, -7.0f }, { 4.0f, -7.0f }, { 7.0f, -4.0f }, { 7.0f, 7.0f }, { -7.0f, 7.0f } }, true));
            p.addPath (polyline (grid, { { -4.0f, -7.0f }, { -4.0f, -3.0f }, { 3.0f, -3.0f }, { 3.0f, -7.0f } }));
            p.addPath (polyline (grid, { { -4.0f, 7.0f }, { -4.0f, 2.0f }, { 4.0f, 2.0f }, { 4.0f, 7.0f } }));
            g.strokePath (p, stroke);
            break;
        }
        case Icon::Previous:
            g.strokePath (polyline (grid, { { 2.5f, -6.0f }, { -3.0f, 0.0f }, { 2.5f, 6.0f } }), stroke);
            break;
        case Icon::Next:
            g.strokePath (polyline (grid, { { -2.5f, -6.0f }, { 3.0f, 0.0f }, { -2.5f, 6.0f } }), stroke);
            break;
        case Icon::Undo:
        case Icon::Redo:
        {
            // Redo is Undo mirrored left to right.
            const float m = icon == Icon::Undo ? 1.0f : -1.0f;
            juce::Path arc;
            // Negating the angles as well as x gives a true mirror image, because angle 0 points
            // straight up along the mirror axis.
            addArc (arc, grid, 0.0f, 0.5f, 6.5f, m * -0.62f * pi, m * 0.85f * pi);
            g.strokePath (arc, stroke);
            g.strokePath (polyline (grid, { { m * -6.0f, -7.6f }, { m * -6.0f, -3.6f }, { m * -2.0f, -3.0f } }), stroke);
            break;
        }
        case Icon::Settings:
        {
            juce::Path teeth;
            for (int k = 0; k < 8; ++k)
            {
                juce::Path tooth;
                // The upright tooth spans 4.8 to 8.2 units from the centre, and each copy is
                // turned 45 degrees further. The line of the outer ring covers 4.7 to 6.3, so it
                // joins the inner ends of the teeth.
                const auto corner = grid.at (-1.6f, -8.2f);
                tooth.addRoundedRectangle (corner.x, corner.y, 3.2f * grid.u, 3.4f * grid.u, 0.8f * grid.u);
                teeth.addPath (tooth, juce::AffineTransform::rotation ((float) k * pi / 4.0f, grid.c.x, grid.c.y));
            }
            g.fillPath (teeth);

            juce::Path rings;
            addRing (rings, grid, 11.0f);
            addRing (rings, grid, 4.4f);
            g.strokePath (rings, stroke);
            break;
        }
        case Icon::Help:
        {
            juce::Path p;
            // With its line of 1.6 the ring is 17.6 across, which just fits the 18 units.
            addRing (p, grid, 16.0f);
            addArc (p, grid, 0.0f, -2.0f, 2.8f, -pi / 2.0f, 0.75f * pi);
            // Continues from the end of the arc, so nothing may be added to the path between the
            // two; this is the lower part of the question mark.
            p.lineTo (grid.at (0.0f, 2.0f));
            g.strokePath (p, stroke);

            const auto dot = grid.at (0.0f, 5.0f);
            const float d = 2.2f * grid.u;
            g.fillEllipse (dot.x - d * 0.5f, dot.y - d * 0.5f, d, d);
            break;
        }
        case Icon::Power:
        {
            juce::Path p;
            // Runs from 39.6 to 320.4 degrees, which leaves 79.2 degrees open at the top for the
            // upright bar.
            addArc (p, grid, 0.0f, 0.8f, 6.5f, 0.22f * pi, 1.78f * pi);
            p.addPath (polyline (grid, { { 0.0f, -7.5f }, { 0.0f, -0.5f } }));
            g.strokePath (p, juce::PathStrokeType (1.9f * grid.u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        }
        case Icon::None:
        default:
            break;
    }
}
