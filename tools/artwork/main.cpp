// Writes the product's artwork into a folder: corvelle_artwork <folder> <bold.ttf>
// The bold face sets the wordmark; everything else is drawn from the
// description in Artwork.cpp, so the same sources always give the same bytes.

#include "tools/BoldFont.h"
#include "tools/artwork/Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI session;

    if (argc != 3)
    {
        std::cerr << "usage: corvelle_artwork <output folder> <bold font .ttf>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto bold = tools::loadBoldFont (argv[2]);
    if (bold == nullptr)
        return 1;

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& file : artwork::renderAll (bold))
    {
        const auto target = folder.getChildFile (file.name);
        if (! target.replaceWithData (file.bytes.getData(), file.bytes.getSize()))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            return 1;
        }
        std::cout << target.getFullPathName() << " (" << file.bytes.getSize() << " bytes)\n";
    }
    return 0;
}
