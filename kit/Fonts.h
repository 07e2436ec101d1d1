#pragma once

// The typeface pair every drawing takes its type from: the editor fills it with
// the two embedded DM Sans faces; an empty face falls back to the framework's
// default font of the same height and style.

#include <juce_graphics/juce_graphics.h>

namespace glimra
{
struct Fonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    juce::Font get (bool isBold, float height, float extraKerning) const;
};
}  // namespace glimra

namespace glimrakit
{
// The kit widgets' own copy of the same pair, so the kit does not depend on
// the editor's records.
struct KitFonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    juce::Font get (bool isBold, float height, float extraKerning) const;
};
}  // namespace glimrakit
