#pragma once

// Where a knob's texts go: label above, value inside or below the disc,
// meaning below, end labels at the two ends of the sweep.

#include "kit/Fonts.h"
#include "kit/Records.h"

namespace glimrakit
{
Layout knobLayout (const KitFonts& fonts, Finish finish, KnobSize size, juce::Point<float> centre, float diameter, const KnobTexts& texts, const State& state, juce::Colour accent, juce::Colour insideInk);
}  // namespace glimrakit
