/*
 * Feeds tables of literal addresses to urlAllowed and UpdateChecker::urlAllowedForManifest and
 * compares each answer with the one written beside it. The first takes the list of permitted hosts
 * as an argument; the second takes only the address. Both see plain strings here, so the tests
 * need no server. The last test puts the built-in list address through the same check, tying that
 * constant to the rules the tables pin down.
 */
#include "updater/Connection.h"
#include "updater/UpdateChecker.h"
#include "updater/UpdateSettings.h"

#include <gtest/gtest.h>

using namespace brennmark::update;

TEST (UrlAllowed, OnlyPlainHttpsOnAnAllowedHostAtTheDefaultPortWithoutAUserPart)
{
    const juce::StringArray hosts { "dl.brennmark.test", "cdn.brennmark.test" };

    struct Case
    {
        const char* url;
        bool allowed;
    };
    // The scheme has to be lower case while the host may be in mixed case. The port is taken
    // literally: absent or "443" passes, but an empty one, "https" and "0443" do not. White space
    // is refused wherever it stands, in the path and at the very end too.
    const Case cases[] = {
        { "https://dl.brennmark.test/c/Corvelle-1.2.0.pkg", true },
        { "https://dl.brennmark.test:443/c/Corvelle-1.2.0.pkg", true },
        { "https://DL.Brennmark.TEST/c/Corvelle-1.2.0.pkg", true },
        { "https://cdn.brennmark.test", true },
        { "https://dl.brennmark.test?x=1", true },
        { "https://dl.brennmark.test#part", true },
        { "https://dl.brennmark.test/a@b", true },  // "@" outside the authority
        { "http://dl.brennmark.test/c.pkg", false },
        { "HTTPS://dl.brennmark.test/c.pkg", false },
        { "ftp://dl.brennmark.test/c.pkg", false },
        { "https://user@dl.brennmark.test/c.pkg", false },
        { "https://user:pw@dl.brennmark.test/c.pkg", false },
        { "https://dl.brennmark.test@evil.test/c.pkg", false },
        { "https://dl%2ebrennmark.test/c.pkg", false },
        { "https://dl.brennmark.test\\@evil.test/c.pkg", false },
        { "https://dl.brennmark.test /c.pkg", false },
        { "https://dl.brennmark.test/c .pkg", false },
        { "https://dl.brennmark.test/c\t.pkg", false },
        { "https://dl.brennmark.test/c.pkg\n", false },
        { "https://dl.brennmark.test/c.pkg\r", false },
        { "https://dl.brennmark.test:8443/c.pkg", false },
        { "https://dl.brennmark.test:/c.pkg", false },
        { "https://dl.brennmark.test:https/c.pkg", false },
        { "https://dl.brennmark.test:0443/c.pkg", false },
        { "https://:443/c.pkg", false },
        { "https:///c.pkg", false },
        { "https://", false },
        { "https://elsewhere.test/c.pkg", false },
        { "https://brennmark.test/c.pkg", false },
        { "https://dl.brennmark.test./c.pkg", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (urlAllowed (c.url, hosts), c.allowed) << c.url;

    // An empty host list permits nothing; it does not mean that hosts go unchecked.
    EXPECT_FALSE (urlAllowed ("https://dl.brennmark.test/c.pkg", {}));
}

TEST (UrlAllowedForManifest, ItsOwnHostIsTheOnlyAllowedOne)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    // No row fails for naming a foreign host, since there is no list to fall outside of. What
    // remains is the scheme, port, user part, white space and a missing host.
    const Case cases[] = {
        { "https://downloads.brennmark.com/updates/manifest.json", true },
        { "https://Downloads.Brennmark.com:443/updates/manifest.json", true },
        { "http://downloads.brennmark.com/updates/manifest.json", false },
        { "https://downloads.brennmark.com:8443/updates/manifest.json", false },
        { "https://downloads.brennmark.com:/updates/manifest.json", false },
        { "https://me@downloads.brennmark.com/updates/manifest.json", false },
        { "https://downloads.brennmark.com/updates/manifest json", false },
        { "https:///updates/manifest.json", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::urlAllowedForManifest (c.url), c.allowed) << c.url;
}

TEST (UrlAllowedForManifest, TheBuiltInAddressPasses)
{
    EXPECT_TRUE (UpdateChecker::urlAllowedForManifest (kUpdateListUrl)) << kUpdateListUrl;
    EXPECT_TRUE (juce::String (kUpdateListUrl).endsWith ("/updates/manifest.json"));
}
