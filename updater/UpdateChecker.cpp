#include "updater/UpdateChecker.h"

namespace brennmark::update
{
bool UpdateChecker::urlAllowedForManifest (const juce::String& url)
{
    return urlAllowed (url, juce::StringArray (juce::URL (url).getDomain().toLowerCase()));
}

Connection::Got fetchUpdateList (Connection& connection, const juce::String& listUrl)
{
    if (! UpdateChecker::urlAllowedForManifest (listUrl))
    {
        Connection::Got got;
        got.error = "the update address is not https";
        return got;
    }

    return connection.get (listUrl, kMaxListBytes);
}
}  // namespace brennmark::update
