/*
 * Runs a product through a chain of checks (listed, newer, installer present, system new enough),
 * where the first to fail sets the kind and returns with whatever release and installer were
 * copied so far.
 */
#include "updater/Verdict.h"

namespace brennmark::update
{
Verdict evaluate (const Manifest& manifest, const juce::String& productId, const Version& currentVersion, const juce::String& platformKey, const std::optional<Version>& osVersion)
{
    Verdict verdict;
    verdict.kind = Verdict::notListed;
    verdict.currentVersion = currentVersion;

    const auto release = manifest.releases.find (productId);

    if (release == manifest.releases.end())
        return verdict;

    verdict.release = release->second;

    // Also catches a list that is behind this build, so a downgrade is not offered: listed 1.2
    // against current 1.2.1 compares as -1.
    if (verdict.release.version.compare (currentVersion) <= 0)
    {
        verdict.kind = Verdict::upToDate;
        return verdict;
    }

    const auto installer = verdict.release.installers.find (platformKey);

    if (installer == verdict.release.installers.end())
    {
        verdict.kind = Verdict::noInstaller;
        return verdict;
    }

    verdict.installer = installer->second;

    // An empty or unparsable minOs skips this check, just as an unknown system version does.
    if (osVersion && verdict.installer.minOs.isNotEmpty())
        if (const auto minOs = Version::parse (verdict.installer.minOs))
            if (osVersion->compare (*minOs) < 0)
            {
                verdict.kind = Verdict::needsNewerOs;
                return verdict;
            }

    verdict.kind = Verdict::updateAvailable;
    return verdict;
}
}  // namespace brennmark::update
