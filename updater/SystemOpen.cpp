/*
 * Looks for a program that could show a page or folder before the framework is asked to. openPage
 * and openFolder share canStart, which searches the PATH on Linux and BSD and answers true
 * elsewhere, and their result is false when either step fails.
 */
#include "updater/SystemOpen.h"

#if ! JUCE_WINDOWS
    #include <unistd.h>
#endif

namespace systemopen
{
namespace
{
bool canStart()
{
#if JUCE_LINUX || JUCE_BSD
    // The default stands in when the process has no PATH variable.
    return openerAvailable (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin"));
#else
    return true;
#endif
}
}  // namespace

bool openerAvailable (const juce::String& searchPath)
{
    // The programs the framework tries, in its order.
    static const char* const programs[] = { "xdg-open", "/etc/alternatives/x-www-browser", "firefox", "mozilla", "google-chrome", "chromium-browser", "opera", "konqueror" };

    juce::StringArray folders;
    folders.addTokens (searchPath, ":", {});
    folders.removeEmptyStrings();

    auto startable = [] (const juce::File& f)
    {
#if JUCE_WINDOWS
        return f.existsAsFile();
#else
        return f.existsAsFile() && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
#endif
    };

    for (const juce::String program : programs)
    {
        // An absolute entry is tested as it stands, without the PATH folders.
        if (program.startsWithChar ('/'))
        {
            if (startable (juce::File (program)))
                return true;
            continue;
        }
        // Relative PATH entries are skipped, as they would depend on the working directory.
        for (const auto& folder : folders)
            if (folder.startsWithChar ('/') && startable (juce::File (folder).getChildFile (program)))
                return true;
    }
    return false;
}

bool openPage (const juce::URL& page) { return canStart() && page.launchInDefaultBrowser(); }

bool openFolder (const juce::File& folder) { return canStart() && folder.startAsProcess(); }
}  // namespace systemopen
