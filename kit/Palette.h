#pragma once

// The two colour sets: the editor's palette and the kit's inks. Each is built
// once, on first use, and only read afterwards.

#include <juce_graphics/juce_graphics.h>

namespace glimra
{
struct Palette
{
    Palette();

    juce::Colour black;
    juce::Colour surface;
    juce::Colour surfaceHover;
    juce::Colour edge;
    juce::Colour text;
    juce::Colour textDim;
    juce::Colour textOnLight;
    juce::Colour accent;
    juce::Colour amber;
    juce::Colour popup;
    juce::Colour popupEdge;
    juce::Colour separator;
};

const Palette& palette();
}  // namespace glimra

namespace glimrakit
{
struct Inks
{
    Inks();

    juce::Colour light;
    juce::Colour dim;
    juce::Colour muted;
    juce::Colour deep;
    juce::Colour charcoal;
    juce::Colour graphite;
    juce::Colour haze;
    juce::Colour darkInk;
};

const Inks& inks();
}  // namespace glimrakit
