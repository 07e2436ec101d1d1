#pragma once

// The logo's outlines as SVG path text: the lettering "GROVANE" made from the
// embedded bold face, the ring under it and the slit through it. The result is
// a C++ header that is committed; a test checks it is still what this makes.

#include <juce_graphics/juce_graphics.h>

namespace logopaths
{
// Where the lettering goes, in logo units.
inline constexpr float left = 56.87f;
inline constexpr float right = 304.88f;
inline constexpr float baseline = 50.0f;
inline constexpr float capHeight = 36.0f;
inline constexpr const char* word = "GROVANE";

// The lettering's outline: straight and cubic segments, one closed contour
// per outline of the face, y down.
juce::Path lettering (const juce::Typeface::Ptr& bold);

// SVG path text of a path: M, L, C and Z with `decimals` places.
juce::String toSvg (const juce::Path& path, int decimals);

// The whole header file.
juce::String header (const juce::Typeface::Ptr& bold);

// The committed file, relative to the source tree.
inline constexpr const char* committedFile = "kit/motion/LogoPathData.h";
}  // namespace logopaths
