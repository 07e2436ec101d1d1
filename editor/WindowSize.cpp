#include "editor/WindowSize.h"

#include "core/PresetFile.h"

#include <cmath>

namespace windowsize
{
namespace
{
const juce::String scaleKey ("windowScale");

#if JUCE_LINUX
juce::File configFolder()
{
    // The base directory rules ignore a relative path.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    return xdg.startsWithChar ('/') ? juce::File (xdg) : juce::File ("~/.config");
}
#endif

// The file to read: the one where earlier versions kept it on Linux (a folder in
// the home directory) until a save has made the new one, so nothing stored there
// is lost.
juce::File fileToRead (const juce::String& applicationName)
{
    const auto file = settingsFile (applicationName);
#if JUCE_LINUX
    const auto earlier = options (applicationName).getDefaultFile();
    if (! file.existsAsFile() && earlier.existsAsFile())
        return earlier;
#endif
    return file;
}
}  // namespace

juce::PropertiesFile::Options options (const juce::String& applicationName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = applicationName;
    o.folderName = "Brennmark";
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // With 0 a changed value is written as soon as it is set, without a timer that the short-lived
    // file object in save would not outlive.
    o.millisecondsBeforeSaving = 0;
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.processLock = nullptr;
    return o;
}

juce::File settingsFile (const juce::String& applicationName)
{
    const auto o = options (applicationName);
#if JUCE_LINUX
    // The framework's place on Linux is a visible folder in the home directory.
    return configFolder().getChildFile (o.folderName).getChildFile (o.getDefaultFile().getFileName());
#else
    return o.getDefaultFile();
#endif
}

float load (const juce::String& applicationName)
{
    juce::PropertiesFile file (fileToRead (applicationName), options (applicationName));

    // Text the reader cannot take as a number would otherwise read as 0 and open
    // the smallest window: it counts as no entry.
    const auto stored = KOLTPresetFile::settingValue (file.getValue (scaleKey));
    if (! stored)
        return 1.0f;

    const auto scale = (float) *stored;
    if (! std::isfinite (scale))
        return 1.0f;

    return juce::jlimit (minScale, maxScale, scale);
}

void save (const juce::String& applicationName, float scale)
{
    juce::PropertiesFile file (settingsFile (applicationName), options (applicationName));
    file.setValue (scaleKey, juce::String (juce::jlimit (minScale, maxScale, scale), 4));
    file.saveIfNeeded();
}
}  // namespace windowsize
