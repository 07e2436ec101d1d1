/*
 * Builds update lists for tests: one that is valid, and a table of ones to be refused, with the
 * refusal and message expected for each. Most bad lists start from the valid text, change one
 * thing and sign the result again, so that they pass the signature check and fail on their
 * content. Others join envelope parts that do not match. The builders take the key when they are
 * run, so the table can be made before a key exists. The changes search for exact text, so an edit
 * to the valid list can break them.
 */
#include "updater/ListCases.h"

namespace updatertest
{
using namespace brennmark::update;
namespace signing = brennmark::update::signing;

namespace
{
// 64 lower-case hex digits, the length of a SHA-256. The valid list holds it twice, once for each
// installer, so a change to one digest has to search for more than the digits.
const char* const kSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

juce::String base64 (const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock utf8 (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::String envelopeWith (const juce::String& format, const juce::String& payloadBase64, const juce::String& signatureBase64)
{
    // The parts are passed on as they are, neither encoded nor signed here, so a case can pair a
    // payload with a signature made for something else.
    return signing::envelopeOf (format, payloadBase64, signatureBase64);
}

juce::String goodSignature (const KeyPair& key)
{
    // The signature covers the valid payload whatever the envelope goes on to carry, so it stops
    // matching as soon as a case changes the payload.
    return base64 (signing::sign (signing::listMessage (validPayload()), key));
}

std::function<juce::String (const KeyPair&)> signedPayload (const juce::String& payload)
{
    // The exact text given is signed, so the list gets past the signature and is refused for its
    // content. The text is captured by value because the builder runs after this function has
    // returned.
    return [payload] (const KeyPair& key)
    { return signing::envelope (payload, key); };
}

std::function<juce::String (const KeyPair&)> signedChange (const juce::String& from,
                                                           const juce::String& to)
{
    return signedPayload (payloadWith (from, to));
}

std::function<juce::String (const KeyPair&)> plain (const juce::String& text)
{
    return [text] (const KeyPair&)
    { return text; };
}

juce::String nested (int depth)
{
    // nested (3) gives [[[]]]. Inside an object, a depth of 64 makes 65 levels.
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}
}  // namespace

// The text is valid but goes to the edge of what is accepted. The number, the empty string and the
// mixed-case name among the hosts are passed over, not faults, which leaves the dl and cdn hosts.
// The Windows size is 2^32 = 4294967296, exactly 4 GiB, and one byte more is refused in the table
// below. A written-out port 443 and an empty platforms object are accepted too.
juce::String validPayload()
{
    // In these raw literals the \n in the notes stays two characters and becomes a line break when
    // the JSON is parsed. The leading String makes + join text, which two plain literals could not
    // do.
    return juce::String (R"({"schema": 1, "issued": "2026-12-01T10:00:00Z",)")
           + R"( "allowed_hosts": ["dl.brennmark.test", 7, "", "Mirror.Brennmark.test", "cdn.brennmark.test"],)"
           + R"( "products": {)"
           + R"( "Corvelle": {"name": "Grovane Corvelle Effect", "notes": "Tighter kicks.\nNew presets.",)"
           + R"( "page": "https://brennmark.test/corvelle/1.2.0", "version": "1.2.0", "platforms": {)"
           + R"( "mac-universal": {"url": "https://dl.brennmark.test/corvelle/Corvelle-1.2.0.pkg", "size": 48213, "sha256": ")"
           + kSha + R"(", "min_os": "12.0"},)"
           + R"( "win-x64": {"url": "https://cdn.brennmark.test:443/corvelle/Corvelle-1.2.0-Setup.exe", "size": 4294967296, "sha256": ")"
           + kSha + R"("}}},)"
           + R"( "Other": {"name": "Other Effect", "version": "v3.0", "platforms": {}}}})";
}

juce::String payloadWith (const juce::String& from, const juce::String& to)
{
    const auto payload = validPayload();
    // This checks in debug builds. Where it is compiled out, a text that is not found gives the
    // valid list back unchanged, and the case would have nothing to refuse.
    jassert (payload.contains (from));
    // Every occurrence is replaced, so the text searched for should be unique: "size": 48213
    // matches the macOS installer alone.
    return payload.replace (from, to);
}

std::vector<BadList> badLists()
{
    const juce::String notManifest = "not a Brennmark update manifest";
    const juce::String notBase64 = "the update list's payload is not base64";
    const juce::String malformed = "the update list's signature is malformed";
    const juce::String noVerify = "the update list's signature does not verify";
    // The same message answers a wrong or missing schema, a payload that is an array, one that is
    // not JSON and one nested too deep.
    const juce::String schema = "unknown update list schema";
    // The entries that count are lower-case names inside an array, so a single capitalised name,
    // or a bare string in place of the array, leaves no hosts.
    const juce::String noHosts = "the update list names no download hosts";
    const juce::String mac = "Corvelle mac-universal: ";
    // One message covers plain http, port 8443, a user part and a host that is not listed. The
    // lower-case mirror name gets it too, since its mixed-case entry in the list was passed over.
    const juce::String notAllowed = mac + "the installer is not https on an allowed host";
    const auto payload64 = base64 (utf8 (validPayload()));
    const auto format = juce::String ("bren-update-manifest/1");

    // A row is a name, a builder, the refusal and its message. The builders copy the locals they
    // use, as they outlive this function. Where a list has two faults, the message shows which
    // check comes first: an http address with size 0 is refused for the address.
    return {
        { "not JSON", plain ("this is not json"), Refusal::notManifest, notManifest },
        { "JSON array", plain ("[1, 2, 3]"), Refusal::notManifest, notManifest },
        { "other format",
          [=] (const KeyPair& k)
          { return envelopeWith ("bren-update-manifest/2", payload64, goodSignature (k)); },
          Refusal::notManifest,
          notManifest },
        { "format in upper case",
          [=] (const KeyPair& k)
          { return envelopeWith ("BREN-UPDATE-MANIFEST/1", payload64, goodSignature (k)); },
          Refusal::notManifest,
          notManifest },
        { "payload is a number",
          plain (R"({"format": "bren-update-manifest/1", "payload": 5, "signature": "AAAA"})"),
          Refusal::notManifest,
          notManifest },
        { "no signature member",
          plain (R"({"format": "bren-update-manifest/1", "payload": ")" + payload64 + "\"}"),
          Refusal::notSigned,
          "the update list is not signed" },
        { "empty signature",
          [=] (const KeyPair&)
          { return envelopeWith (format, payload64, ""); },
          Refusal::notSigned,
          "the update list is not signed" },
        { "empty payload",
          [=] (const KeyPair& k)
          { return envelopeWith (format, "", goodSignature (k)); },
          Refusal::notManifest,
          notBase64 },
        { "payload not base64",
          [=] (const KeyPair& k)
          { return envelopeWith (format, "not*base64!", goodSignature (k)); },
          Refusal::notManifest,
          notBase64 },
        { "signature of 63 bytes",
          [=] (const KeyPair& k)
          {
              auto sig = signing::sign (signing::listMessage (validPayload()), k);
              // The base64 made from this is still well formed, so the length alone is at fault,
              // one byte short of 64.
              sig.setSize (63);
              return envelopeWith (format, payload64, base64 (sig));
          },
          Refusal::badSignature,
          malformed },
        { "signature of 65 bytes",
          [=] (const KeyPair& k)
          {
              auto sig = signing::sign (signing::listMessage (validPayload()), k);
              // The first 64 bytes are still a good signature, so a check that ignored the extra
              // byte would accept the list.
              sig.append ("x", 1);
              return envelopeWith (format, payload64, base64 (sig));
          },
          Refusal::badSignature,
          malformed },
        { "signature not base64",
          [=] (const KeyPair&)
          { return envelopeWith (format, payload64, "%%%%"); },
          Refusal::badSignature,
          malformed },
        { "one payload byte changed",
          [=] (const KeyPair& k)
          {
              auto bytes = utf8 (validPayload());
              // Flips the lowest bit of the middle byte and keeps the length. The signature is
              // that of the unchanged text, and the refusal names it, so the signature is checked
              // before the content is judged.
              bytes[bytes.getSize() / 2] ^= 0x01;
              return envelopeWith (format, base64 (bytes), goodSignature (k));
          },
          Refusal::badSignature,
          noVerify },
        { "signed without the format tag",
          [] (const KeyPair& k)
          { return signing::envelope (validPayload(), k, false); },
          Refusal::badSignature,
          noVerify },
        { "signed by another key",
          [] (const KeyPair&)
          { return signing::envelope (validPayload(), KeyPair::generate()); },
          Refusal::badSignature,
          noVerify },
        { "schema 2", signedChange (R"("schema": 1)", R"("schema": 2)"), Refusal::badContent, schema },
        { "no schema", signedChange (R"("schema": 1,)", ""), Refusal::badContent, schema },
        { "payload an array", signedPayload ("[1]"), Refusal::badContent, schema },
        { "payload not JSON", signedPayload ("schema 1"), Refusal::badContent, schema },
        { "payload nested too deep", signedPayload ("{\"schema\": 1, \"x\": " + nested (64) + "}"), Refusal::badContent, schema },
        { "only an upper-case host",
          signedChange (R"(["dl.brennmark.test", 7, "", "Mirror.Brennmark.test", "cdn.brennmark.test"])",
                        R"(["Dl.brennmark.test"])"),
          Refusal::badContent,
          noHosts },
        { "hosts not an array",
          signedChange (R"(["dl.brennmark.test", 7, "", "Mirror.Brennmark.test", "cdn.brennmark.test"])",
                        R"("dl.brennmark.test")"),
          Refusal::badContent,
          noHosts },
        { "no products",
          signedPayload (R"({"schema": 1, "allowed_hosts": ["dl.brennmark.test"]})"),
          Refusal::badContent,
          "the update list has no products" },
        { "products an array",
          signedPayload (R"({"schema": 1, "allowed_hosts": ["dl.brennmark.test"], "products": []})"),
          Refusal::badContent,
          "the update list has no products" },
        { "empty name", signedChange (R"("Grovane Corvelle Effect")", R"("")"), Refusal::badContent, "Corvelle: no name or version" },
        { "version with a suffix", signedChange (R"("version": "1.2.0")", R"("version": "1.2.0-beta")"), Refusal::badContent, "Corvelle: no name or version" },
        { "no version", signedChange (R"("version": "1.2.0",)", ""), Refusal::badContent, "Corvelle: no name or version" },
        { "page over http", signedChange (R"("page": "https://)", R"("page": "http://)"), Refusal::badContent, "Corvelle: the page is not https" },
        { "page scheme in upper case", signedChange (R"("page": "https://)", R"("page": "HTTPS://)"), Refusal::badContent, "Corvelle: the page is not https" },
        { "no platforms", signedChange (R"("name": "Other Effect", "version": "v3.0", "platforms": {})", R"("name": "Other Effect", "version": "v3.0")"), Refusal::badContent, "Other: no platforms" },
        { "installer over http",
          signedChange ("https://dl.brennmark.test/corvelle", "http://dl.brennmark.test/corvelle"),
          Refusal::badContent,
          notAllowed },
        { "installer on another port",
          signedChange ("https://dl.brennmark.test/corvelle", "https://dl.brennmark.test:8443/corvelle"),
          Refusal::badContent,
          notAllowed },
        { "installer with a user part",
          signedChange ("https://dl.brennmark.test/corvelle", "https://me@dl.brennmark.test/corvelle"),
          Refusal::badContent,
          notAllowed },
        { "installer on a host not listed",
          signedChange ("https://dl.brennmark.test/corvelle", "https://dl.elsewhere.test/corvelle"),
          Refusal::badContent,
          notAllowed },
        { "installer on the skipped upper-case host",
          signedChange ("https://dl.brennmark.test/corvelle", "https://mirror.brennmark.test/corvelle"),
          Refusal::badContent,
          notAllowed },
        { "size 0", signedChange (R"("size": 48213)", R"("size": 0)"), Refusal::badContent, mac + "no size" },
        { "negative size", signedChange (R"("size": 48213)", R"("size": -5)"), Refusal::badContent, mac + "no size" },
        { "size above 4 GiB", signedChange (R"("size": 48213)", R"("size": 4294967297)"), Refusal::badContent, mac + "no size" },
        { "fractional size", signedChange (R"("size": 48213)", R"("size": 10.5)"), Refusal::badContent, mac + "no size" },
        { "size as a string", signedChange (R"("size": 48213)", R"("size": "48213")"), Refusal::badContent, mac + "no size" },
        { "no size", signedChange (R"("size": 48213,)", ""), Refusal::badContent, mac + "no size" },
        { "sha256 in upper case",
          signedChange (juce::String (kSha) + R"(", "min_os")", juce::String (kSha).toUpperCase() + R"(", "min_os")"),
          Refusal::badContent,
          mac + "no sha256" },
        { "sha256 of 63 digits",
          signedChange (juce::String (kSha) + R"(", "min_os")", juce::String (kSha).dropLastCharacters (1) + R"(", "min_os")"),
          Refusal::badContent,
          mac + "no sha256" },
        { "min_os not a version", signedChange (R"("min_os": "12.0")", R"("min_os": "Monterey")"), Refusal::badContent, mac + "min_os is not a version" },
        { "address checked before size",
          signedChange (R"(https://dl.brennmark.test/corvelle/Corvelle-1.2.0.pkg", "size": 48213)",
                        R"(http://dl.brennmark.test/corvelle/Corvelle-1.2.0.pkg", "size": 0)"),
          Refusal::badContent,
          notAllowed },
        // The first fault in the order of the text wins, not in the order of the keys.
        { "two faulty products",
          signedPayload (R"({"schema": 1, "allowed_hosts": ["dl.brennmark.test"], "products": {)"
                         R"("Zeta": {"name": "Z", "version": "1"}, "Alpha": {"name": "", "version": "1"}}})"),
          Refusal::badContent,
          "Zeta: no platforms" },
        { "envelope nested too deep",
          [] (const KeyPair& k)
          {
              // substring (1) drops the envelope's opening brace, so that the deep member can go
              // in front of the envelope's own members in one object. The payload and its
              // signature are good, which leaves the depth as the reason for the refusal.
              return "{\"x\": " + nested (64) + "," + signing::envelope (validPayload(), k).substring (1);
          },
          Refusal::notManifest,
          notManifest },
    };
}
}  // namespace updatertest
