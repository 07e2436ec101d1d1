#pragma once

#include "updater/Manifest.h"

namespace brennmark::update
{
struct Verdict
{
    enum Kind : int
    {
        upToDate = 0,
        updateAvailable = 1,
        notListed = 2,
        noInstaller = 3,
        needsNewerOs = 4
    };

    int kind = notListed;
    Version currentVersion;
    Release release;  // the list's release for this product, if any
    Installer installer;  // its installer for this platform, if any
};

// Compares an accepted list with this build. An unknown system version never
// blocks an update.
Verdict evaluate (const Manifest& manifest, const juce::String& productId, const Version& currentVersion, const juce::String& platformKey, const std::optional<Version>& osVersion);
}  // namespace brennmark::update
