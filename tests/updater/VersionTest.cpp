/*
 * Pins down how version texts are read, compared and printed, how a system version is picked out
 * of an OS name, and how evaluate turns a manifest into a verdict. The helper v parses the texts
 * the tests take for granted, while the parsing tables call Version::parse and osVersionFromName
 * directly because they expect refusals too. The evaluate test builds one manifest in memory and
 * runs each row against it, so rows differ only in product, current version, platform and system
 * version.
 */
#include "updater/Verdict.h"
#include "updater/Version.h"

#include <gtest/gtest.h>

using namespace brennmark::update;

namespace
{
// Falls back to an empty Version after recording the failure, so a mistyped literal shows up as a
// failed expectation instead of reading an empty optional.
Version v (const char* text)
{
    auto parsed = Version::parse (text);
    EXPECT_TRUE (parsed.has_value()) << text;
    return parsed.value_or (Version {});
}
}  // namespace

TEST (Version, ParsesOneToFourNumbersAfterAnOptionalVAndRefusesAnythingElse)
{
    struct Case
    {
        const char* text;
        std::optional<std::vector<int>> parts;
    };
    // The limit of six is on digits, not on the value: "000001" gives 1, while "1.0000000" is
    // refused for its seven zeros. White space is trimmed at both ends but refused inside, as in
    // "v 1.0" and "1 .0".
    const Case cases[] = {
        { "1.0.0", std::vector<int> { 1, 0, 0 } },
        { "  V2.10 ", std::vector<int> { 2, 10 } },
        { "v1", std::vector<int> { 1 } },
        { "007", std::vector<int> { 7 } },
        { "1.2.3.4", std::vector<int> { 1, 2, 3, 4 } },
        { "999999.0", std::vector<int> { 999999, 0 } },
        { "000001.2", std::vector<int> { 1, 2 } },
        { "\t3.1\n", std::vector<int> { 3, 1 } },
        { "1.2.3.4.5", std::nullopt },
        { "1000000", std::nullopt },
        { "1.0000000", std::nullopt },
        { "1..2", std::nullopt },
        { ".1", std::nullopt },
        { "1.", std::nullopt },
        { "1.0-beta", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "v", std::nullopt },
        { "v 1.0", std::nullopt },
        { "vv1", std::nullopt },
        { "-1", std::nullopt },
        { "+1", std::nullopt },
        { "1 .0", std::nullopt },
        { "1,0", std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto parsed = Version::parse (c.text);
        // Has to stop the test on a mismatch: the comparison below dereferences c.parts whenever
        // the text parsed.
        ASSERT_EQ (parsed.has_value(), c.parts.has_value()) << "\"" << c.text << "\"";
        if (parsed)
        {
            EXPECT_EQ (parsed->parts, *c.parts) << "\"" << c.text << "\"";
        }
    }
}

TEST (Version, ComparesPartByPartCountingMissingPartsAsZero)
{
    struct Case
    {
        const char* a;
        const char* b;
        int result;
    };
    // Parts compare as numbers, so 1.10 beats 1.9 because 10 > 9. The first differing part
    // decides: 2 beats 1.999999.999999.999999 whatever follows.
    const Case cases[] = {
        { "1.0", "1", 0 },
        { "1.0", "1.0.0.0", 0 },
        { "1.10", "1.9", 1 },
        { "1.9", "1.10", -1 },
        { "1.0.1", "1.0.0", 1 },
        { "0.9", "1.0.0", -1 },
        { "2", "1.999999.999999.999999", 1 },
        { "1.0.0.1", "1", 1 },
        { "1", "1.0.0.1", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (v (c.a).compare (v (c.b)), c.result) << c.a << " vs " << c.b;

    EXPECT_EQ (Version {}.compare (v ("0.0")), 0);
    EXPECT_EQ (Version {}.compare (v ("0.1")), -1);
}

TEST (Version, PrintsItsParts)
{
    // Printing works from the parsed numbers, so the "V" and the leading zero of "V01.2" are gone.
    // Trailing zeros stay, although compare treats 1.0.0 and 1 as equal.
    EXPECT_EQ (v ("V01.2").toString(), "1.2");
    EXPECT_EQ (v ("1.0.0").toString(), "1.0.0");
    EXPECT_EQ (Version {}.toString(), "");
}

TEST (Version, OsVersionFromTheLastWordThatStartsWithADigit)
{
    struct Case
    {
        const char* name;
        std::optional<std::vector<int>> parts;
    };
    const Case cases[] = {
        { "Mac OSX 14.2.1", std::vector<int> { 14, 2, 1 } },
        { "Windows 10", std::vector<int> { 10 } },
        { "Windows 10 11", std::vector<int> { 11 } },
        { "Linux", std::nullopt },
        { "", std::nullopt },
        // The last digit word decides alone, even when it is no version.
        { "Mac OSX 13.0 4th-edition", std::nullopt },
        { "Mac OSX 13.0 build", std::vector<int> { 13, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto parsed = core_detail::osVersionFromName (c.name);
        ASSERT_EQ (parsed.has_value(), c.parts.has_value()) << "\"" << c.name << "\"";
        if (parsed)
        {
            EXPECT_EQ (parsed->parts, *c.parts) << c.name;
        }
    }
}

TEST (Evaluate, OffersOnlyANewerListedReleaseWithAnInstallerThisSystemCanRun)
{
    // The Mac installer has a minimum system and the Windows one has none. Their different sizes
    // let the installerSize column show which of them evaluate picked.
    Release release;
    release.key = "Corvelle";
    release.name = "Grovane Corvelle Effect";
    release.version = v ("1.2.0");

    Installer mac;
    mac.url = "https://dl.brennmark.test/Corvelle-1.2.0.pkg";
    mac.size = 1000;
    mac.minOs = "13.0";
    release.installers["mac-universal"] = mac;

    Installer win;
    win.url = "https://dl.brennmark.test/Corvelle-1.2.0-Setup.exe";
    win.size = 2000;
    release.installers["win-x64"] = win;

    Manifest manifest;
    manifest.releases["Corvelle"] = release;

    struct Case
    {
        const char* name;
        const char* product;
        const char* current;
        const char* platform;
        std::optional<Version> os;
        int kind;
        bool hasRelease;
        juce::int64 installerSize;
    };
    const auto os = [] (const char* t)
    { return Version::parse (t); };
    // System 12.6.1 is below the minimum 13.0, but 13 equals it and passes, the missing part
    // counting as zero. An unknown system version does not hold an update back. A refusal for the
    // system still carries the installer, whereas upToDate and noInstaller leave it blank with
    // size 0.
    const Case cases[] = {
        { "product missing", "Other", "1.0.0", "mac-universal", os ("14.0"), Verdict::notListed, false, 0 },
        { "product key is case-sensitive", "corvelle", "1.0.0", "mac-universal", os ("14.0"), Verdict::notListed, false, 0 },
        { "older build", "Corvelle", "1.0.0", "mac-universal", os ("14.2"), Verdict::updateAvailable, true, 1000 },
        { "same version written shorter", "Corvelle", "1.2", "mac-universal", os ("14.2"), Verdict::upToDate, true, 0 },
        { "newer build", "Corvelle", "1.3", "mac-universal", os ("14.2"), Verdict::upToDate, true, 0 },
        { "no installer for the platform", "Corvelle", "1.0.0", "linux-x64", os ("14.2"), Verdict::noInstaller, true, 0 },
        { "needs a newer system", "Corvelle", "1.0.0", "mac-universal", os ("12.6.1"), Verdict::needsNewerOs, true, 1000 },
        { "system exactly the minimum", "Corvelle", "1.0.0", "mac-universal", os ("13"), Verdict::updateAvailable, true, 1000 },
        { "unknown system version", "Corvelle", "1.0.0", "mac-universal", std::nullopt, Verdict::updateAvailable, true, 1000 },
        { "installer without a minimum", "Corvelle", "1.0.0", "win-x64", os ("6.1"), Verdict::updateAvailable, true, 2000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto current = v (c.current);
        const auto verdict = evaluate (manifest, c.product, current, c.platform, c.os);
        EXPECT_EQ (verdict.kind, c.kind);
        EXPECT_EQ (verdict.currentVersion.parts, current.parts);
        // Just notListed leaves the release blank; upToDate and noInstaller still hand it over.
        EXPECT_EQ (verdict.release.key, c.hasRelease ? "Corvelle" : "");
        EXPECT_EQ (verdict.release.version.parts, c.hasRelease ? release.version.parts : std::vector<int> {});
        EXPECT_EQ (verdict.installer.size, c.installerSize);
    }
}
