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
} // namespace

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

    int depth = 0;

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
            skipPast (p, "-->");
        }
        else if (startsWith (p, "![CDATA["))
        {
            skipPast (p, "]]>");
        }
        else if (*p == '?' || *p == '!')
        {
            return false;
        }
        else if (*p == '/')
        {
            --depth;
            skipPast (p, ">");
        }
        else
        {
            // An opening tag: find its end outside quoted values, and whether it
            // closes itself.
            juce::juce_wchar quote = 0, previous = 0;

            while (! p.isEmpty())
            {
                const auto c = *p;
                ++p;

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    if (previous != '/' && ++depth > maxXmlNesting)
                        return false;

                    break;
                }

                previous = c;
            }
        }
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
} // namespace kolt
