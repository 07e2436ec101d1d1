#pragma once

// The product's artwork: the scene behind the controls, its three light layers
// and the maker's wordmark, all drawn from one description in canvas units so
// that the lights land exactly on the shapes of the scene they belong to.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace artwork
{

// One embedded picture: its file name, the canvas area it covers and its
// resolution in pixels per canvas unit.
enum class Layer
{
    scene,
    pulse,
    glimras,
    sheen
};

struct Picture
{
    const char* fileName;
    Layer layer;
    juce::Rectangle<float> area;
    int scale;
};

// The eight scene and light pictures, in the order of the resource table.
const std::vector<Picture>& pictures();

// One picture, drawn at its own resolution (2x is drawn at 2x).
juce::Image draw (const Picture& picture);

// The wordmark, white on transparent, set in the given bold face.
juce::Image drawWordmark (const juce::Typeface::Ptr& bold);
inline constexpr const char* wordmarkFileName = "brennmark-wordmark-white.png";

struct File
{
    juce::String name;
    juce::MemoryBlock bytes;
};

// Every file of the artwork, encoded: the pictures as JPEG, the wordmark as PNG.
std::vector<File> renderAll (const juce::Typeface::Ptr& bold);

}  // namespace artwork
