#pragma once

// The logo's outlines and how the lettering and the ring are drawn.

#include <juce_graphics/juce_graphics.h>

namespace motion
{
struct LogoSpec
{
    // The lettering, non-zero winding, in logo units.
    juce::Path letters;
    // The band between two ellipses, filled even-odd.
    juce::Path ring;
    // A strip across the letters that stays unpainted.
    juce::Rectangle<float> slit;
    float capHeight = 0.0f;
    float baseline = 0.0f;

    // The outlines compiled into the program.
    static LogoSpec fromHeader();

    // Shadow, body, foot band and ring, with the logo origin at `origin` in g;
    // `glow` (0..1) brightens the ring toward a pale blue-white.
    void draw (juce::Graphics& g, juce::Point<float> origin, juce::Colour accent, float glow) const;
};
}  // namespace motion
