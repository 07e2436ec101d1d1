#pragma once

// Draws a knob: the static parts (shadow, body, track, window, ticks, sheen)
// rendered once into an image at the device's pixel scale and blitted onto
// whole device pixels; the arc, pointer and rings stroked live on top.

#include "kit/KnobGeometry.h"
#include "kit/Records.h"

#include <juce_graphics/juce_graphics.h>

namespace glimrakit
{
class KnobPainter
{
public:
    KnobPainter (Finish finish, KnobSize size, juce::Colour accent);
    ~KnobPainter();

    // Paints the knob with its disc centred on `centre`; `proportion` is the
    // value's position on its range, 0 at the low end.
    void draw (juce::Graphics& g, juce::Point<float> centre, float diameter, float proportion, const State& state);

    // The colour for texts inside the knob; dark over a light frosted window.
    juce::Colour insideInk() const;

    static void pearlDisc (juce::Graphics&, juce::Point<float> centre, float radius);

    Finish finish;
    KnobSize size;
    juce::Colour accent;
    float startAngle;
    float endAngle;

    juce::Image baseImage;
    juce::Image sheenImage;
    juce::Image backdrop;  // the scene behind the knob; reset cachedScale to 0 after changing it
    juce::Image frostImage;
    bool frostIsLight = false;
    float cachedScale = 0;
    float cachedDiameter = 0;
    float baseSide = 0;
    float sheenSide = 0;
    Finish cachedFinish = Finish::Metal;

    // How many times the cached images were built, so tests can see reuse.
    int builds = 0;

private:
    bool cacheIsCurrent (float scale, float diameter) const;
    void ensureCache (const KnobGeometry&, float scale);
    void makeFrost (const KnobGeometry&, float scale);
    void paintBase (juce::Graphics&, juce::Point<float> centre, const KnobGeometry&);
    void paintSheen (juce::Graphics&, juce::Point<float> centre, const KnobGeometry&);
    void paintWindow (juce::Graphics&, juce::Point<float> centre, float radius);
    void drawArc (juce::Graphics&, juce::Point<float> centre, const KnobGeometry&, float proportion, const State&);
    void drawPointer (juce::Graphics&, juce::Point<float> centre, const KnobGeometry&, float proportion, const State&);
    void drawRim (juce::Graphics&, juce::Point<float> centre, const KnobGeometry&, const State&);

    // The frost's lightness for a diameter and scale, before any paint has
    // built it (layout asks for the inside ink first).
    bool measureLight (float diameter, float scale) const;

    float lastScale = 1;  // the scale of the last build, kept across a reset of cachedScale

    JUCE_LEAK_DETECTOR (KnobPainter)
};
}  // namespace glimrakit
