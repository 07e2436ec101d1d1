/*
 * Saves a processor's state as a host would, edits or damages the bytes, restores them and checks
 * what changed. A state goes from a live processor through save to bytes, through xmlOf to an XML
 * tree that a test may alter, and through wrap back to bytes for restore. The checks then read
 * parameters, program, compare slots, MIDI mappings and undo lists directly, or compare two
 * fingerprints when nothing may differ. The tests also cover what the host is told and a host that
 * applies its remembered program after a restore.
 */
#include "tests/core/ProcessorFixture.h"

#include "core/Parameters.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace
{

using Slot = KOLTProcessor::Slot;

class HostStateTest : public ProcessorFixture
{
public:
    // Learns controller `number` on channel 1 for `id`, as the editor drives it.
    static void learn (KOLTProcessor& p, int number, const juce::String& id)
    {
        // The order matters: a controller is caught only while learning is on, the timer callback
        // then takes over what processMidi read, and completeLearn acts only in the captured
        // state. Calling timerCallback by hand makes that step happen without a running message
        // loop.
        p.midiLearn.startLearn();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, 64), 0);
        p.midiLearn.processMidi (midi);
        p.midiLearn.timerCallback();
        p.midiLearn.completeLearn (id);
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // test carries on.
        ASSERT_EQ (p.midiLearn.state, MidiLearnManager::Done);
    }

    // Everything a restore may touch, for "nothing changed" checks.
    static juce::String fingerprint (KOLTProcessor& p)
    {
        // Values are normalised and written with seven decimals, so two states match when their
        // texts match, and differences below that precision do not count.
        juce::StringArray parts;
        for (auto* parameter : p.getParameters())
            parts.add (juce::String (parameter->getValue(), 7));
        parts.add ("program " + juce::String (p.getCurrentProgram()));
        parts.add ("name " + p.userPresetName.get());
        for (const auto& m : p.midiLearn.getMappings())
            parts.add ("map " + juce::String (m.cc) + "/" + juce::String (m.channel) + ":" + m.paramID);
        parts.add (p.activeSlot == Slot::B ? "B" : "A");
        for (auto v : p.getOtherSlot().values)
            parts.add (juce::String (v, 7));
        parts.add ("other " + p.getOtherSlot().tag);
        // The undo counts come last so that a caller can check and swap this ending by itself.
        parts.add ("undo " + juce::String ((int) p.undoHistory.stacks.undo.size()) + " redo "
                   + juce::String ((int) p.undoHistory.stacks.redo.size()) + " other undo "
                   + juce::String ((int) p.getOtherStacks().undo.size()));
        return parts.joinIntoString (" | ");
    }
};

TEST_F (HostStateTest, AFreshInstanceStoresDefaultsAndSlotA)
{
    const auto xml = xmlOf (save (processor));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "Corvelle");
    ASSERT_GE (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getAttributeName (0), "program");
    EXPECT_EQ (xml->getAttributeValue (0), "0");

    // One PARAM per parameter, in the order the framework's parameter state keeps.
    ASSERT_EQ (xml->getNumChildElements(), KOLTParams::numParameters + 1);
    // The list drops repeated IDs, so reaching numParameters entries proves that no parameter is
    // stored twice and none is left out.
    juce::StringArray seen;
    for (int i = 0; i < KOLTParams::numParameters; ++i)
    {
        const auto* e = xml->getChildElement (i);
        const auto id = e->getStringAttribute ("id");
        SCOPED_TRACE (id);
        EXPECT_EQ (e->getTagName(), "PARAM");
        ASSERT_NE (processor.parameterState.getParameter (id), nullptr);
        auto& p = param (id);
        // The state holds values in the parameter's own units, so the normalised default is
        // converted before comparing.
        EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("value"), p.convertFrom0to1 (p.getDefaultValue()));
        seen.addIfNotAlreadyThere (id);
    }
    EXPECT_EQ (seen.size(), KOLTParams::numParameters);

    EXPECT_EQ (xml->getChildByName ("MIDI_MAPPINGS"), nullptr);
    const auto* compare = xml->getChildElement (KOLTParams::numParameters);
    EXPECT_EQ (compare->getTagName(), "COMPARE");
    EXPECT_EQ (compare->getStringAttribute ("active"), "A");
    EXPECT_EQ (compare->getNumChildElements(), 0);
}

TEST_F (HostStateTest, SaveAndRestoreKeepSlotValuesMappingAndOtherSlot)
{
    processor.setCurrentProgram (4);
    drag ("thump", 0.8f);
    const auto aSettings = processor.undoHistory.capture();
    processor.selectCompareSlot (Slot::B);
    drag ("snap", 0.05f);
    drag ("tune", 72.0f);
    processor.userPresetName = "Verse";
    learn (processor, 7, "mix");

    const auto first = save (processor);

    KOLTProcessor restored;
    // A different name in the receiving processor shows that the preset name is not part of the
    // state: "Verse" would turn up below if it were.
    restored.userPresetName = "Kept";
    restore (restored, first);

    EXPECT_EQ (restored.activeSlot, Slot::B);
    for (auto* parameter : processor.getParameters())
        EXPECT_NEAR (restored.getParameters()[parameter->getParameterIndex()]->getValue(), parameter->getValue(), 1e-6);
    EXPECT_EQ (restored.getCurrentProgram(), 4);
    EXPECT_EQ (restored.userPresetName.get(), "Kept");

    ASSERT_EQ (restored.midiLearn.getMappings().size(), 1u);
    EXPECT_EQ (restored.midiLearn.getMappings()[0].cc, 7);
    EXPECT_EQ (restored.midiLearn.getMappings()[0].channel, 1);
    EXPECT_EQ (restored.midiLearn.getMappings()[0].paramID, "mix");

    const auto other = restored.getOtherSlot();
    EXPECT_EQ (other.tag, "program:4");
    ASSERT_EQ (other.values.size(), aSettings.values.size());
    for (size_t i = 0; i < other.values.size(); ++i)
        EXPECT_FLOAT_EQ (other.values[i], aSettings.values[i]);

    EXPECT_TRUE (restored.undoHistory.stacks.undo.empty());
    EXPECT_TRUE (restored.undoHistory.stacks.redo.empty());
    EXPECT_TRUE (restored.undoHistory.stacks.baseline.isEmpty());
    EXPECT_TRUE (restored.getOtherStacks().undo.empty());

    const auto second = save (restored);
    EXPECT_EQ (second, first);

    // Switching back plays A's settings with A's program.
    restored.selectCompareSlot (Slot::A);
    EXPECT_NEAR (restored.parameterState.getRawParameterValue ("thump")->load(), 0.8f, 1e-6);
    EXPECT_EQ (restored.getCurrentProgram(), 4);
}

TEST_F (HostStateTest, ForeignBrokenAndTruncatedStatesChangeNothing)
{
    // Both slots, the mapping list and the preset name get something to lose. One drag on each
    // side also leaves one undo step on each, which the end of the test relies on.
    drag ("thump", 0.9f);
    processor.selectCompareSlot (Slot::B);
    drag ("punch", 0.1f);
    learn (processor, 3, "thump");
    processor.userPresetName = "Verse";
    const auto before = fingerprint (processor);

    const auto valid = save (processor);

    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;

    juce::XmlElement foreign ("SomeOtherPlugin");
    foreign.setAttribute ("program", 3);
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", "thump");
    cases.emplace_back ("another plug-in's state", wrap (foreign));

    // The root tag is compared exactly, not ignoring case.
    for (const char* tag : { "corvelle", "CORVELLE" })
    {
        auto respelled = xmlOf (valid);
        ASSERT_NE (respelled, nullptr);
        respelled->setTagName (tag);
        // The program is changed as well, because a respelled state with the original settings
        // would look like no change even if it were accepted.
        respelled->setAttribute ("program", 3);
        cases.emplace_back (juce::String ("root tag ") + tag, wrap (*respelled));
    }

    const char garbage[] = "this is not a plug-in state at all, just bytes";
    cases.emplace_back ("garbage", juce::MemoryBlock (garbage, sizeof garbage));
    cases.emplace_back ("empty", juce::MemoryBlock());

    // The same length, but the root element is never closed.
    juce::MemoryBlock brokenXml (valid);
    {
        // The search runs over raw bytes because the text sits behind a binary header. Overwriting
        // just the opening bracket of the closing tag keeps the stored text length correct, so the
        // XML itself is what fails.
        auto* bytes = static_cast<char*> (brokenXml.getData());
        const juce::String closing ("</Corvelle>");
        const auto* end = std::search (bytes, bytes + brokenXml.getSize(), closing.toRawUTF8(), closing.toRawUTF8() + closing.length());
        ASSERT_NE (end, bytes + brokenXml.getSize());
        const_cast<char*> (end)[0] = ' ';
    }
    cases.emplace_back ("broken XML", brokenXml);

    // Text the XML reader cannot be trusted with, in a well-formed wrapper: deep
    // nesting, an inline document type with recursive entities.
    auto wrapText = [] (const juce::String& text)
    {
        // Builds the layout by hand: magic number, text length in bytes, text, terminating zero.
        // The inner scope destroys the stream before the block is returned, which trims the block
        // from its grown capacity to the bytes written.
        juce::MemoryBlock block;
        {
            juce::MemoryOutputStream out (block, false);
            out.writeInt (0x21324356);  // the framework's magic number
            out.writeInt ((int) text.getNumBytesAsUTF8());
            out << text;
            out.writeByte (0);
        }
        return block;
    };

    juce::String deep ("<?xml version=\"1.0\"?><Corvelle program=\"3\">");
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";
    cases.emplace_back ("deeply nested", wrapText (deep));
    cases.emplace_back ("entity document type",
                        wrapText ("<?xml version=\"1.0\"?><!DOCTYPE Corvelle [<!ENTITY a \"&a;&a;\">]>"
                                  "<Corvelle program=\"3\"><PARAM id=\"thump\" value=\"&a;\"/></Corvelle>"));

    // Every cut that loses part of the text (the last byte is the terminating zero).
    for (size_t length = 0; length + 1 < valid.getSize(); ++length)
        cases.emplace_back ("cut to " + juce::String ((int) length) + " bytes", juce::MemoryBlock (valid.getData(), length));

    // All cases hit the same processor in turn, so the check is an ASSERT: once one state got
    // through, later comparisons would fail for the wrong reason. Among the cuts, a 10-byte block
    // would give lengths 0 to 8, leaving out the cut that loses just the zero.
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        restore (processor, bytes);
        ASSERT_EQ (fingerprint (processor), before);
    }

    // The valid bytes restore the same settings and only empty the undo lists.
    ASSERT_TRUE (before.endsWith ("undo 1 redo 0 other undo 1"));
    restore (processor, valid);
    // replace leaves the text as it is when the pattern is missing, which is why the ending was
    // asserted first.
    EXPECT_EQ (fingerprint (processor), before.replace ("undo 1 redo 0 other undo 1", "undo 0 redo 0 other undo 0"));
}

// An unusable value is treated as if it were missing, in the live parameters and in the stored
// slot alike: the parameter takes its default. Usable text may have blanks around it and is
// clamped to the range, so 1.7 becomes 1.0 and -3 becomes 0.0, while 0.5abc is refused whole.
TEST_F (HostStateTest, ValuesThatAreNoNumbersCountAsAbsent)
{
    struct Case
    {
        const char* text;
        bool usable;
        float expected;  // normalised, when usable
    };

    const Case cases[] {
        { "nan", false, 0 },
        { "NaN", false, 0 },
        { "inf", false, 0 },
        { "-inf", false, 0 },
        { "1e999", false, 0 },
        { "abc", false, 0 },
        { "", false, 0 },
        { "0.5abc", false, 0 },
        { "0.5", true, 0.5f },
        { " 0.25 ", true, 0.25f },
        { "1.7", true, 1.0f },
        { "-3", true, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KOLTProcessor p;
        drag (p, "mix", 0.1f);  // far from both the default and every usable value

        auto xml = xmlOf (save (p));
        for (auto* e : xml->getChildWithTagNameIterator ("PARAM"))
            if (e->getStringAttribute ("id") == "mix")
                e->setAttribute ("value", c.text);

        auto* compare = xml->getChildByName ("COMPARE");
        auto* other = compare->createNewChildElement ("OTHER");
        other->setAttribute ("preset", "program:1");
        auto* thump = other->createNewChildElement ("P");
        thump->setAttribute ("id", "thump");
        thump->setAttribute ("v", c.text);
        auto* snap = other->createNewChildElement ("P");
        snap->setAttribute ("id", "snap");
        snap->setAttribute ("v", "0.75");

        restore (p, wrap (*xml));

        const auto* mix = p.parameterState.getParameter ("mix");
        EXPECT_FLOAT_EQ (mix->getValue(), c.usable ? c.expected : mix->getDefaultValue());

        const auto slot = p.getOtherSlot();
        // Two listed parameters still give a full set of values, ordered by parameter index: thump
        // is at 0, snap at 1, and the unlisted rest take their defaults. An unusable thump does
        // not spoil the good snap beside it.
        ASSERT_EQ (slot.values.size(), (size_t) KOLTParams::numParameters);
        EXPECT_FLOAT_EQ (slot.values[0], c.usable ? c.expected : p.getParameters()[0]->getDefaultValue());
        EXPECT_FLOAT_EQ (slot.values[1], 0.75f);
        for (size_t i = 2; i < slot.values.size(); ++i)
            EXPECT_EQ (slot.values[i], p.getParameters()[(int) i]->getDefaultValue());
        EXPECT_EQ (slot.tag, "program:1");
    }
}

// The active letter is matched by case, so b falls back to slot A just as a missing COMPARE entry
// does. The other side must end up empty in these cases, since no OTHER child is left to fill it.
TEST_F (HostStateTest, CompareEntriesAreReadStrictly)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement& compare)> edit;
        Slot expectedSlot;
        bool otherEmpty;
    };

    const std::vector<Case> cases {
        { "lower-case b", [] (juce::XmlElement& c)
          { c.setAttribute ("active", "b"); },
          Slot::A,
          true },
        { "B without other", [] (juce::XmlElement& c)
          { c.setAttribute ("active", "B"); },
          Slot::B,
          true },
        { "no compare entry", [] (juce::XmlElement& c)
          { c.setTagName ("SOMETHING_ELSE"); },
          Slot::A,
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KOLTProcessor p;
        p.selectCompareSlot (Slot::B);  // both sides start non-trivial
        auto xml = xmlOf (save (p));
        auto* compare = xml->getChildByName ("COMPARE");
        // The attribute still says B after this, so the case that renames the element also shows
        // that a B under another tag is ignored.
        compare->deleteAllChildElements();
        c.edit (*compare);

        restore (p, wrap (*xml));
        EXPECT_EQ (p.activeSlot, c.expectedSlot);
        EXPECT_EQ (p.getOtherSlot().isEmpty(), c.otherEmpty);
    }
}

TEST_F (HostStateTest, TheHostHearsOfEveryProgramChangeThePluginMakes)
{
    HostListener host;
    processor.addListener (&host);

    processor.setCurrentProgram (3);
    host.programChanges = 0;

    processor.undoHistory.undo();
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_GE (host.programChanges, 1);

    host.programChanges = 0;
    processor.undoHistory.redo();
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_GE (host.programChanges, 1);

    KOLTProcessor other;
    other.setCurrentProgram (5);
    const auto state = save (other);
    host.programChanges = 0;
    restore (processor, state);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_GE (host.programChanges, 1);

    // Restoring what is already there tells the host of no parameter change.
    host.parameterChanges = 0;
    restore (processor, state);
    EXPECT_EQ (host.parameterChanges, 0);

    // host was created after the fixture's processor and is destroyed first, so it must be taken
    // off the list before the test returns.
    processor.removeListener (&host);
}

TEST_F (HostStateTest, RestoredMappingsAreCheckedBeforeTheyDriveAnything)
{
    auto xml = xmlOf (save (processor));
    auto* list = xml->createNewChildElement ("MIDI_MAPPINGS");
    // Writes text attributes as a loaded XML state would hold them, with no checks, so bad entries
    // reach the restore unchanged.
    auto add = [list] (const juce::String& cc, const juce::String& ch, const juce::String& id)
    {
        auto* m = list->createNewChildElement ("MAP");
        m->setAttribute ("cc", cc);
        m->setAttribute ("ch", ch);
        m->setAttribute ("param", id);
    };
    // The three in the middle drop out: 128 is above the highest controller, 127, channel 0 is
    // below 1, and volume is no parameter ID. Controller 7 takes mix first and loses it to
    // controller 11, so one of five entries remains.
    add ("7", "1", "mix");
    add ("128", "1", "thump");
    add ("9", "0", "snap");
    add ("10", "1", "volume");
    add ("11", "1", "mix");  // mix answers to one controller: the later one

    restore (processor, wrap (*xml));

    ASSERT_EQ (processor.midiLearn.getMappings().size(), 1u);
    EXPECT_EQ (processor.midiLearn.getMappings()[0].cc, 11);

    const auto saved = xmlOf (save (processor));
    const auto* stored = saved->getChildByName ("MIDI_MAPPINGS");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumChildElements(), 1);
}

// A host reopening a project restores the state and may then apply the program it
// remembers once more: from the message thread, a thread of its own or its audio
// thread, before or after the first block. The restored state wins then; any other
// program, a program chosen inside the plug-in, or the same program after a change
// is applied as usual.
TEST_F (HostStateTest, TheRestoredStateWinsOverItsOwnProgramAppliedAgain)
{
    // "Kick / Low 808 Under" chosen, then TUNE at 70 Hz; slot B in use with A
    // holding the program's own values.
    KOLTProcessor source;
    // Program 12 by itself sets tune to 43.65. The state holds 70, so a tune of 43.65 after a
    // restore reveals that the program was applied over it.
    source.setCurrentProgram (12);
    source.selectCompareSlot (Slot::B);
    drag (source, "tune", 70.0f);
    const auto state = save (source);

    enum class Caller
    {
        messageThread,
        hostThread,
        audioThreadBeforeFirstBlock,
        audioThreadAfterFirstBlock
    };

    auto block = [] (KOLTProcessor& p)
    {
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        juce::MidiBuffer midi;
        p.processBlock (audio, midi);
    };

    for (auto caller : { Caller::messageThread, Caller::hostThread, Caller::audioThreadBeforeFirstBlock, Caller::audioThreadAfterFirstBlock })
    {
        SCOPED_TRACE ((int) caller);
        KOLTProcessor reopened;
        reopened.prepareToPlay (48000.0, 256);
        restore (reopened, state);
        const auto restored = fingerprint (reopened);
        ASSERT_NEAR (reopened.parameterState.getRawParameterValue ("tune")->load(), 70.0f, 1e-4f);
        ASSERT_EQ (reopened.activeSlot, Slot::B);

        // The leading block is what separates the two audio-thread cases. The trailing block runs
        // on the calling thread, so work the calls may have left for processing gets its chance
        // before the state is checked.
        auto applyTwice = [&]
        {
            // Hosts may send it both ways, so twice.
            if (caller == Caller::audioThreadAfterFirstBlock)
                block (reopened);
            reopened.setCurrentProgram (12);
            reopened.setCurrentProgram (12);
            if (caller != Caller::messageThread)
                block (reopened);
        };

        // The test's own thread plays the message thread. The other callers get a new thread,
        // joined at once so that the checks do not run beside it.
        if (caller == Caller::messageThread)
            applyTwice();
        else
            std::thread (applyTwice).join();

        EXPECT_EQ (fingerprint (reopened), restored);
        EXPECT_NEAR (reopened.parameterState.getRawParameterValue ("tune")->load(), 70.0f, 1e-4f);
        EXPECT_EQ (reopened.getCurrentProgram(), 12);
    }

    struct Case
    {
        const char* name;
        std::function<void (KOLTProcessor&)> act;
        int program;
        float tune;
    };
    // A tune of 49.0 belongs to program 4 and 43.65 to program 12; a result of 70 would mean the
    // call was swallowed as a repeat of the restored program.
    const Case cases[] = {
        { "another program", [] (KOLTProcessor& p)
          { p.setCurrentProgram (4); },
          4,
          49.0f },
        { "the same program after a change", [] (KOLTProcessor& p)
          {
              // Once a value has moved, asking for program 12 again is a real request to go back
              // to its own values.
              drag (p, "thump", 0.9f);
              p.setCurrentProgram (12);
          },
          12,
          43.65f },
        { "the same program after host automation", [] (KOLTProcessor& p)
          {
              auto* mix = p.parameterState.getParameter ("mix");
              mix->setValueNotifyingHost (0.5f);
              p.setCurrentProgram (12);
          },
          12,
          43.65f },
        { "the same program chosen inside the plug-in", [] (KOLTProcessor& p)
          { p.chooseProgram (12); },
          12,
          43.65f },
        { "the same program after another one", [] (KOLTProcessor& p)
          {
              p.setCurrentProgram (0);
              p.setCurrentProgram (12);
          },
          12,
          43.65f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KOLTProcessor reopened;
        restore (reopened, state);
        // Copied after the restore, because a program goes into the active slot B and must leave
        // side A as it was restored.
        const auto otherSlot = reopened.getOtherSlot();
        c.act (reopened);

        EXPECT_EQ (reopened.getCurrentProgram(), c.program);
        EXPECT_NEAR (reopened.parameterState.getRawParameterValue ("tune")->load(), c.tune, 1e-4f);
        EXPECT_EQ (reopened.getOtherSlot(), otherSlot);
    }
}

}  // namespace
