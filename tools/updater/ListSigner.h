#pragma once

// Signs update lists for tests: the maker's publishing side, reduced to what a
// test needs to make real lists under a throw-away key.

#include <juce_core/juce_core.h>

#include <array>

namespace brennmark::update::signing
{
struct KeyPair
{
    std::array<unsigned char, 32> publicKey {};
    std::array<unsigned char, 64> secretKey {};

    static KeyPair generate();
};

juce::String toHex (const void* data, size_t size);

// Reads 2 * size hex digits into out; false when the text is anything else.
bool fromHex (const juce::String& hex, unsigned char* out, size_t size);

// The 64-byte Ed25519 signature of message.
juce::MemoryBlock sign (const juce::MemoryBlock& message, const KeyPair& key);

// What is signed: "bren-update-manifest/1", a line feed, then the payload.
juce::MemoryBlock listMessage (const juce::String& payload);

// A complete update list around payload (JSON text), signed with key. With
// tagged false the signature covers the payload alone, which a reader must refuse.
juce::String envelope (const juce::String& payload, const KeyPair& key, bool tagged = true);

// An envelope from raw parts, for lists that are broken on purpose.
juce::String envelopeOf (const juce::String& format, const juce::String& payloadBase64, const juce::String& signatureBase64);
}  // namespace brennmark::update::signing
