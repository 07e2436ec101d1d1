/*
 * Turns a fetched update list into a Manifest, or into a refusal with a code and a reason. The
 * outer JSON envelope carries a base64 payload and a signature; openManifest checks the signature
 * over the format tag and the decoded payload, and only then does readPayload parse the inner JSON
 * and test its fields. Both texts pass the nesting check before the JSON reader sees them. One bad
 * product or platform refuses the whole list, so a caller never gets part of a manifest.
 */
#include "updater/Manifest.h"

#include "updater/Connection.h"

#include <cstring>
#include <limits>

namespace brennmark::update
{
namespace
{
const char* const kFormatTag = "bren-update-manifest/1";
const char* const kNotManifest = "not a Brennmark update manifest";
const char* const kUnknownSchema = "unknown update list schema";
constexpr juce::int64 kMaxInstallerSize = 4294967296LL;

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out)
{
    // The false makes the stream replace what out held. Its destruction on return trims the block
    // to the decoded bytes, which the signature's size test relies on.
    juce::MemoryOutputStream stream (out, false);
    return juce::Base64::convertFromBase64 (stream, text);
}

// The framework's strings step past their end over bytes that are not UTF-8
// and end at a zero byte, so only clean UTF-8 text becomes a string here.
bool isCleanText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    // An empty block may have a null data pointer, which must not reach memchr.
    if (size == 0)
        return true;

    return size <= (size_t) std::numeric_limits<int>::max() && std::memchr (data, 0, size) == nullptr
           && juce::CharPointer_UTF8::isValidString (data, (int) size);
}

juce::String textOf (const juce::MemoryBlock& bytes)
{
    // Call this only after isCleanText has passed: it is what makes the cast to int and the
    // decoding valid.
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

// "size" counts only when the JSON number is an integer.
juce::int64 readSize (const juce::var& v)
{
    // A fraction, a string or a missing value becomes 0, which the range test in readPayload
    // refuses.
    return (v.isInt() || v.isInt64()) ? static_cast<juce::int64> (v) : 0;
}
}  // namespace

Opened core_detail::refuse (Refusal code, const juce::String& reason)
{
    Opened opened;
    opened.refusal = code;
    opened.reason = reason;
    return opened;
}

bool core_detail::isHex64 (const juce::String& s)
{
    // Capital digits are refused. The length test also rules out an empty string, which
    // containsOnly would accept.
    return s.length() == 64 && s.containsOnly ("0123456789abcdef");
}

bool core_detail::nestingWithin (const juce::String& text, int maxDepth)
{
    // Follows the reader's own string rules (either quote, a backslash hides the
    // next character) so brackets it would treat as structure are never skipped.
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                // A backslash may be the last character, and stepping on from there would leave
                // the text.
                if (p.isEmpty())
                    break;
                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            // With maxDepth 2, "[[1]]" reaches depth 2 and passes, while "[[[1]]]" stops at the
            // third bracket.
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            // Held at zero so that stray closing brackets earn no credit: "]]][[[" still counts up
            // to 3, where a negative depth would have brought it back to 0.
            depth = std::max (0, depth - 1);
        }
    }

    return true;
}

Opened openManifest (const juce::MemoryBlock& body, const std::array<unsigned char, 32>& publicKey)
{
    if (! isCleanText (body))
        return core_detail::refuse (Refusal::notManifest, kNotManifest);

    return openManifest (textOf (body), publicKey);
}

Opened openManifest (const juce::String& text, const std::array<unsigned char, 32>& publicKey)
{
    using core_detail::refuse;

    if (! core_detail::nestingWithin (text, core_detail::kMaxJsonDepth))
        return refuse (Refusal::notManifest, kNotManifest);

    // Text that does not parse gives a void value, so the object test below covers that case too.
    const auto envelope = juce::JSON::parse (text);

    if (! envelope.isObject())
        return refuse (Refusal::notManifest, kNotManifest);

    if (envelope["format"].toString() != kFormatTag)
        return refuse (Refusal::notManifest, kNotManifest);

    const auto& payloadValue = envelope["payload"];

    if (! payloadValue.isString())
        return refuse (Refusal::notManifest, kNotManifest);

    auto* envelopeObject = envelope.getDynamicObject();

    // A missing or empty signature is reported as notSigned, one that is present but wrong as
    // badSignature further down.
    if (envelopeObject == nullptr || ! envelopeObject->hasProperty ("signature")
        || envelope["signature"].toString().isEmpty())
        return refuse (Refusal::notSigned, "the update list is not signed");

    const auto payloadText = payloadValue.toString();
    juce::MemoryBlock payload;

    if (payloadText.isEmpty() || ! decodeBase64 (payloadText, payload) || payload.isEmpty())
        return refuse (Refusal::notManifest, "the update list's payload is not base64");

    juce::MemoryBlock signature;

    // The length must be settled here, because verifyEd25519 gets a bare pointer and no signature
    // size.
    if (! decodeBase64 (envelope["signature"].toString(), signature) || signature.getSize() != 64)
        return refuse (Refusal::badSignature, "the update list's signature is malformed");

    // The tag is part of the signed message, so a list cannot be replayed under
    // another format.
    juce::MemoryBlock message;
    // The signed message is the tag, one newline and the decoded payload bytes, not their base64
    // text. A signer has to build exactly the same bytes.
    message.append (kFormatTag, strlen (kFormatTag));
    message.append ("\n", 1);
    message.append (payload.getData(), payload.getSize());

    if (! core_detail::verifyEd25519 (static_cast<const unsigned char*> (signature.getData()),
                                      message.getData(),
                                      message.getSize(),
                                      publicKey))
        return refuse (Refusal::badSignature, "the update list's signature does not verify");

    return core_detail::readPayload (payload);
}

Opened core_detail::readPayload (const juce::MemoryBlock& payload)
{
    using core_detail::refuse;

    if (! isCleanText (payload))
        return refuse (Refusal::badContent, kUnknownSchema);

    const auto contentText = textOf (payload);

    if (! core_detail::nestingWithin (contentText, core_detail::kMaxJsonDepth))
        return refuse (Refusal::badContent, kUnknownSchema);

    const auto content = juce::JSON::parse (contentText);

    // A missing schema converts to 0 and is refused here.
    if (! content.isObject() || static_cast<int> (content["schema"]) != 1)
        return refuse (Refusal::badContent, kUnknownSchema);

    Manifest manifest;
    manifest.issued = content["issued"].toString();

    // Hosts are read before the products because each installer address is tested against them. An
    // entry that is not a string, is empty or has capitals is dropped without refusing the list,
    // unless none remain.
    if (const auto* hosts = content["allowed_hosts"].getArray())
        for (const auto& host : *hosts)
            if (host.isString())
            {
                const auto name = host.toString();

                if (name.isNotEmpty() && name == name.toLowerCase())
                    manifest.allowedHosts.add (name);
            }

    if (manifest.allowedHosts.isEmpty())
        return refuse (Refusal::badContent, "the update list names no download hosts");

    auto* products = content["products"].getDynamicObject();

    if (products == nullptr)
        return refuse (Refusal::badContent, "the update list has no products");

    // An entry that is not an object yields void values, hence empty strings, and fails the name
    // and version test. An empty products object is accepted and gives no releases.
    for (const auto& product : products->getProperties())
    {
        const auto key = product.name.toString();
        const auto& entry = product.value;

        Release release;
        release.key = key;
        release.name = entry["name"].toString();
        release.notes = entry["notes"].toString();
        release.page = entry["page"].toString();
        const auto version = Version::parse (entry["version"].toString());

        if (! version || release.name.isEmpty())
            return refuse (Refusal::badContent, key + ": no name or version");

        release.version = *version;

        if (release.page.isNotEmpty() && ! release.page.startsWith ("https://"))
            return refuse (Refusal::badContent, key + ": the page is not https");

        auto* platforms = entry["platforms"].getDynamicObject();

        if (platforms == nullptr)
            return refuse (Refusal::badContent, key + ": no platforms");

        // A product with an empty platforms object is kept with no installers, so code that looks
        // up a platform must expect to find none.
        for (const auto& platform : platforms->getProperties())
        {
            const auto platformKey = platform.name.toString();
            const auto label = key + " " + platformKey;
            const auto& item = platform.value;

            Installer installer;
            installer.url = item["url"].toString();
            installer.sha256 = item["sha256"].toString();
            installer.minOs = item["min_os"].toString();
            installer.size = readSize (item["size"]);

            if (! urlAllowed (installer.url, manifest.allowedHosts))
                return refuse (Refusal::badContent,
                               label + ": the installer is not https on an allowed host");

            // Both ends are included: 4294967296 passes and 4294967297 does not. The lower bound
            // also catches the 0 that readSize returns for unusable values.
            if (installer.size < 1 || installer.size > kMaxInstallerSize)
                return refuse (Refusal::badContent, label + ": no size");

            if (! core_detail::isHex64 (installer.sha256))
                return refuse (Refusal::badContent, label + ": no sha256");

            if (installer.minOs.isNotEmpty() && ! Version::parse (installer.minOs))
                return refuse (Refusal::badContent, label + ": min_os is not a version");

            release.installers[platformKey] = installer;
        }

        // Stored only once all its platforms have passed.
        manifest.releases[key] = std::move (release);
    }

    // The refusal keeps its default of none, which is what marks success.
    Opened opened;
    opened.manifest = std::move (manifest);
    return opened;
}
}  // namespace brennmark::update
