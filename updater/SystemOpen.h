#pragma once

// Handing a web page or a folder to the system's browser or file manager, with
// an answer the window can act on when there is nothing to open it with.

#include <juce_core/juce_core.h>

namespace systemopen
{
// Whether one of the programs the framework hands pages and folders to on Linux
// is there, searched for along `searchPath` (a PATH value). On Linux the
// framework's own calls report success once a shell has started, whether it
// then finds such a program or not; elsewhere the system answers itself.
bool openerAvailable (const juce::String& searchPath);

// False when nothing could be started to show it.
bool openPage (const juce::URL& page);
bool openFolder (const juce::File& folder);
}  // namespace systemopen
