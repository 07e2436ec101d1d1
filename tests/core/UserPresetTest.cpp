// Saving and loading user preset files through a real processor.

#include "core/PluginProcessor.h"
#include "core/PresetFile.h"
#include "ProcessorActions.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Takes a processor's settings to a preset file on disk and back, and checks what happens when
// either direction is refused. A test sets parameters by plain value on a KOLTProcessor, calls
// save, check or load from KOLTPresetFile, then compares parameters, program number, preset name
// and undo history with values taken before the call. Files come either from a real save or from
// hand-written text built by presetWith, which is how odd and broken contents get in. The fixture
// makes the running thread the message thread first, since undo steps are recorded there and
// several tests count them.
const juce::String product = "Grovane Corvelle Effect";

// Counts just the notifications that flag a program change, so other changes reported through the
// same callback leave the number alone. A counter declared after its processor dies before it, so
// each test removes the listener before the scope ends.
struct ProgramChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programChanges;
    }

    int programChanges = 0;
};

class UserPresetTest : public ::testing::Test
{
protected:
    // The undo history only checkpoints on the message thread: make this one it.
    static void SetUpTestSuite() { juce::MessageManager::getInstance(); }

    static void setPlain (KOLTProcessor& p, const char* id, float plain) { processoractions::setPlain (p, id, plain); }
    static void learn (KOLTProcessor& p, int channel, int number, const char* id) { processoractions::learn (p, channel, number, id); }

    // Reads in the parameter's own units, so TUNE gives 62.5 and not a position between 0 and 1.
    // The pointer is not checked, so the id has to be one the processor really has.
    static float plain (KOLTProcessor& p, const char* id)
    {
        return p.parameterState.getRawParameterValue (id)->load();
    }

    // Comparing two of these maps with == is exact, with no tolerance. That suits the tests that
    // demand nothing moved at all; tests that expect a value to travel through a file compare with
    // a tolerance instead.
    static std::map<juce::String, float> plainValues (KOLTProcessor& p)
    {
        std::map<juce::String, float> values;

        for (auto* id : KOLTParams::allIDs)
            values[id] = plain (p, id);

        return values;
    }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        // The two false flags write plain UTF-8 with no byte order mark, and the null line ending
        // leaves line feeds as they are, so the file holds exactly the given text.
        auto file = home.path().getChildFile (name);
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    // Wraps PARAM elements in a root that is accepted as this product's own. The presetName is
    // fixed at "Test" while the tests expect the name of the file, such as "Odd", after a load, so
    // the two can be told apart.
    static juce::String presetWith (const juce::String& params)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Corvelle program=\"0\" product=\"Corvelle\" "
               "productName=\"Grovane Corvelle Effect\" presetFormat=\"1\" presetName=\"Test\">\n"
               + params + "</Corvelle>\n";
    }

    // Lives in the fixture so that it is set up before a test body creates its processors and is
    // torn down after they are gone.
    TempHome home;
};

// These three are written to the file with the rest, yet a load leaves them as the target has
// them. Tests therefore compare them with the target's value from before the load, and not with
// the file.
bool isKeptOnLoad (const juce::String& id)
{
    return id == "layers" || id == "layerSolo" || id == "bypass";
}
}  // namespace

TEST_F (UserPresetTest, SaveThenLoadCarriesEverySettingAndTheName)
{
    KOLTProcessor source;
    source.setCurrentProgram (5);

    // Eleven entries, matching the eleven PARAM elements counted in the saved file further down. A
    // new parameter needs an entry here, or the count and the lookup by id both fail.
    const std::map<juce::String, float> chosen {
        { "thump", 0.61f },
        { "snap", 0.12f },
        { "punch", 0.9f },
        { "tune", 62.5f },
        { "type", 0.0f },
        { "layers", 2.0f },
        { "layerSolo", 1.0f },
        { "mix", 0.4f },
        { "input", -6.5f },
        { "output", 3.25f },
        { "bypass", 1.0f },
    };

    for (const auto& [id, value] : chosen)
        setPlain (source, id.toRawUTF8(), value);

    // Mappings belong to the project, not to the preset.
    learn (source, 1, 7, "thump");
    ASSERT_EQ (source.midiLearn.getMappings().size(), 1u);

    const auto folder = KOLTPresetFile::defaultFolder();
    // The folder has to be absent at this point, so that the save below also shows that it creates
    // the folder itself.
    ASSERT_FALSE (folder.exists());

    const auto saved = KOLTPresetFile::save (source, folder.getChildFile ("Verse"));
    ASSERT_TRUE (saved.ok) << saved.message;
    EXPECT_EQ (saved.message, juce::String());
    // The name was given without an extension, and the save adds it: "Verse" becomes
    // "Verse.corvellepreset". The result reports the file really written, which the load below
    // then uses.
    EXPECT_EQ (saved.file, folder.getChildFile ("Verse.corvellepreset"));
    EXPECT_TRUE (saved.file.existsAsFile());
    EXPECT_EQ (source.userPresetName.get(), "Verse");
    EXPECT_EQ (source.presetTag(), "user:Verse");
    // The mapping is still in the live state after the save, so leaving it out of the document
    // must not be done by removing it from the processor.
    EXPECT_TRUE (source.parameterState.state.getChildWithName ("MIDI_MAPPINGS").isValid());

    const auto xml = juce::parseXML (saved.file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Corvelle");
    // Attributes are compared by index, so their order in the file is part of the check, not just
    // their presence.
    const char* attributes[] = { "program", "product", "productName", "presetFormat", "presetName" };
    ASSERT_EQ (xml->getNumAttributes(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (xml->getAttributeName (i), attributes[i]);

    EXPECT_EQ (xml->getStringAttribute ("program"), "5");
    EXPECT_EQ (xml->getStringAttribute ("product"), "Corvelle");
    EXPECT_EQ (xml->getStringAttribute ("productName"), product);
    EXPECT_EQ (xml->getStringAttribute ("presetFormat"), "1");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Verse");
    EXPECT_EQ (xml->getNumChildElements(), 11);
    EXPECT_EQ (xml->getChildByName ("MIDI_MAPPINGS"), nullptr);

    // A restored project may hold the mapping list twice; neither copy reaches a preset.
    {
        const juce::ValueTree second ("MIDI_MAPPINGS");
        // A ValueTree is a handle to a shared node, so the same variable finds this exact child
        // again for the removal. The null undo manager keeps both edits out of the undo history.
        source.parameterState.state.appendChild (second, nullptr);
        const auto document = source.userPresetXml();
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getChildByName ("MIDI_MAPPINGS"), nullptr);
        source.parameterState.state.removeChild (second, nullptr);
    }

    for (auto* param : xml->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        const auto id = param->getStringAttribute ("id");
        ASSERT_EQ (chosen.count (id), 1u) << id;
        EXPECT_NEAR (param->getDoubleAttribute ("value"), chosen.at (id), 1e-6) << id;
    }

    KOLTProcessor target;
    ProgramChangeCounter counter;
    target.addListener (&counter);
    // Taken before the load because the three kept parameters are judged against it: LAYERS is 2
    // in the file, but the target must still show whatever it had here.
    const auto before = plainValues (target);

    const auto loaded = KOLTPresetFile::load (target, saved.file);
    ASSERT_TRUE (loaded.ok) << loaded.message;
    EXPECT_EQ (loaded.file, saved.file);

    for (const auto& [id, value] : chosen)
        EXPECT_NEAR (plain (target, id.toRawUTF8()), isKeptOnLoad (id) ? before.at (id) : value, 1e-5) << id;

    // The number comes from the program attribute in the file, as the target itself was never
    // switched to program 5.
    EXPECT_EQ (target.getCurrentProgram(), 5);
    EXPECT_EQ (target.userPresetName.get(), "Verse");
    // The host hears of the program change.
    EXPECT_EQ (counter.programChanges, 1);
    target.removeListener (&counter);
}

// A dot in a typed name must not be taken for the start of an extension. Replacing the extension
// of "Take 1.2" would give "Take 1.corvellepreset" and overwrite the first preset, so the two
// files hold different THUMP values, 0.2 and 0.8, and both are read back.
TEST_F (UserPresetTest, DotsInANameNeverReplaceAnotherPreset)
{
    KOLTProcessor p;
    const auto folder = home.path();

    setPlain (p, "thump", 0.2f);
    ASSERT_TRUE (KOLTPresetFile::save (p, folder.getChildFile ("Take 1")).ok);
    setPlain (p, "thump", 0.8f);
    const auto second = KOLTPresetFile::save (p, folder.getChildFile ("Take 1.2"));
    ASSERT_TRUE (second.ok);
    EXPECT_EQ (second.file.getFileName(), "Take 1.2.corvellepreset");
    EXPECT_EQ (p.userPresetName.get(), "Take 1.2");
    EXPECT_EQ (juce::parseXML (second.file)->getStringAttribute ("presetName"), "Take 1.2");

    ASSERT_TRUE (KOLTPresetFile::load (p, folder.getChildFile ("Take 1.corvellepreset")).ok);
    EXPECT_FLOAT_EQ (plain (p, "thump"), 0.2f);
    EXPECT_EQ (p.userPresetName.get(), "Take 1");

    ASSERT_TRUE (KOLTPresetFile::load (p, second.file).ok);
    EXPECT_FLOAT_EQ (plain (p, "thump"), 0.8f);
    EXPECT_EQ (p.userPresetName.get(), "Take 1.2");

    // Saving the same name again replaces that file only.
    setPlain (p, "thump", 0.5f);
    // This time the name already carries the extension, which must not be added twice. The value
    // 0.5 then turns up in the second file, while "Take 1" still gives 0.2.
    ASSERT_TRUE (KOLTPresetFile::save (p, folder.getChildFile ("Take 1.2.corvellepreset")).ok);
    ASSERT_TRUE (KOLTPresetFile::load (p, folder.getChildFile ("Take 1.corvellepreset")).ok);
    EXPECT_FLOAT_EQ (plain (p, "thump"), 0.2f);
    ASSERT_TRUE (KOLTPresetFile::load (p, second.file).ok);
    EXPECT_FLOAT_EQ (plain (p, "thump"), 0.5f);
}

TEST_F (UserPresetTest, UnnamedAndUnusableEntriesGoToTheirDefaults)
{
    KOLTProcessor p;
    // Starting values differ from the defaults expected below, for example THUMP 0.9 against 0.35,
    // so a parameter that was skipped by the load cannot pass as one that was reset.
    const std::map<juce::String, float> start {
        { "thump", 0.9f },
        { "snap", 0.9f },
        { "punch", 0.1f },
        { "tune", 70.0f },
        { "type", 2.0f },
        { "mix", 0.2f },
        { "input", 5.0f },
        { "output", 5.0f },
        { "layers", 2.0f },
        { "bypass", 1.0f },
        { "layerSolo", 1.0f },
    };

    for (const auto& [id, value] : start)
        setPlain (p, id.toRawUTF8(), value);

    // Words and non-finite numbers count as absent; a huge finite number is
    // clamped into the range.
    const auto file = write ("Odd.corvellepreset", presetWith ("<PARAM id=\"thump\" value=\"nan\"/>"
                                                               "<PARAM id=\"snap\" value=\"inf\"/>"
                                                               "<PARAM id=\"tune\" value=\"1e999\"/>"
                                                               "<PARAM id=\"type\" value=\"NaN\"/>"
                                                               "<PARAM id=\"mix\" value=\"abc\"/>"
                                                               "<PARAM id=\"punch\" value=\"0.6\"/>"
                                                               "<PARAM id=\"input\" value=\"1e300\"/>"
                                                               "<PARAM id=\"bypass\" value=\"0\"/>"
                                                               "<PARAM id=\"layers\" value=\"0\"/>"));
    const auto result = KOLTPresetFile::load (p, file);
    ASSERT_TRUE (result.ok) << result.message;

    // THUMP is "nan" in the file and falls to 0.35. TUNE's 1e999 overflows a double, so it counts
    // as non-finite and gives 50, while INPUT's 1e300 is finite and stops at the upper limit of
    // 24. OUTPUT is not in the file and returns to 0. LAYERS and BYPASS are in the file as 0 but
    // keep 2 and 1, as does LAYER SOLO.
    const std::map<juce::String, float> expected {
        { "thump", 0.35f },
        { "snap", 0.30f },
        { "punch", 0.6f },
        { "tune", 50.0f },
        { "type", 1.0f },
        { "mix", 1.0f },
        { "input", 24.0f },
        { "output", 0.0f },
        { "layers", 2.0f },
        { "bypass", 1.0f },
        { "layerSolo", 1.0f },
    };

    for (const auto& [id, value] : expected)
    {
        const auto* param = p.parameterState.getParameter (id);
        // The normalised value is tested separately because NaN compares false with both ends of a
        // range and can slip through a simple clamp.
        EXPECT_TRUE (std::isfinite (param->getValue())) << id;
        EXPECT_NEAR (plain (p, id.toRawUTF8()), value, 1e-5) << id;
    }

    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.userPresetName.get(), "Odd");
}

TEST_F (UserPresetTest, OneUndoBringsBackWhatWasThereBeforeTheLoad)
{
    KOLTProcessor p;
    p.setCurrentProgram (3);
    const auto beforeLoad = p.undoHistory.capture();
    // The load changes several parameters, the program and the name, but must add a single step to
    // this count. Otherwise one undo would leave the processor halfway between two presets.
    const auto steps = p.undoHistory.stacks.undo.size();

    const auto file = write ("Song.corvellepreset", presetWith ("<PARAM id=\"thump\" value=\"0.95\"/>"
                                                                "<PARAM id=\"tune\" value=\"77\"/>"));
    ASSERT_TRUE (KOLTPresetFile::load (p, file).ok);
    EXPECT_EQ (p.presetTag(), "user:Song");
    EXPECT_EQ (p.undoHistory.stacks.undo.size(), steps + 1);
    const auto afterLoad = p.undoHistory.capture();
    // Makes sure the load had a visible effect; without it the undo comparison below would hold
    // even if nothing had happened.
    ASSERT_NE (afterLoad, beforeLoad);

    p.undoHistory.undo();
    EXPECT_EQ (p.undoHistory.capture(), beforeLoad);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    // The preset name travels with the undo step: empty while factory program 3 is back, and
    // "Song" again after the redo.
    EXPECT_EQ (p.userPresetName.get(), juce::String());

    p.undoHistory.redo();
    EXPECT_EQ (p.undoHistory.capture(), afterLoad);
    EXPECT_EQ (p.userPresetName.get(), "Song");
}

TEST_F (UserPresetTest, RefusedFilesSayWhyAndChangeNothing)
{
    const auto full = presetWith ("  <PARAM id=\"thump\" value=\"0.6\"/>\n"
                                  "  <PARAM id=\"tune\" value=\"55.0\"/>\n"
                                  "  <PARAM id=\"type\" value=\"2.0\"/>\n");
    // Swaps the identifying attributes of the root and keeps the rest. The search text must match
    // presetWith letter for letter: if it is not found, replace returns the valid preset unchanged
    // and the case would no longer be refused.
    const auto otherRoot = [&] (const juce::String& attributes)
    {
        return full.replace ("program=\"0\" product=\"Corvelle\" productName=\"Grovane Corvelle Effect\"",
                             attributes);
    };

    // The padding is an XML comment of 1048576 characters, so the document stays well formed and
    // its settings stay valid. Size is what is left to refuse it.
    const auto tooLarge = full.replace ("</Corvelle>", "<!--" + juce::String::repeatedString ("x", 1048576) + "-->" + "</Corvelle>");
    const juce::String damaged = " is damaged or incomplete, so it was not loaded.";
    const juce::String noSettings = " has no " + product + " settings in it, so it was not loaded.";

    // Each case pairs a file with the reason expected after its quoted name. "Cut" keeps nine
    // characters of the second PARAM and ends in "<PARAM id", while "CutAfterParam" loses just the
    // closing tag. For a foreign product the message uses productName, falls back to product when
    // that attribute is absent, but does not fall back when it is present and empty.
    const struct
    {
        const char* name;
        juce::String text;  // no file is made for "Missing"; "Empty" is made empty
        juce::String message;
    } cases[] = {
        { "Song.xml", full, " is not a " + product + " preset. " + product + " presets end in .corvellepreset." },
        { "Song.corvellepreset.bak", full, " is not a " + product + " preset. " + product + " presets end in .corvellepreset." },
        { "Missing.corvellepreset", {}, " could not be found." },
        { "Empty.corvellepreset", {}, " is empty, so it was not loaded." },
        { "Huge.corvellepreset", tooLarge, " is too large to be a preset, so it was not loaded." },
        { "NotXml.corvellepreset", "just some words", damaged },
        // Cut off inside the PARAM list: the reader accepts what is left, the
        // missing end tag gives it away.
        { "Cut.corvellepreset", full.substring (0, full.indexOf ("<PARAM id=\"tune\"") + 9), damaged },
        { "CutAfterParam.corvellepreset", full.substring (0, full.indexOf ("</Corvelle>")), damaged },
        { "Other.corvellepreset", otherRoot ("product=\"Other\" productName=\"Other Plug\""), " is a preset for Other Plug, so it was not loaded." },
        { "OtherNoName.corvellepreset", otherRoot ("product=\"Other\""), " is a preset for Other, so it was not loaded." },
        { "OtherEmptyName.corvellepreset", otherRoot ("product=\"Other\" productName=\"\""), " is not a " + product + " preset, so it was not loaded." },
        { "OtherRoot.corvellepreset", "<Strip><PARAM id=\"thump\" value=\"0.6\"/></Strip>", " is not a " + product + " preset, so it was not loaded." },
        { "LowerCaseRoot.corvellepreset", "<corvelle><PARAM id=\"thump\" value=\"0.6\"/></corvelle>", " is not a " + product + " preset, so it was not loaded." },
        { "OtherRootNamed.corvellepreset",
          "<Strip productName=\"Strip Pro\"><PARAM id=\"thump\" value=\"0.6\"/></Strip>",
          " is a preset for Strip Pro, so it was not loaded." },
        { "Words.corvellepreset", presetWith ("<PARAM id=\"thump\" value=\"loud\"/><PARAM id=\"mix\" value=\"full\"/>"), noSettings },
        { "NonFinite.corvellepreset",
          presetWith ("<PARAM id=\"thump\" value=\"nan\"/><PARAM id=\"snap\" value=\"inf\"/>"
                      "<PARAM id=\"mix\" value=\"1e999\"/><PARAM id=\"tune\" value=\"-\"/>"),
          noSettings },
        { "LowerCaseParams.corvellepreset", presetWith ("<param id=\"thump\" value=\"0.6\"/>"), noSettings },
        { "NoId.corvellepreset", presetWith ("<PARAM value=\"0.5\"/><PARAM id=\"\" value=\"0.5\"/>"), noSettings },
        { "NoParams.corvellepreset", "<Corvelle product=\"Corvelle\"/>", noSettings },
    };

    KOLTProcessor p;
    p.setCurrentProgram (4);
    setPlain (p, "thump", 0.77f);
    ASSERT_TRUE (KOLTPresetFile::save (p, home.path().getChildFile ("Before")).ok);
    setPlain (p, "snap", 0.66f);
    // SNAP was changed after the save, so the current state matches neither the saved preset nor
    // program 4. The checkpoint records that change now, before the number of undo steps is noted.
    p.undoHistory.checkpoint();

    ProgramChangeCounter counter;
    p.addListener (&counter);

    const auto values = plainValues (p);
    const auto snapshot = p.undoHistory.capture();
    const auto steps = p.undoHistory.stacks.undo.size();

    // All cases run on the same processor, so a small side effect of one refusal would also show
    // in the cases after it.
    for (const auto& c : cases)
    {
        auto file = home.path().getChildFile (c.name);

        if (c.text.isNotEmpty())
            file.replaceWithText (c.text, false, false, nullptr);
        else if (juce::String (c.name) == "Empty.corvellepreset")
            file.create();

        const auto expected = "\"" + juce::String (c.name) + "\"" + c.message;

        std::unique_ptr<juce::XmlElement> xml;
        // The check must leave the XML pointer null when it refuses, so a caller cannot go on with
        // a half-accepted document. The load after it has to give the same message for the same
        // file.
        const auto checked = KOLTPresetFile::check (file, &xml);
        EXPECT_FALSE (checked.ok) << c.name;
        EXPECT_EQ (checked.message, expected);
        EXPECT_EQ (checked.file, file);
        EXPECT_EQ (xml, nullptr) << c.name;

        const auto loaded = KOLTPresetFile::load (p, file);
        EXPECT_FALSE (loaded.ok) << c.name;
        EXPECT_EQ (loaded.message, expected);

        EXPECT_EQ (plainValues (p), values) << c.name;
        EXPECT_EQ (p.undoHistory.capture(), snapshot) << c.name;
        EXPECT_EQ (p.undoHistory.stacks.undo.size(), steps) << c.name;
        EXPECT_EQ (p.getCurrentProgram(), 4) << c.name;
        EXPECT_EQ (p.userPresetName.get(), "Before") << c.name;
    }

    // The processor itself refuses a document whose root tag differs only in case.
    juce::XmlElement respelled ("CORVELLE");
    // The entry itself is valid and 0.1 differs from the current 0.77, so an accepted document
    // would show up in the values.
    auto* entry = respelled.createNewChildElement ("PARAM");
    entry->setAttribute ("id", "thump");
    entry->setAttribute ("value", 0.1);
    EXPECT_FALSE (p.loadUserPresetState (respelled, "Respelled"));
    EXPECT_EQ (plainValues (p), values);
    EXPECT_EQ (p.undoHistory.stacks.undo.size(), steps);
    EXPECT_EQ (p.userPresetName.get(), "Before");

    EXPECT_EQ (counter.programChanges, 0);
    p.removeListener (&counter);
}

TEST_F (UserPresetTest, FailedSavesSayWhyAndKeepTheName)
{
    KOLTProcessor p;
    // Assigned directly, with no file behind it, to give the three failing saves a name they could
    // wrongly replace.
    p.userPresetName = "Kept";

    const auto noFile = KOLTPresetFile::save (p, juce::File());
    EXPECT_FALSE (noFile.ok);
    EXPECT_EQ (noFile.message, "No file was chosen.");

    // A file stands where the folder would have to be.
    const auto blocker = write ("Blocker", "not a folder");
    // "Sub" would have to be created inside a regular file, which the file system refuses. The
    // message names that folder and not the preset file.
    const auto unreachable = KOLTPresetFile::save (p, blocker.getChildFile ("Sub/Verse"));
    EXPECT_FALSE (unreachable.ok);
    EXPECT_EQ (unreachable.message,
               "The folder " + blocker.getChildFile ("Sub").getFullPathName() + " could not be created.");

    // A folder with something in it stands where the file would have to be.
    const auto busy = home.path().getChildFile ("Busy.corvellepreset");
    // Creating "inside" also creates its parent, so "Busy.corvellepreset" becomes a folder with
    // content, which cannot simply be replaced by a file.
    ASSERT_TRUE (busy.getChildFile ("inside").create().wasOk());
    const auto unwritable = KOLTPresetFile::save (p, busy);
    EXPECT_FALSE (unwritable.ok);
    EXPECT_EQ (unwritable.message, "The preset could not be written to " + busy.getFullPathName() + ". Check that the folder is not read-only.");

    EXPECT_EQ (p.userPresetName.get(), "Kept");
}
