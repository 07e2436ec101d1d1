#pragma once

// Placement records: every widget computes, in a const operation, the texts it
// shows and the outlines of its bodies, then paints from exactly that record,
// so what is drawn and what can be inspected never diverge. Coordinates are in
// the owning component's local space.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace glimra
{
struct TextItem
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> box;
    juce::Justification justification { juce::Justification::centred };
    juce::Colour colour;
    bool flag = false;

    // Bounds of the glyph outlines actually set: one line curtailed to the
    // box's width, justified inside the box.
    juce::Rectangle<float> ink() const;
};

struct Shape
{
    juce::Rectangle<float> box;
    std::uint8_t kind = 0;  // 0 rectangle, 1 ellipse
};

struct Layout
{
    std::vector<TextItem> texts;
    std::vector<Shape> shapes;
};
}  // namespace glimra

namespace glimrakit
{
struct TextItem
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> box;
    juce::Justification justification { juce::Justification::centred };
    juce::Colour colour;
    bool halo = false;
    juce::Colour haloColour { juce::Colours::black.withAlpha (0.42f) };

    // The halo passes (when asked for) and then the text itself.
    void draw (juce::Graphics& g) const;
};

struct Layout
{
    std::vector<TextItem> texts;
    std::vector<juce::Rectangle<float>> shapes;  // knob discs: the square that bounds each
};

struct KnobTexts
{
    juce::String label;
    juce::String value;
    juce::String meaning;
    juce::String lowEnd;
    juce::String highEnd;
};

struct State
{
    bool hover = false;
    bool pressed = false;
    bool disabled = false;
    bool focus = false;
    bool learning = false;
};

enum class Finish
{
    Metal = 0,
    Soft = 1,
    Flat = 2,
    Glass = 3,
    Pearl = 4,
    PearlWindow = 5
};

enum class KnobSize
{
    Big = 0,
    Medium = 1,
    Small = 2
};
}  // namespace glimrakit

namespace koltkit
{
// Adds a kit layout's texts (halo dropped, flag false) and then its discs (as
// ellipses) after what `into` already holds.
void append (glimra::Layout& into, const glimrakit::Layout& from);
}  // namespace koltkit
