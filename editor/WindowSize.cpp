/*
 * Keeps the window scale in a per-user XML file; load and save build identical options, so both
 * reach the same file.
 */
#include "editor/WindowSize.h"

#include "core/PresetFile.h"

#include <cmath>

namespace windowsize
{
namespace
{
const juce::String scaleKey ("windowScale");
}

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

float load (const juce::String& applicationName)
{
    juce::PropertiesFile file (options (applicationName));

    // Text the reader cannot take as a number would otherwise read as 0 and open
    // the smallest window: it counts as no entry.
    const auto stored = KOLTPresetFile::settingValue (file.getValue (scaleKey));
    if (! stored)
        return 1.0f;

    // Tested after narrowing: a number too large for float becomes infinity, which the limit would
    // turn into maxScale instead of the default.
    const auto scale = (float) *stored;
    if (! std::isfinite (scale))
        return 1.0f;

    return juce::jlimit (minScale, maxScale, scale);
}

void save (const juce::String& applicationName, float scale)
{
    juce::PropertiesFile file (options (applicationName));
    file.setValue (scaleKey, juce::String (juce::jlimit (minScale, maxScale, scale), 4));
    file.saveIfNeeded();
}
}  // namespace windowsize
