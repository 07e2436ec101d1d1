// Writes the logo's path header: corvelle_logo_paths <output file> <bold.ttf>

#include "tools/BoldFont.h"
#include "tools/logo_paths/LogoPaths.h"

#include <juce_events/juce_events.h>

#include <iostream>

// The exit status is 2 for a wrong call and 1 when the face or the target file fails.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI session;

    if (argc != 3)
    {
        std::cerr << "usage: corvelle_logo_paths <output file> <bold font .ttf>\n";
        return 2;
    }

    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // The callback turns down a face whose lettering comes out empty, as it does when the capital
    // E has no height or the word gives fewer than two glyphs.
    const auto bold = tools::loadBoldFont (argv[2], [] (const auto& face)
                                           { return ! logopaths::lettering (face).isEmpty(); });
    if (bold == nullptr)
        return 1;

    // Plain UTF-8, no byte order mark and bare line feeds keep the header identical on every
    // platform.
    if (! target.replaceWithText (logopaths::header (bold), false, false, "\n"))
    {
        std::cerr << "cannot write " << target.getFullPathName() << "\n";
        return 1;
    }
    std::cout << target.getFullPathName() << "\n";
    return 0;
}
