#pragma once

// The kit's icon set, drawn in code so that every icon scales with its key.

#include <juce_graphics/juce_graphics.h>

namespace glimrakit
{
enum class Icon
{
    None = 0,
    TriangleRight = 1,
    SmallSquare = 2,
    Download = 3,
    Cross = 4,
    Grip = 5,
    Power = 6,
    Snowflake = 7,
    Square = 8,
    ChevronDown = 9,
    Dot = 10,
    Sine = 11,
    TriangleWave = 12,
    SquareWave = 13,
    Ramp = 14
};

// The icon as one filled path, sized by the shorter side of `box` and centred
// on it; stroked icons come back as their stroke outline. An unknown value
// gives an empty path.
juce::Path iconPath (Icon icon, juce::Rectangle<float> box);
}  // namespace glimrakit
