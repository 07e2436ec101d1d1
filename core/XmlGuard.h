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
// The reader and the value tree built from what it reads also slow down with
// the square of an element's attributes, and a host state is kept whole and
// written again on the next save, so a document far larger than anything the
// plug-in writes is refused before it is read as well.
//
// True when the text has nothing of the above: valid UTF-8, an XML declaration
// at most at the very start, no other "<?" and no "<!" other than comments and
// CDATA anywhere, at most maxXmlTags "<" in all, at most maxBytes bytes, at most
// maxXmlAttributes attributes on any element and no attribute value longer than
// maxXmlValueChars characters. The checks take time linear in the text's length.
bool isSafeToParse (const juce::String& text, size_t maxBytes);

// What the plug-in writes holds a few dozen tags, at most 5 attributes on an
// element, values up to the length of a file name (preset names), and about 550
// bytes as a host state (under 3 KiB with every parameter mapped to a controller
// and the longest preset names); the bounds leave a wide margin over that.
// Preset files have their own size limit (KOLTPresetFile::maxFileBytes): what a
// preset holds besides its values is never kept.
inline constexpr int maxXmlTags = 256;
inline constexpr size_t maxHostStateBytes = 64 * 1024;
inline constexpr int maxXmlAttributes = 64;
inline constexpr int maxXmlValueChars = 4096;

// juce::parseXML behind the guard: null for text the guard refuses.
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, size_t maxBytes);

// juce::AudioProcessor::getXmlFromBinary behind the guard, for at most
// maxHostStateBytes of text.
std::unique_ptr<juce::XmlElement> xmlFromHostState (const void* data, int sizeInBytes);
}  // namespace kolt
