/*
 * Pins down how KOLTPresetFile picks the preset folder, builds file names, reads setting values
 * and decides whether a preset file may be loaded. The name and number tests compare tables of
 * inputs with expected results. The file tests build a document with presetText, store it through
 * the fixture's write and hand the file to check, comparing its verdict and, for refusals, the
 * exact message. The tests share the fixture's TempHome, which supplies the folder for written
 * files and the expected default paths.
 */
#include "core/PresetFile.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace
{
const juce::String product = "Grovane Corvelle Effect";

// A document as the plug-in writes it, with the given PARAM lines inside.
juce::String presetText (const juce::String& params,
                         const juce::String& rootAttributes = "program=\"2\" product=\"Corvelle\" "
                                                              "productName=\"Grovane Corvelle Effect\" "
                                                              "presetFormat=\"1\" presetName=\"Test\"")
{
    // Both arguments go in unescaped, so a test can place any markup inside the root. Passing
    // rootAttributes replaces the whole default set rather than adding to it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Corvelle " + rootAttributes + ">\n" + params
           + "</Corvelle>\n";
}

// Three finite settings. The child count expected from a loaded document depends on there being
// exactly three.
const juce::String someParams = "  <PARAM id=\"thump\" value=\"0.6\"/>\n"
                                "  <PARAM id=\"tune\" value=\"55.0\"/>\n"
                                "  <PARAM id=\"type\" value=\"2.0\"/>\n";

class PresetFileTest : public ::testing::Test
{
protected:
    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = home.path().getChildFile (name);
        // Written as UTF-8 without a byte order mark, and the null line feed keeps line endings as
        // they are. The file size therefore equals the text's UTF-8 byte count, which the size
        // limit test needs.
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    TempHome home;
};
}  // namespace

TEST_F (PresetFileTest, DefaultFolderFollowsTheDocumentsFolderOfTheDesktop)
{
    EXPECT_EQ (KOLTPresetFile::defaultFolder(), home.path().getChildFile ("Documents/Brennmark/Corvelle/Presets"));

    const auto documents = home.useDocumentsFolder ("Dokumente");
    const auto folder = documents.getChildFile ("Brennmark/Corvelle/Presets");
    EXPECT_EQ (KOLTPresetFile::defaultFolder(), folder);

    // Must come before ensureDefaultFolder: it shows that asking for the default folder only works
    // out the path and creates nothing on disk.
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (KOLTPresetFile::ensureDefaultFolder(), folder);
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (PresetFileTest, ExtensionIsAppendedToTheWholeName)
{
    const auto folder = home.path().getChildFile ("Presets");
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = {
        { "Verse", "Verse.corvellepreset" },
        // A dot in the name is part of the name: these must not overwrite
        // "Take 1" or "Verse".
        { "Take 1.2", "Take 1.2.corvellepreset" },
        { "Verse.xml", "Verse.xml.corvellepreset" },
        { "Loop.final mix", "Loop.final mix.corvellepreset" },
        { "Song.corvellepreset", "Song.corvellepreset" },
        { "Song.CORVELLEPRESET", "Song.CORVELLEPRESET" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KOLTPresetFile::withExtension (folder.getChildFile (c.chosen)), folder.getChildFile (c.written))
            << c.chosen;

    // An empty File means no path was chosen; it must stay empty instead of turning into a file
    // named only by the extension.
    EXPECT_EQ (KOLTPresetFile::withExtension (juce::File()), juce::File());
}

TEST_F (PresetFileTest, SuggestedFileNames)
{
    const struct
    {
        // The text after the last slash is trimmed and stripped of characters such as ":" and "?".
        // If nothing remains, as with "Kit /  ", the fallback name is used.
        const char* presetName;
        const char* suggested;
    } cases[] = {
        { "Kit / Loop Polish", "Loop Polish" },
        { "Hit Harder", "Hit Harder" },
        { "A / B / C", "C" },
        { "  Verse  ", "Verse" },
        { "Snare: Crack?", "Snare Crack" },
        { "", "My preset" },
        { "Kit /  ", "My preset" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KOLTPresetFile::suggestedFileName (c.presetName), juce::String (c.suggested)) << c.presetName;
}

TEST_F (PresetFileTest, OnlyFiniteNumbersAreSettingValues)
{
    const struct
    {
        const char* text;
        double value;
    } numbers[] = { { "0.5", 0.5 }, { " -12 ", -12.0 }, { "+3", 3.0 }, { "1e-3", 0.001 }, { "55.", 55.0 },
                    // Exponents too long for an int: zero, never a wrapped-around value.
                    { "1e-4294967306", 0.0 },
                    { "1e-321111111111111111110", 0.0 },
                    { "1e-00000000000000000003", 0.001 } };

    for (const auto& n : numbers)
    {
        const auto value = KOLTPresetFile::settingValue (n.text);
        // Has to be an ASSERT: it leaves the test before the next line would dereference an empty
        // optional.
        ASSERT_TRUE (value.has_value()) << n.text;
        EXPECT_DOUBLE_EQ (*value, n.value) << n.text;
    }

    // Too small a number becomes zero, but one too large for a double is refused. The long
    // exponents catch 32-bit wrap-around: 4294967306 is 2^32 + 10 and would pass as 1e10, while
    // 21474836480 is 5 * 2^32 and would turn the value into -1.
    for (const char* text : { "nan", "NaN", "inf", "-inf", "1e999", "-1e999", "1e4294967306", "-1e+21474836480", "abc", "", "  ", "-", "e", ".", "1.2.3", "1e", "1-2", "0x10", "0.5 dB" })
        EXPECT_FALSE (KOLTPresetFile::settingValue (text).has_value()) << "'" << text << "'";
}

TEST_F (PresetFileTest, ValidFilesPassTheCheckAndHandOverTheirDocument)
{
    for (const auto& name : { "Song.corvellepreset", "Song.CORVELLEPRESET" })
    {
        const auto file = write (name, presetText (someParams));
        std::unique_ptr<juce::XmlElement> xml;
        const auto result = KOLTPresetFile::check (file, &xml);

        EXPECT_TRUE (result.ok) << name;
        EXPECT_EQ (result.message, juce::String()) << name;
        EXPECT_EQ (result.file, file);
        ASSERT_NE (xml, nullptr);
        // Counts the PARAM elements alone; the line breaks between them add no text elements.
        EXPECT_EQ (xml->getNumChildElements(), 3);
        EXPECT_TRUE (KOLTPresetFile::check (file, nullptr).ok);
    }

    // A product attribute left empty, or none at all, is accepted; one usable
    // value among unusable ones is enough.
    const auto plain = write ("Plain.corvellepreset",
                              presetText ("<PARAM id=\"thump\" value=\"abc\"/><PARAM id=\"snap\" value=\"0.2\"/>",
                                          "product=\"\"")
                                  + "\n\n  \t");
    // Also shows that blank space after the root's end tag is no damage, and that program,
    // presetFormat and presetName may be missing.
    EXPECT_TRUE (KOLTPresetFile::check (plain, nullptr).ok);
}

TEST_F (PresetFileTest, SizeLimitIsOneMebibyte)
{
    const auto framed = presetText (someParams + "<!---->\n");

    const auto padded = [&] (juce::int64 size)
    {
        // Each "x" is one byte and the frame already holds the empty comment, so the result has
        // exactly the requested size. With a frame of 300 bytes, 1048576 needs 1048276 of them.
        const auto padding = juce::String::repeatedString ("x", (int) (size - framed.getNumBytesAsUTF8()));
        return framed.replace ("<!---->", "<!--" + padding + "-->");
    };

    const auto atLimit = write ("AtLimit.corvellepreset", padded (1048576));
    ASSERT_EQ (atLimit.getSize(), 1048576);
    EXPECT_TRUE (KOLTPresetFile::check (atLimit, nullptr).ok);

    // Differs from the accepted file by a single padding byte, so only the size can be the reason
    // for refusal.
    const auto over = write ("Over.corvellepreset", padded (1048577));
    ASSERT_EQ (over.getSize(), 1048577);
    const auto result = KOLTPresetFile::check (over, nullptr);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "\"Over.corvellepreset\" is too large to be a preset, so it was not loaded.");
}

TEST_F (PresetFileTest, TextTheXmlReaderCannotTakeIsRefusedBeforeParsing)
{
    // A usable setting goes into each refused text, so that a lack of settings can't be what
    // causes the refusal.
    const juce::String settings = "<PARAM id=\"thump\" value=\"0.5\"/>";
    // Each level costs seven bytes, "<a>" plus "</a>", so this depth takes 840000 bytes and stays
    // under the size limit. A depth of 150000 would exceed it and test the wrong rule.
    const int depth = 120000;
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        // Well-formed and under the size limit, but nested far deeper than the
        // reader's recursion can take on a normal thread stack.
        { "Deep", "<Corvelle>" + settings + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth) + "</Corvelle>" },
        // A processing instruction inside an element, followed by text: the
        // reader loops on it forever.
        { "Instruction", presetText (settings + "<?x?>text") },
        { "EmptyInstruction", presetText (settings + "<?\?>\n  x") },
        // The same behind a tag the reader reads differently from a well-formed
        // one, as the fuzzer found it.
        { "Malformed", "<Corvelle program=\"0\"><PARAM id=\"mix\"xml version=\"1.0\"?>" + settings + "<e p=\"\"><?\?>e</Corvelle>" },
        // Entities from an inline document type are expanded recursively: this
        // one refers to itself.
        { "DocumentType", "<?xml version=\"1.0\"?>\n<!DOCTYPE Corvelle [<!ENTITY a \"x&a;\">]>\n"
                          "<Corvelle product=\"Corvelle\">"
                              + settings + "&a;</Corvelle>" },
        { "Unterminated declaration", "<?xml version=\"1.0\"<Corvelle>" + settings + "</Corvelle>" },
    };

    for (const auto& c : cases)
    {
        ASSERT_LT (c.text.getNumBytesAsUTF8(), (size_t) KOLTPresetFile::maxFileBytes) << c.name;
        // If check passed one of these on to the parser, the test could hang or overflow the stack
        // instead of reporting a failure.
        const auto result = KOLTPresetFile::check (write (juce::String (c.name) + ".corvellepreset", c.text), nullptr);
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.message, "\"" + juce::String (c.name) + ".corvellepreset\" is damaged or incomplete, so it was "
                                                                  "not loaded.");
    }

    // What may stand in a real preset is no reason to refuse it: moderate
    // nesting, comments, CDATA, a ">" in a quoted value, names beyond ASCII,
    // no declaration.
    const char* acceptable[] = {
        "<extra><a><b><c x=\">\" y='/>'/></b></a></extra>",
        "<!-- a note --><![CDATA[ some text ]]>",
        "<extra name=\"Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\xa5\x81\"/>",
    };

    for (const auto* extra : acceptable)
        EXPECT_TRUE (KOLTPresetFile::check (write ("Fine.corvellepreset", presetText (someParams + extra)), nullptr).ok)
            << extra;

    // The root has no attributes here, so a missing product is accepted as well as an empty one.
    EXPECT_TRUE (KOLTPresetFile::check (write ("Bare.corvellepreset", "<Corvelle>" + settings + "</Corvelle>"), nullptr).ok);
}
