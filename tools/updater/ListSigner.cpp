/*
 * Turns payload text into a signed update list with libsodium's Ed25519 functions. envelope
 * chooses the bytes to sign, signs them with the secret key and hands payload and signature, both
 * in base64, to envelopeOf, which builds the JSON. The payload travels untagged even when the
 * signature covers the tagged text, so a reader has to put the tag back before verifying. Making
 * keys and signing start libsodium on demand and throw when it does not start.
 */
#include "tools/updater/ListSigner.h"

#include <sodium.h>

#include <stdexcept>

namespace brennmark::update::signing
{
namespace
{
void initSodium()
{
    // The static runs sodium_init once, even with several threads. A result of 1 means it was
    // already started, so only negative values are failures.
    static const bool ready = sodium_init() >= 0;

    if (! ready)
        throw std::runtime_error ("libsodium did not start");
}
}  // namespace

KeyPair KeyPair::generate()
{
    initSodium();
    KeyPair key;
    crypto_sign_keypair (key.publicKey.data(), key.secretKey.data());
    return key;
}

juce::String toHex (const void* data, size_t size)
{
    return juce::String::toHexString (data, static_cast<int> (size), 0);
}

bool fromHex (const juce::String& hex, unsigned char* out, size_t size)
{
    const auto text = hex.trim().toLowerCase();

    // Checked before the first write, so out stays unchanged on failure. Two bytes need four
    // digits: "0aff" gives 0x0a and 0xff.
    if (static_cast<size_t> (text.length()) != 2 * size || ! text.containsOnly ("0123456789abcdef"))
        return false;

    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char> (
            text.substring (static_cast<int> (2 * i), static_cast<int> (2 * i + 2)).getHexValue32());

    return true;
}

juce::MemoryBlock sign (const juce::MemoryBlock& message, const KeyPair& key)
{
    initSodium();
    juce::MemoryBlock signature (crypto_sign_BYTES);
    crypto_sign_detached (static_cast<unsigned char*> (signature.getData()), nullptr, static_cast<const unsigned char*> (message.getData()), message.getSize(), key.secretKey.data());
    return signature;
}

juce::MemoryBlock listMessage (const juce::String& payload)
{
    const juce::String text = juce::String ("bren-update-manifest/1") + "\n" + payload;
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String envelope (const juce::String& payload, const KeyPair& key, bool tagged)
{
    const juce::MemoryBlock bytes (payload.toRawUTF8(), payload.getNumBytesAsUTF8());
    const auto signature = sign (tagged ? listMessage (payload) : bytes, key);
    return envelopeOf ("bren-update-manifest/1", juce::Base64::toBase64 (bytes.getData(), bytes.getSize()), juce::Base64::toBase64 (signature.getData(), signature.getSize()));
}

juce::String envelopeOf (const juce::String& format, const juce::String& payloadBase64, const juce::String& signatureBase64)
{
    // The var below takes a counted reference to the object and frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", format);
    object->setProperty ("payload", payloadBase64);
    object->setProperty ("signature", signatureBase64);
    return juce::JSON::toString (juce::var (object));
}
}  // namespace brennmark::update::signing
