/*
 * Checks that a signed update list opens into the expected Manifest, and that a bad one is refused
 * with an exact reason and nothing read. Most tests build a body with signing::envelope under the
 * pair from runKey() and hand it to open(), which verifies it with the public half of that same
 * pair. The byte tests call openManifest directly, because broken UTF-8 must not pass through a
 * juce::String. The nesting and hash rules are also tested on their core_detail helpers, and one
 * test has a Python script do the signing.
 */
#include "updater/ListCases.h"
#include "updater/Manifest.h"

#include <gtest/gtest.h>

using namespace brennmark::update;
using namespace updatertest;
namespace signing = brennmark::update::signing;

namespace
{
// One key pair per run: nothing is signed under a key kept anywhere.
const KeyPair& runKey()
{
    // Made on the first call and kept for the process. Signing and open() each call this function,
    // so a new pair per call would turn every valid list into a badSignature refusal.
    static const KeyPair key = KeyPair::generate();
    return key;
}

Opened open (const juce::String& text)
{
    return openManifest (text, runKey().publicKey);
}

// A refused list must hand back no half-read fields, so a caller that looks at the manifest after
// a refusal finds nothing to use.
void expectEmpty (const Manifest& m)
{
    EXPECT_TRUE (m.issued.isEmpty());
    EXPECT_TRUE (m.allowedHosts.isEmpty());
    EXPECT_TRUE (m.releases.empty());
}
}  // namespace

TEST (OpenManifest, AcceptsASignedListAndReadsEveryField)
{
    const auto opened = open (signing::envelope (validPayload(), runKey()));

    // ASSERT rather than EXPECT, here and on the sizes below: at() throws when a key is absent,
    // which would hide the refusal's reason.
    ASSERT_EQ (opened.refusal, Refusal::none) << opened.reason;
    EXPECT_TRUE (opened.reason.isEmpty());

    const auto& m = opened.manifest;
    EXPECT_EQ (m.issued, "2026-12-01T10:00:00Z");
    // A number, an empty text and a host with capitals are skipped; order is kept.
    EXPECT_EQ (m.allowedHosts, juce::StringArray ({ "dl.brennmark.test", "cdn.brennmark.test" }));
    ASSERT_EQ (m.releases.size(), 2u);

    const auto& c = m.releases.at ("Corvelle");
    EXPECT_EQ (c.key, "Corvelle");
    EXPECT_EQ (c.name, "Grovane Corvelle Effect");
    EXPECT_EQ (c.notes, "Tighter kicks.\nNew presets.");
    EXPECT_EQ (c.page, "https://brennmark.test/corvelle/1.2.0");
    EXPECT_EQ (c.version.parts, (std::vector<int> { 1, 2, 0 }));
    ASSERT_EQ (c.installers.size(), 2u);

    const auto& mac = c.installers.at ("mac-universal");
    EXPECT_EQ (mac.url, "https://dl.brennmark.test/corvelle/Corvelle-1.2.0.pkg");
    EXPECT_EQ (mac.size, 48213);
    EXPECT_EQ (mac.sha256, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    EXPECT_EQ (mac.minOs, "12.0");

    // Port 443 written out and the largest size allowed are both fine.
    const auto& win = c.installers.at ("win-x64");
    // This is 2^32, one more than 32 unsigned bits can hold; kept in such a field it would come
    // out as 0.
    EXPECT_EQ (win.size, 4294967296LL);
    EXPECT_TRUE (win.minOs.isEmpty());

    const auto& other = m.releases.at ("Other");
    // Versions are not padded to a fixed number of parts: this one has two, Corvelle's has three.
    EXPECT_EQ (other.version.parts, (std::vector<int> { 3, 0 }));
    EXPECT_TRUE (other.installers.empty());
    EXPECT_TRUE (other.notes.isEmpty());
    EXPECT_TRUE (other.page.isEmpty());
}

TEST (OpenManifest, AcceptsEmptyProducts)
{
    // The issue date is a JSON number here and comes out as the text "20261201", so a number in
    // that field is no ground for refusal.
    const auto opened = open (signing::envelope (
        R"({"schema": 1, "issued": 20261201, "allowed_hosts": ["dl.brennmark.test"], "products": {}})",
        runKey()));

    ASSERT_EQ (opened.refusal, Refusal::none) << opened.reason;
    EXPECT_TRUE (opened.manifest.releases.empty());
    EXPECT_EQ (opened.manifest.issued, "20261201");
}

TEST (OpenManifest, RefusesEveryBadListWithItsReason)
{
    for (const auto& bad : badLists())
    {
        SCOPED_TRACE (bad.name);
        // The body is a function of the key because the pair exists only at run time. Comparing
        // the reason as well as the refusal catches a list that is turned away for a different
        // fault than the one its row is about.
        const auto opened = open (bad.body (runKey()));
        EXPECT_EQ (opened.refusal, bad.refusal);
        EXPECT_EQ (opened.reason, bad.reason);
        expectEmpty (opened.manifest);
    }
}

// The framework's strings read past their end over such bytes, so they must
// never become text.
TEST (OpenManifest, RefusesBytesThatAreNotUtf8TextBeforeReadingThem)
{
    const auto valid = signing::envelope (validPayload(), runKey());
    const juce::MemoryBlock validBytes (valid.toRawUTF8(), valid.getNumBytesAsUTF8());
    // The untouched bytes must pass first; otherwise the refusals below could come from the byte
    // form of the input instead of the added tail.
    EXPECT_EQ (openManifest (validBytes, runKey().publicKey).refusal, Refusal::none);

    const auto withTail = [&] (std::initializer_list<unsigned char> tail)
    {
        // Works on a copy, so the tails of the rows do not add up.
        auto bytes = validBytes;
        for (auto b : tail)
            bytes.append (&b, 1);
        return bytes;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock body;
    };
    // In the last row, a reader that stopped at the zero byte would see a complete, valid list.
    // The check therefore has to cover the whole block by its length.
    const Case cases[] = {
        { "a lead byte without its continuation at the end", withTail ({ 0xf4 }) },
        { "a lead byte that claims more bytes than exist", withTail ({ 0xff, 0xff }) },
        { "a stray continuation byte", withTail ({ 0x80 }) },
        { "a zero byte, with a broken sequence after it", withTail ({ 0x00, 0xfe, 0xff }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto opened = openManifest (c.body, runKey().publicKey);
        EXPECT_EQ (opened.refusal, Refusal::notManifest);
        EXPECT_EQ (opened.reason, "not a Brennmark update manifest");
        expectEmpty (opened.manifest);
    }

    // A payload that is signed but not UTF-8 text is no known schema.
    juce::MemoryBlock payload (validPayload().toRawUTF8(), validPayload().getNumBytesAsUTF8());
    // 0xf0 announces a sequence of four bytes, but the payload ends after two.
    const unsigned char broken[] = { 0xf0, 0x9f };
    payload.append (broken, sizeof (broken));
    // The message is put together by hand to keep the broken bytes out of a string. Its length of
    // 23 is the 22 characters of the scheme name plus the newline, without the terminating zero.
    juce::MemoryBlock message ("bren-update-manifest/1\n", 23);
    message.append (payload.getData(), payload.getSize());
    // The signature covers the raw payload, not its Base64 form. It is valid, so the refusal must
    // be badContent and not badSignature.
    const auto signature = signing::sign (message, runKey());
    const auto list = signing::envelopeOf ("bren-update-manifest/1",
                                           juce::Base64::toBase64 (payload.getData(), payload.getSize()),
                                           juce::Base64::toBase64 (signature.getData(), signature.getSize()));
    const auto opened = open (list);
    EXPECT_EQ (opened.refusal, Refusal::badContent);
    EXPECT_EQ (opened.reason, "unknown update list schema");
    EXPECT_EQ (core_detail::readPayload (payload).reason, "unknown update list schema");
}

TEST (OpenManifest, ListsUnderTheBuiltInKeyOnlyWhenSignedWithIt)
{
    // Only the key differs from the accepted case, so nothing but the signature can cause this
    // refusal.
    const auto opened = openManifest (signing::envelope (validPayload(), runKey()), kUpdatePublicKey);
    EXPECT_EQ (opened.refusal, Refusal::badSignature);
    EXPECT_EQ (opened.reason, "the update list's signature does not verify");
}

TEST (OpenManifest, NestingIsBoundedBeforeTheReaderRecurses)
{
    const auto valid = signing::envelope (validPayload(), runKey());
    // Dropping the opening brace of the valid list makes "extra" the first member of the same
    // object. The signature covers the payload, not the envelope around it, so the list still
    // verifies.
    const auto withExtra = [&] (const juce::String& value)
    {
        return "{\"extra\": " + value + "," + valid.substring (1);
    };

    // 63 levels inside the envelope's own level: exactly the limit.
    const auto atLimit = open (withExtra (juce::String::repeatedString ("[", 63)
                                          + juce::String::repeatedString ("]", 63)));
    EXPECT_EQ (atLimit.refusal, Refusal::none) << atLimit.reason;

    // Brackets inside strings, of either quote, are text and do not count.
    const auto inStrings = open (withExtra ("[\"" + juce::String::repeatedString ("[", 500) + "\\\"{{\", '"
                                            + juce::String::repeatedString ("{", 500) + "']"));
    // The text holds 1002 openers within its strings (500 + 2 + 500), yet the real depth is two:
    // the object and one array.
    EXPECT_EQ (inStrings.refusal, Refusal::none) << inStrings.reason;

    // A megabyte of openers would overflow the stack of a recursive reader.
    const auto flood = open (juce::String::repeatedString ("[", 1000000));
    EXPECT_EQ (flood.refusal, Refusal::notManifest);
    EXPECT_EQ (flood.reason, "not a Brennmark update manifest");
}

TEST (OpenManifest, NestingCountFollowsTheReadersStringRules)
{
    struct Case
    {
        const char* text;
        bool within;
    };
    // The limit is 2 in every row. In the escaped backslash row the string closes early, so the
    // brackets after it reach depth 3. In the last row, a count that went below zero would end at
    // -1 and let the three openers through.
    const Case cases[] = {
        { "[[]]", true },
        { "[[[]]]", false },
        { "[\"[[[\"]", true },
        { "['[[[']", true },
        { "[\"\\\"[[[\"]", true },  // an escaped quote does not end the string
        { "[\"\\\\\"[[]]]", false },  // an escaped backslash does
        { "[\"'\", [[]]]", false },  // the other quote inside a string is text
        { "]]]][[[", false },  // stray closers give no credit
    };

    for (const auto& c : cases)
        EXPECT_EQ (core_detail::nestingWithin (c.text, 2), c.within) << c.text;
}

TEST (OpenManifest, AHashIsExactly64LowerCaseHexDigits)
{
    const juce::String hex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    // The refused variants are 63 digits, 65 digits, an upper-case digit, the first letter past
    // the hex range and an empty text.
    EXPECT_TRUE (core_detail::isHex64 (hex));
    EXPECT_FALSE (core_detail::isHex64 (hex.dropLastCharacters (1)));
    EXPECT_FALSE (core_detail::isHex64 (hex + "0"));
    EXPECT_FALSE (core_detail::isHex64 (hex.replace ("a", "A")));
    EXPECT_FALSE (core_detail::isHex64 (hex.replace ("f", "g")));
    EXPECT_FALSE (core_detail::isHex64 ({}));
}

// A list signed by an Ed25519 implementation of its own must verify: a wrong
// scheme, message or argument order in ours cannot pass this.
TEST (OpenManifest, VerifiesAListSignedByAnotherImplementation)
{
    const juce::File python ("/usr/bin/python3");
    const auto script = juce::File (CORVELLE_SOURCE_DIR).getChildFile ("tests/updater/sign_with_cryptography.py");

    if (! python.existsAsFile())
        GTEST_SKIP() << "SKIPPED: /usr/bin/python3 is missing (Debian's python3 with python3-cryptography)";

    const auto payloadFile = juce::File::createTempFile (".json");
    ASSERT_TRUE (payloadFile.replaceWithText (validPayload()));

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { python.getFullPathName(), script.getFullPathName(), payloadFile.getFullPathName() }));
    // Read before waiting: a child that fills its output pipe would block, and never finish, if
    // nobody emptied it.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    // Deleted before the exit code is looked at, so a skip or failure below leaves no file behind.
    payloadFile.deleteFile();

    // The script's exit code 77 counts as a skip, with its output as the explanation; any other
    // code but 0 fails the test.
    if (child.getExitCode() == 77)
        GTEST_SKIP() << "SKIPPED: " << output;

    ASSERT_EQ (child.getExitCode(), 0u) << output;

    // The first line of the output is the public key in hex, and all that follows the first
    // newline is the list.
    const auto publicHex = output.upToFirstOccurrenceOf ("\n", false, false);
    const auto list = output.fromFirstOccurrenceOf ("\n", false, false);
    std::array<unsigned char, 32> key {};
    ASSERT_TRUE (signing::fromHex (publicHex, key.data(), key.size())) << output;

    const auto opened = openManifest (list, key);
    EXPECT_EQ (opened.refusal, Refusal::none) << opened.reason;
    EXPECT_EQ (opened.manifest.releases.size(), 2u);

    // The same list under our own key of this run must not verify.
    EXPECT_EQ (open (list).refusal, Refusal::badSignature);
}
