#pragma once

// The bold face the generators take on their command line.

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <functional>
#include <iostream>

namespace tools
{
// True when the data starts as a TrueType or OpenType font (or collection) does.
// The framework's font loader crashes on data that is not a font, so it only
// sees data that passes this.
inline bool looksLikeAFont (const juce::MemoryBlock& data)
{
    if (data.getSize() < 12)
        return false;

    const char* start = static_cast<const char*> (data.getData());
    for (const char* signature : { "\x00\x01\x00\x00", "OTTO", "true", "ttcf", "typ1" })
        if (std::memcmp (start, signature, 4) == 0)
            return true;

    return false;
}

// Reads the font file `argument` names (relative to the working folder). Says why
// on stderr and gives null when the file cannot be read, is empty, is not a font,
// or `usable` turns the face down.
inline juce::Typeface::Ptr loadBoldFont (const char* argument,
                                         const std::function<bool (const juce::Typeface::Ptr&)>& usable = {})
{
    const juce::File fontFile (juce::File::getCurrentWorkingDirectory().getChildFile (argument));

    juce::MemoryBlock fontData;
    if (! fontFile.loadFileAsData (fontData) || fontData.isEmpty())
    {
        std::cerr << "cannot read the bold font " << fontFile.getFullPathName() << "\n";
        return nullptr;
    }
    auto bold = looksLikeAFont (fontData) ? juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize())
                                          : nullptr;
    if (bold == nullptr || (usable && ! usable (bold)))
    {
        std::cerr << "not a usable font: " << fontFile.getFullPathName() << "\n";
        return nullptr;
    }
    return bold;
}
}  // namespace tools
