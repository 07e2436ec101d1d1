#include "core/XmlGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace kolt
{
namespace
{
using Pointer = juce::String::CharPointerType;

bool startsWith (Pointer p, const char* prefix)
{
    return p.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

// Moves p past the next occurrence of end; false when there is none.
bool skipPast (Pointer& p, const char* end)
{
    const auto length = (int) std::strlen (end);

    for (; ! p.isEmpty(); ++p)
    {
        if (startsWith (p, end))
        {
            p += length;
            return true;
        }
    }

    return false;
}
}  // namespace

bool isSafeToParse (const juce::String& text)
{
    // The reader steps over multi-byte sequences by their lead byte, so a
    // broken sequence at the end makes it read past the text.
    const auto* raw = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return false;

    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    if (startsWith (p, "<?xml") && ! skipPast (p, "?>"))
        return false;

    // Each level the reader descends takes a "<" of its own, so counting them
    // bounds its recursion whatever the text's structure (or lack of it). The
    // rules look at the raw text, not at a structure, for the same reason.
    int tags = 0;

    for (; ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        if (++tags > maxXmlTags)
            return false;

        const auto next = p + 1;

        if (*next == '?')
            return false;

        if (*next == '!' && ! startsWith (next, "!--") && ! startsWith (next, "![CDATA["))
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (! isSafeToParse (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> xmlFromHostState (const void* data, int sizeInBytes)
{
    // The framework's wrapping: a magic number, the text's length, the text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));

    if (! isSafeToParse (text))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}
}  // namespace kolt
