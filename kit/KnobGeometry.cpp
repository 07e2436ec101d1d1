/*
 * Derives a knob's radii and stroke widths from its diameter, finish and size. Most finishes are
 * worked out from the outside in: half the diameter, less a margin and half the track, gives the
 * arc, and a further gap gives the body. Lengths scale from a reference diameter of 160, with
 * lower limits that keep thin parts visible. Fields a finish does not set stay 0.
 */
#include "kit/KnobGeometry.h"

#include <juce_core/juce_core.h>

glimrakit::KnobGeometry glimrakit::KnobGeometry::make (Finish finish, float d, KnobSize size)
{
    using juce::jmax;
    const float s = d / 160.0f;
    // Smaller sizes get relatively thicker strokes. A small knob of diameter 40 has s = 0.25 and
    // sk = 0.3875, so a metal arc would be 1.16 wide and is raised to its floor of 1.5.
    const float k = size == KnobSize::Small ? 1.55f : (size == KnobSize::Medium ? 1.18f : 1.0f);
    const float sk = s * k;
    const bool small = size == KnobSize::Small;
    // Small knobs swap the scaled margin for a fixed one, which leaves more of their few pixels to
    // the disc.
    const auto margin = [&] (float tableValue)
    { return small ? (finish == Finish::Flat ? 1.5f : 0.5f) : tableValue; };

    KnobGeometry g;
    g.diameter = d;
    const float h = d / 2.0f;

    switch (finish)
    {
        case Finish::Metal:
        {
            // For a big knob of diameter 160: arc width 3, track width 7, arc radius 80 - 3.5 - 2
            // = 74.5 and body radius 74.5 - 3.5 - 9 = 62.
            const float m = margin (2.0f * s);
            g.arcWidth = jmax (3.0f * sk, 1.5f);
            g.trackWidth = jmax (4.0f * sk, 2.0f) + g.arcWidth;
            g.glowWidth = 2.6f * g.arcWidth;
            g.arcRadius = h - g.trackWidth / 2.0f - m;
            g.bodyRadius = g.arcRadius - g.trackWidth / 2.0f - jmax (9.0f * sk, 2.0f);
            g.pointerFrom = 0.5f;
            g.pointerTo = 0.88f;
            g.pointerWidth = g.arcWidth;
            g.shadowMargin = jmax (10.0f * s, 2.0f);
            break;
        }
        case Finish::Soft:
        {
            const float m = margin (5.0f * s);
            g.arcWidth = jmax (7.0f * sk, 2.5f);
            g.trackWidth = g.arcWidth;
            g.glowWidth = 2.4f * g.arcWidth;
            g.arcRadius = h - g.arcWidth / 2.0f - m;
            g.bodyRadius = g.arcRadius - g.arcWidth / 2.0f - jmax (8.0f * sk, 2.0f);
            g.dotRadius = jmax (4.2f * sk, 1.6f);
            g.shadowMargin = jmax (16.0f * s, 3.0f);
            break;
        }
        case Finish::Flat:
        {
            const float m = margin (6.0f * s);
            g.arcWidth = jmax (2.6f * sk, 1.5f);
            g.trackWidth = jmax (1.4f * sk, 1.0f);
            g.glowWidth = 3.0f * g.arcWidth;
            // The arc's width is not subtracted here. The pointer dot is centred on this radius,
            // and at diameter 160 the margin of 6 holds its radius of 5.5.
            g.arcRadius = h - m;
            g.bodyRadius = g.arcRadius - jmax (6.0f * s, 1.5f);
            g.dotRadius = jmax (5.5f * sk, 2.0f);
            g.shadowMargin = 0.0f;
            break;
        }
        case Finish::Glass:
        {
            const float m = margin (3.0f * s);
            g.arcWidth = jmax (3.2f * sk, 1.6f);
            g.trackWidth = g.arcWidth;
            g.glowWidth = 2.4f * g.arcWidth;
            g.arcRadius = h - g.arcWidth / 2.0f - m;
            g.bodyRadius = g.arcRadius - g.arcWidth / 2.0f - jmax (7.0f * sk, 2.0f);
            g.pointerFrom = 0.74f;
            g.pointerTo = 0.93f;
            g.pointerWidth = jmax (2.6f * sk, 1.5f);
            g.shadowMargin = jmax (12.0f * s, 3.0f);
            break;
        }
        case Finish::Pearl:
        {
            const float m = margin (3.0f * s);
            g.arcWidth = jmax (4.0f * sk, 2.0f);
            g.trackWidth = g.arcWidth;
            g.glowWidth = 2.0f * g.arcWidth;
            g.arcRadius = h - g.arcWidth / 2.0f - m;
            g.bodyRadius = g.arcRadius - g.arcWidth / 2.0f - jmax (8.0f * sk, 2.0f);
            g.pointerFrom = 0.72f;
            g.pointerTo = 0.91f;
            g.pointerWidth = jmax (3.0f * sk, 1.5f);
            g.shadowMargin = jmax (16.0f * s, 3.0f);
            break;
        }
        case Finish::PearlWindow:
        default:
        {
            // The body comes first and the arc lies inside it, on the pearl ring.
            const float m = margin (2.0f * s);
            g.arcWidth = jmax (3.4f * sk, 1.6f);
            g.trackWidth = g.arcWidth;
            g.glowWidth = 0.0f;
            g.bodyRadius = h - m;
            g.arcRadius = g.bodyRadius - g.arcWidth / 2.0f - jmax (4.0f * sk, 1.5f);
            g.pointerWidth = jmax (2.4f * sk, 1.5f);
            g.shadowMargin = jmax (14.0f * s, 3.0f);
            // A small knob gets a narrower window so that enough pearl ring is left for the arc
            // and pointer. At diameter 160, big, the body is 78, the arc 72.3 and the window 54.6.
            g.windowRadius = g.bodyRadius * (small ? 0.55f : 0.7f);
            break;
        }
    }

    // This has to follow the switch, since it overrides the glow that the finishes set.
    if (small)
        g.glowWidth = 0.0f;

    return g;
}
