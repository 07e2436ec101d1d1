/*
 * Turns an icon value and a box into a path that the caller only has to fill. Shapes are laid out
 * around the box's centre as fractions of its shorter side, so a wide box does not stretch the
 * icon. Solid shapes go straight into the result, while line drawings are built as open paths and
 * then pass through stroked(), which replaces them with the outline of their stroke. No state is
 * kept between calls.
 */
#include "kit/Icon.h"

#include <cmath>

namespace
{
// The thickness is in the path's own units, so callers scale it with the icon. Filling the
// unstroked lines instead would paint the area they enclose.
juce::Path stroked (const juce::Path& source, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, source);
    return outline;
}

// The first point opens the sub-path, the rest extend it, and the end stays open. An empty list
// gives an empty path.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    return p;
}
}  // namespace

juce::Path glimrakit::iconPath (Icon icon, juce::Rectangle<float> box)
{
    const float s = juce::jmin (box.getWidth(), box.getHeight());
    const float cx = box.getCentreX();
    const float cy = box.getCentreY();
    // The waves keep a stroke of at least 1.2 units so they stay visible when small: at s = 16,
    // 0.07 * s is 1.12 and the floor applies; at s = 20 it is 1.4.
    const float waveStroke = juce::jmax (0.07f * s, 1.2f);
    juce::Path p;

    switch (icon)
    {
        case Icon::TriangleRight:
            p.addTriangle (cx - 0.22f * s, cy - 0.28f * s, cx - 0.22f * s, cy + 0.28f * s, cx + 0.30f * s, cy);
            break;

        case Icon::SmallSquare:
            p.addRoundedRectangle (cx - 0.24f * s, cy - 0.24f * s, 0.48f * s, 0.48f * s, 0.06f * s);
            break;

        case Icon::Download:
            // The stem ends at cy + 0.04 * s, a little past the triangle's base at cy, so the two
            // overlap and no seam shows between them.
            p.addRectangle (cx - 0.04f * s, cy - 0.34f * s, 0.08f * s, 0.38f * s);
            p.addTriangle (cx - 0.2f * s, cy, cx + 0.2f * s, cy, cx, cy + 0.2f * s);
            p.addRectangle (cx - 0.3f * s, cy + 0.28f * s, 0.6f * s, 0.07f * s);
            break;

        case Icon::Cross:
        {
            juce::Path lines;
            lines.startNewSubPath (cx - 0.24f * s, cy - 0.24f * s);
            lines.lineTo (cx + 0.24f * s, cy + 0.24f * s);
            lines.startNewSubPath (cx + 0.24f * s, cy - 0.24f * s);
            lines.lineTo (cx - 0.24f * s, cy + 0.24f * s);
            p = stroked (lines, 0.08f * s);
            break;
        }

        case Icon::Grip:
            for (float dx : { -0.1f, 0.1f })
                for (float dy : { -0.2f, 0.0f, 0.2f })
                    p.addEllipse (cx + dx * s - 0.05f * s, cy + dy * s - 0.05f * s, 0.1f * s, 0.1f * s);
            break;

        case Icon::Power:
        {
            juce::Path arc;
            // Angles run clockwise from the top, so starting at 0.6 and stopping 0.6 short of a
            // full turn leaves a gap of 1.2 radians, about 69 degrees, at the top. The upright
            // line passes through that gap.
            arc.addCentredArc (cx, cy + 0.03f * s, 0.26f * s, 0.26f * s, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
            juce::Path line;
            line.startNewSubPath (cx, cy - 0.32f * s);
            line.lineTo (cx, cy - 0.02f * s);
            p = stroked (arc, 0.08f * s);
            p.addPath (stroked (line, 0.08f * s));
            break;
        }

        case Icon::Snowflake:
        {
            juce::Path arms;
            for (int i = 0; i < 6; ++i)
            {
                const float a = (float) i * juce::MathConstants<float>::pi / 3.0f;
                // Gives the offset at a clockwise angle from straight up: angle 0 yields (0, -r),
                // as y grows downwards. The six arms are 60 degrees apart, and each barb leans
                // 0.75 radians, about 43 degrees, off its arm.
                const auto along = [&] (float angle, float r)
                { return juce::Point<float> (std::sin (angle) * r, -std::cos (angle) * r); };
                const juce::Point<float> c (cx, cy);
                arms.startNewSubPath (c);
                arms.lineTo (c + along (a, 0.36f * s));
                const auto barbRoot = c + along (a, 0.22f * s);
                for (float side : { -0.75f, 0.75f })
                {
                    arms.startNewSubPath (barbRoot);
                    arms.lineTo (barbRoot + along (a + side, 0.1f * s));
                }
            }
            p = stroked (arms, 0.055f * s);
            break;
        }

        case Icon::Square:
            p.addRoundedRectangle (cx - 0.3f * s, cy - 0.3f * s, 0.6f * s, 0.6f * s, 0.12f * s);
            break;

        case Icon::ChevronDown:
            p = stroked (polyline ({ { cx - 0.18f * s, cy - 0.08f * s }, { cx, cy + 0.1f * s }, { cx + 0.18f * s, cy - 0.08f * s } }), 0.08f * s);
            break;

        case Icon::Dot:
            p.addEllipse (cx - 0.18f * s, cy - 0.18f * s, 0.36f * s, 0.36f * s);
            break;

        case Icon::Sine:
        {
            juce::Path wave;
            for (int i = 0; i <= 24; ++i)
            {
                // One period in 24 straight pieces. The sine is subtracted because y grows
                // downwards, so the wave rises first: i = 6 is the crest at cy - 0.3 * s and i =
                // 18 the trough.
                const juce::Point<float> pt (cx - 0.31f * s + 0.62f * s * (float) i / 24.0f,
                                             cy - 0.3f * s * std::sin (juce::MathConstants<float>::twoPi * (float) i / 24.0f));
                if (i == 0)
                    wave.startNewSubPath (pt);
                else
                    wave.lineTo (pt);
            }
            p = stroked (wave, waveStroke);
            break;
        }

        case Icon::TriangleWave:
            p = stroked (polyline ({ { cx - 0.31f * s, cy + 0.3f * s }, { cx, cy - 0.3f * s }, { cx + 0.31f * s, cy + 0.3f * s } }), waveStroke);
            break;

        case Icon::SquareWave:
            p = stroked (polyline ({ { cx - 0.31f * s, cy + 0.3f * s },
                                     { cx - 0.31f * s, cy - 0.3f * s },
                                     { cx, cy - 0.3f * s },
                                     { cx, cy + 0.3f * s },
                                     { cx + 0.31f * s, cy + 0.3f * s },
                                     { cx + 0.31f * s, cy - 0.3f * s } }),
                         waveStroke);
            break;

        case Icon::Ramp:
            p = stroked (polyline ({ { cx - 0.31f * s, cy - 0.3f * s }, { cx + 0.31f * s, cy + 0.3f * s } }), waveStroke);
            break;

        case Icon::None:
        default:
            break;
    }

    return p;
}
