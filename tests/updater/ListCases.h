#pragma once

// Update lists that a reader must refuse, each with the refusal it must give.
// Used on in-memory bodies and, over HTTPS, on lists fetched from a test server.

#include "tools/updater/ListSigner.h"
#include "updater/Manifest.h"

#include <functional>
#include <vector>

namespace updatertest
{
using brennmark::update::Refusal;
using brennmark::update::signing::KeyPair;

// A payload that is accepted, with two products and three installers.
juce::String validPayload();

// validPayload() with one piece of its text replaced (the piece must occur).
juce::String payloadWith (const juce::String& from, const juce::String& to);

struct BadList
{
    const char* name;
    std::function<juce::String (const KeyPair&)> body;
    Refusal refusal;
    juce::String reason;
};

std::vector<BadList> badLists();
}  // namespace updatertest
