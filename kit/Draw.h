#pragma once

// The kit's shared drawing of keys and selectors in its six materials, and the
// placement of a key text as the drawing sets it. Nothing here keeps state.

#include "kit/Fonts.h"
#include "kit/Icon.h"
#include "kit/Records.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace glimrakit
{
namespace Draw
{
// A whole key: body, optional lamp, then its text and/or icon.
void button (juce::Graphics&, const KitFonts&, Finish, juce::Rectangle<float> bounds, const juce::String& text, bool on, const State&, juce::Colour accent, Icon icon, bool lamp);

void keyBody (juce::Graphics&, Finish, juce::Rectangle<float> bounds, bool on, const State&, juce::Colour accent);
void glassBody (juce::Graphics&, juce::Rectangle<float> bounds, float radius, bool on, const State&, juce::Colour accent, float alpha);
void pearlBody (juce::Graphics&, juce::Rectangle<float> bounds, float radius, bool on, const State&, juce::Colour accent, float alpha);

// The colour of a key's text or icon.
juce::Colour keyInk (Finish, bool on, const State&, juce::Colour accent);

// The accent darkened until it reads on a white pearl body.
juce::Colour accentOnWhite (juce::Colour accent);

// Bold, upper-cased and centred; shrunk to fit down to 72 % of the height;
// a line break splits it into two lines around the box centre.
void text (juce::Graphics&, const KitFonts&, const juce::String&, juce::Rectangle<float> box, juce::Colour, float height);

// The font `text` sets one upper-cased line in.
juce::Font textFont (const KitFonts&, const juce::String& upperCased, float boxWidth, float height);

// A row of segments of which one is raised.
void segmented (juce::Graphics&, const KitFonts&, Finish, juce::Rectangle<float> bounds, const juce::StringArray& options, int selected, int hovered, const State&, juce::Colour accent, const std::vector<Icon>& icons);
}  // namespace Draw
}  // namespace glimrakit

namespace koltkit
{
// Places a key text exactly where Draw::text sets it, for the inspection surface.
void keyText (glimra::Layout&, const glimrakit::KitFonts&, const juce::String&, juce::Rectangle<float> box, float height);
}  // namespace koltkit
