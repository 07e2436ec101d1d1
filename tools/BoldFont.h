#pragma once

// The bold face the generators take on their command line.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace tools
{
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
    auto bold = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (bold == nullptr || (usable && ! usable (bold)))
    {
        std::cerr << "not a usable font: " << fontFile.getFullPathName() << "\n";
        return nullptr;
    }
    return bold;
}
}  // namespace tools
