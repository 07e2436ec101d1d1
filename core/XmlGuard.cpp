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

// Counts the attributes of each start tag and the length of each quoted value.
// Comments, CDATA and end tags carry no attributes; a tag's end is the first ">"
// outside its quotes, as for the reader.
bool attributesAreBounded (Pointer p)
{
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;

        if (startsWith (p, "!--"))
        {
            if (! skipPast (p, "-->"))
                return true;
            continue;
        }

        if (startsWith (p, "![CDATA["))
        {
            if (! skipPast (p, "]]>"))
                return true;
            continue;
        }

        int attributes = 0;

        while (! p.isEmpty() && *p != '>')
        {
            const auto c = *p;
            ++p;

            if (c == '=' && ++attributes > maxXmlAttributes)
                return false;

            if (c == '"' || c == '\'')
            {
                int length = 0;

                for (; ! p.isEmpty() && *p != c; ++p)
                    if (++length > maxXmlValueChars)
                        return false;

                if (! p.isEmpty())
                    ++p;
            }
        }
    }

    return true;
}
}  // namespace

bool isSafeToParse (const juce::String& text, size_t maxBytes)
{
    // The reader steps over multi-byte sequences by their lead byte, so a
    // broken sequence at the end makes it read past the text.
    const auto* raw = text.toRawUTF8();
    const auto bytes = std::strlen (raw);

    if (bytes > maxBytes || ! juce::CharPointer_UTF8::isValidString (raw, (int) bytes))
        return false;

    if (! attributesAreBounded (text.getCharPointer()))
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

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, size_t maxBytes)
{
    if (! isSafeToParse (text, maxBytes))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> xmlFromHostState (const void* data, int sizeInBytes)
{
    // The framework's wrapping: a magic number, the text's length, the text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    // Refused before any of it is copied: a host may hand over megabytes.
    if (length <= 0 || (size_t) juce::jmin (sizeInBytes - 8, length) > maxHostStateBytes + 1)
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));

    if (! isSafeToParse (text, maxHostStateBytes))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}
}  // namespace kolt
