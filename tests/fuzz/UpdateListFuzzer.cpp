// libFuzzer target over the update list, which arrives from the network. A
// fuzzer cannot forge a signature, so one route opens whole lists (envelope,
// Base64, signature) and the other feeds the payload reader that sits behind
// the signature check directly. Any result that breaks the reader's promises
// aborts the run with a report.
//
// The first input byte picks the route, the rest is the bytes:
//   0: a whole update list, opened under the fuzz key;
//   1: a payload, read as if its signature had verified.

#include "ListFuzzInputs.h"

#include "updater/Connection.h"
#include "updater/Manifest.h"

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace brennmark::update;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "corvelle list fuzz: %s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

void check (const Opened& opened)
{
    if (opened.refusal != Refusal::none)
    {
        if (opened.reason.isEmpty())
            fail ("a refusal without a reason", juce::String ((int) opened.refusal));
        if (! opened.manifest.releases.empty() || ! opened.manifest.allowedHosts.isEmpty())
            fail ("a refusal with content", opened.reason);
        return;
    }

    const auto& m = opened.manifest;

    if (opened.reason.isNotEmpty())
        fail ("an accepted list with a reason", opened.reason);
    if (m.allowedHosts.isEmpty())
        fail ("an accepted list without hosts", {});

    for (const auto& host : m.allowedHosts)
        if (host.isEmpty() || host != host.toLowerCase())
            fail ("an allowed host that is empty or not lower case", host);

    for (const auto& [key, release] : m.releases)
    {
        if (release.key != key || release.name.isEmpty() || release.version.parts.empty())
            fail ("a release without key, name or version", key);
        if (release.page.isNotEmpty() && ! release.page.startsWith ("https://"))
            fail ("a page that is not https", release.page);

        for (const auto& [platform, installer] : release.installers)
        {
            if (! urlAllowed (installer.url, m.allowedHosts))
                fail ("an installer address off the allowed hosts", installer.url);
            if (installer.size < 1 || installer.size > 4294967296LL)
                fail ("an installer size out of range", platform);
            if (! core_detail::isHex64 (installer.sha256))
                fail ("an installer hash that is not 64 hex digits", installer.sha256);
            if (installer.minOs.isNotEmpty() && ! Version::parse (installer.minOs))
                fail ("a minimum system that is no version", installer.minOs);
        }
    }
}

const std::array<unsigned char, 32>& key()
{
    static const auto pair = corvellefuzz::list::fuzzKey();
    return pair.publicKey;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto route = static_cast<corvellefuzz::list::Route> (data[0] % corvellefuzz::list::numRoutes);
    // The bytes as fetched, as the checker hands them over.
    const juce::MemoryBlock bytes (data + 1, size - 1);

    if (route == corvellefuzz::list::Route::envelope)
    {
        check (openManifest (bytes, key()));
    }
    else
    {
        const auto opened = core_detail::readPayload (bytes);
        if (opened.refusal != Refusal::none && opened.refusal != Refusal::badContent)
            fail ("the payload reader gave a refusal of the envelope", opened.reason);
        check (opened);
    }

    return 0;
}
