#pragma once

#include "updater/Connection.h"

#include <juce_core/juce_core.h>

namespace brennmark::update
{
class UpdateChecker
{
public:
    // The installer address rules applied to the update list's own address, with
    // its own host as the only allowed one: scheme, authority and port decide.
    static bool urlAllowedForManifest (const juce::String& url);
};

// The most an update list may hold.
constexpr int kMaxListBytes = 1048576;

// Fetches the update list. Its address is tested before anything goes out: one
// that breaks the rules gives "the update address is not https" with status 0.
Connection::Got fetchUpdateList (Connection& connection, const juce::String& listUrl);
}  // namespace brennmark::update
