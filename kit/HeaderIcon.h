#pragma once

// The header row's icons: stroked vector drawings on an 18-unit grid, so they
// scale with whatever box they are given.

#include <juce_graphics/juce_graphics.h>

namespace glimra
{
enum class Icon
{
    None = 0,
    Menu = 1,
    Save = 2,
    Previous = 3,
    Next = 4,
    Undo = 5,
    Redo = 6,
    Settings = 7,
    Help = 8,
    Power = 9
};

// Draws `icon` in `colour`, one unit being a eighteenth of the smaller side of
// `area`, centred in it. None and unknown values draw nothing.
void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour);
}  // namespace glimra
