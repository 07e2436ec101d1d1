#pragma once

#include "updater/UpdateSettings.h"
#include "updater/Version.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>

namespace brennmark::update
{
// One downloadable installer.
struct Installer
{
    juce::String url;
    juce::int64 size = 0;  // exact size in bytes, 1 to 4294967296
    juce::String sha256;  // 64 lower-case hex digits
    juce::String minOs;  // as written in the list; empty when none
};

// The newest release of one product.
struct Release
{
    juce::String key;
    juce::String name;
    juce::String notes;
    juce::String page;  // empty, or beginning with "https://"
    Version version;
    std::map<juce::String, Installer> installers;  // by platform key
};

// The accepted content of an update list.
struct Manifest
{
    juce::String issued;
    juce::StringArray allowedHosts;
    std::map<juce::String, Release> releases;  // by product identifier
};

enum class Refusal : int
{
    none = 0,
    notManifest = 1,
    notSigned = 2,
    badSignature = 3,
    badContent = 4
};

struct Opened
{
    Refusal refusal = Refusal::none;
    juce::String reason;
    Manifest manifest;
};

// Reads and verifies an update list; the product passes kUpdatePublicKey. Pure.
Opened openManifest (const juce::String& text, const std::array<unsigned char, 32>& publicKey);

// The same for a body as fetched: one that is not UTF-8 text (or holds a zero
// byte) is no update list.
Opened openManifest (const juce::MemoryBlock& body, const std::array<unsigned char, 32>& publicKey);

namespace core_detail
{
Opened refuse (Refusal code, const juce::String& reason);

bool isHex64 (const juce::String& s);

// The deepest nesting of JSON arrays and objects that a list may use. The JSON
// reader recurses once per level without a bound of its own.
constexpr int kMaxJsonDepth = 64;

// True when the JSON reader would go no deeper than maxDepth on text.
bool nestingWithin (const juce::String& text, int maxDepth);

// Reads the decoded payload of a verified list: everything openManifest checks
// after the signature. Bytes that are not UTF-8 text are an unknown schema.
Opened readPayload (const juce::MemoryBlock& payload);

// Standard Ed25519 verification of a detached signature.
bool verifyEd25519 (const unsigned char* signature, const void* message, size_t length, const std::array<unsigned char, 32>& publicKey);
}  // namespace core_detail
}  // namespace brennmark::update
