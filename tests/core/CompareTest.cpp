#include "tests/core/ProcessorFixture.h"

#include <thread>

namespace
{

using Slot = KOLTProcessor::Slot;

class CompareTest : public ProcessorFixture
{
};

TEST_F (CompareTest, ValuesTagsAndUndoListsStayWithTheirSlot)
{
    auto& history = processor.undoHistory;

    processor.setCurrentProgram (2);
    const auto afterProgram = history.capture();
    drag ("thump", 0.6f);
    const auto aSettings = history.capture();
    const auto aUndoSteps = history.stacks.undo.size();
    ASSERT_EQ (aUndoSteps, 2u);

    // The first visit to B starts it as a copy, with no host change and no history.
    HostListener host;
    processor.addListener (&host);
    processor.selectCompareSlot (Slot::B);
    processor.removeListener (&host);
    EXPECT_EQ (host.parameterChanges, 0);
    EXPECT_EQ (processor.activeSlot, Slot::B);
    EXPECT_EQ (history.capture(), aSettings);
    EXPECT_EQ (history.firstDifferentFromNow(), -1);
    EXPECT_TRUE (history.stacks.redo.empty());

    drag ("snap", 0.9f);
    processor.userPresetName = "Verse";  // as a preset file load leaves it
    const auto bSettings = history.capture();
    ASSERT_EQ (history.stacks.undo.size(), 1u);

    processor.selectCompareSlot (Slot::A);
    EXPECT_EQ (history.capture(), aSettings);
    EXPECT_EQ (processor.presetTag(), "program:2");
    EXPECT_EQ (history.stacks.undo.size(), aUndoSteps);
    EXPECT_EQ (processor.getOtherSlot(), bSettings);

    processor.selectCompareSlot (Slot::B);
    EXPECT_EQ (history.capture(), bSettings);
    EXPECT_EQ (processor.presetTag(), "user:Verse");

    // B's Undo stays in B's history: one step back, then nothing.
    history.undo();
    EXPECT_EQ (history.capture().values, aSettings.values);
    history.undo();
    EXPECT_EQ (history.capture().values, aSettings.values);
    EXPECT_EQ (processor.getCurrentProgram(), 2);

    processor.selectCompareSlot (Slot::A);
    history.undo();
    EXPECT_EQ (history.capture(), afterProgram);
}

TEST_F (CompareTest, SelectingTheActiveSlotChangesNothing)
{
    for (auto slot : { Slot::A, Slot::B })
    {
        processor.selectCompareSlot (slot);
        drag ("punch", slot == Slot::A ? 0.5f : 0.7f);

        const auto before = processor.undoHistory.stacks.undo.size();
        const auto other = processor.getOtherSlot();
        HostListener host;
        processor.addListener (&host);

        processor.selectCompareSlot (slot);

        processor.removeListener (&host);
        EXPECT_EQ (host.parameterChanges, 0);
        EXPECT_EQ (processor.undoHistory.stacks.undo.size(), before);
        EXPECT_EQ (processor.getOtherSlot(), other);
    }
}

TEST_F (CompareTest, LayerSoloIsNotPartOfASlot)
{
    drag ("layerSolo", 1.0f);
    processor.selectCompareSlot (Slot::B);
    drag ("thump", 0.9f);
    processor.selectCompareSlot (Slot::A);
    EXPECT_EQ (plain ("layerSolo"), 1.0f);

    drag ("layerSolo", 0.0f);
    processor.selectCompareSlot (Slot::B);
    EXPECT_EQ (plain ("layerSolo"), 0.0f);
    EXPECT_NEAR (plain ("thump"), 0.9f, 1e-6);

    drag ("layerSolo", 1.0f);
    processor.copyAToB();
    EXPECT_EQ (plain ("layerSolo"), 1.0f);
    EXPECT_NEAR (plain ("thump"), 0.35f, 1e-6);

    // Bypass and layers do belong to the slots.
    drag ("bypass", 1.0f);
    drag ("layers", 2.0f);
    processor.selectCompareSlot (Slot::A);
    EXPECT_EQ (plain ("bypass"), 0.0f);
    EXPECT_EQ (plain ("layers"), 0.0f);
    processor.selectCompareSlot (Slot::B);
    EXPECT_EQ (plain ("bypass"), 1.0f);
    EXPECT_EQ (plain ("layers"), 2.0f);
}

TEST_F (CompareTest, CopyAToBInEachSituation)
{
    struct Case
    {
        const char* name;
        bool bUsed;  // B has been visited before the copy
        bool bDiffers;  // B holds other settings than A
        bool copyFromB;  // the copy is made while B is active
        bool undoRestoresB;  // one Undo on B afterwards brings back B's settings
    };

    const Case cases[] {
        { "A active, B never used", false, false, false, false },
        { "A active, B differs", true, true, false, true },
        { "B active, B equals A", true, false, true, false },
        { "B active, B differs", true, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KOLTProcessor p;

        drag (p, "thump", 0.7f);  // A's own settings
        const auto aValues = p.undoHistory.capture().values;

        std::vector<float> bValues = aValues;
        if (c.bUsed)
        {
            p.selectCompareSlot (Slot::B);
            if (c.bDiffers)
            {
                drag (p, "thump", 0.2f);
                drag (p, "mix", 0.4f);
            }
            bValues = p.undoHistory.capture().values;
            p.undoHistory.clear();  // only what the copy adds counts below
            if (! c.copyFromB)
                p.selectCompareSlot (Slot::A);
        }

        HostListener host;
        p.addListener (&host);
        p.copyAToB();
        p.removeListener (&host);

        // A copy made from A changes nothing audible.
        if (! c.copyFromB)
        {
            EXPECT_EQ (host.parameterChanges, 0);
            EXPECT_EQ (p.undoHistory.capture().values, aValues);
            p.selectCompareSlot (Slot::B);
        }

        EXPECT_EQ (p.activeSlot, Slot::B);
        EXPECT_EQ (p.undoHistory.capture().values, aValues);

        p.undoHistory.undo();
        EXPECT_EQ (p.undoHistory.capture().values, c.undoRestoresB ? bValues : aValues);
    }
}

// A host may save its state from its own thread at any moment of a slot switch.
// Whatever it gets must be a real pair: the active slot's values in the parameters
// and the other slot's values under the compare entry.
TEST_F (CompareTest, AStateSavedDuringASwitchIsAConsistentPair)
{
    drag ("snap", 0.1f);
    processor.selectCompareSlot (Slot::B);
    drag ("snap", 0.9f);
    processor.selectCompareSlot (Slot::A);

    auto checkPair = [] (const juce::MemoryBlock& block)
    {
        const auto xml = xmlOf (block);
        ASSERT_NE (xml, nullptr);
        float active = -1.0f;
        for (auto* e : xml->getChildWithTagNameIterator ("PARAM"))
            if (e->getStringAttribute ("id") == "snap")
                active = (float) e->getDoubleAttribute ("value");

        const auto* compare = xml->getChildByName ("COMPARE");
        ASSERT_NE (compare, nullptr);
        const auto* other = compare->getChildByName ("OTHER");
        ASSERT_NE (other, nullptr);
        float stored = -1.0f;
        for (auto* e : other->getChildWithTagNameIterator ("P"))
            if (e->getStringAttribute ("id") == "snap")
                stored = (float) e->getDoubleAttribute ("v");

        const bool bActive = compare->getStringAttribute ("active") == "B";
        EXPECT_NEAR (active, bActive ? 0.9f : 0.1f, 1e-6);
        EXPECT_NEAR (stored, bActive ? 0.1f : 0.9f, 1e-6);
    };

    // Deterministic: save at the moment the switch has set its first parameter.
    struct SaveDuringSwitch : juce::AudioProcessorParameter::Listener
    {
        KOLTProcessor& p;
        std::vector<juce::MemoryBlock> saves;
        explicit SaveDuringSwitch (KOLTProcessor& proc) : p (proc) {}
        void parameterValueChanged (int, float) override { saves.push_back (save (p)); }
        void parameterGestureChanged (int, bool) override {}
    } probe (processor);

    auto& thump = param ("thump");
    drag ("thump", 0.5f);  // so the switch has to change thump, the first parameter
    thump.addListener (&probe);
    processor.selectCompareSlot (Slot::B);
    thump.removeListener (&probe);

    ASSERT_EQ (probe.saves.size(), 1u);
    checkPair (probe.saves.front());

    // And from a real second thread while switches run back and forth.
    std::atomic<bool> stop { false };
    std::atomic<int> saved { 0 };
    std::vector<juce::MemoryBlock> saves;
    std::thread hostThread ([&]
                            {
                                while (! stop)
                                {
                                    saves.push_back (save (processor));
                                    ++saved;
                                } });
    for (int i = 0; i < 20000 && (i < 200 || saved < 100); ++i)
        processor.selectCompareSlot (i % 2 == 0 ? Slot::A : Slot::B);
    stop = true;
    hostThread.join();

    ASSERT_FALSE (saves.empty());
    for (const auto& s : saves)
        checkPair (s);
}

}  // namespace
