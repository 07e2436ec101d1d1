#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The framework's XML reader is not safe on hostile text: it reads past the end
// of text that is not valid UTF-8, loops forever on a processing instruction
// inside an element followed by text, expands entities from an inline document
// type recursively, and descends once per nesting level, so a file of deeply
// nested tags exhausts the stack. Preset files and host state come from
// outside, so their text passes this guard first. What the plug-in itself
// writes always passes.
namespace kolt
{
// True when the text has nothing of the above: valid UTF-8, an XML declaration
// at most at the very start, no other "<?" and no "<!" other than comments and
// CDATA anywhere, and at most maxXmlTags "<" in all. What the plug-in writes
// holds a few dozen.
bool isSafeToParse (const juce::String& text);

inline constexpr int maxXmlTags = 256;

// juce::parseXML behind the guard: null for text the guard refuses.
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

// juce::AudioProcessor::getXmlFromBinary behind the guard.
std::unique_ptr<juce::XmlElement> xmlFromHostState (const void* data, int sizeInBytes);
}  // namespace kolt
