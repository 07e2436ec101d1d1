// KOLTProcessor, A/B compare: the parameters hold the active slot, the processor
// keeps the other slot's settings and undo lists.

#include "core/PluginProcessor.h"

void KOLTProcessor::selectCompareSlot (Slot slot)
{
    if (slot == slotInUse)
        return;

    const auto now = undoHistory.capture();
    kolt::Snapshot target;

    {
        const juce::ScopedLock hold (compareLock);

        // Until the parameters hold the new slot, a host saving its state sees the
        // pair as it stood before the switch.
        switchInProgress = { true, slotInUse, now, otherSnapshot, currentProgram.load() };

        target = otherSnapshot.isEmpty() ? now : otherSnapshot;
        otherSnapshot = now;
        slotInUse = slot;
    }

    struct EndOfSwitch
    {
        KOLTProcessor& p;
        ~EndOfSwitch()
        {
            const juce::ScopedLock hold (p.compareLock);
            p.switchInProgress = {};
        }
    } endOfSwitch { *this };

    std::swap (undoHistory.stacks, otherStacks);

    const kolt::UndoHistory::ScopedSuppress quiet (undoHistory);
    undoHistory.apply (target);
}

void KOLTProcessor::copyAToB()
{
    const auto now = undoHistory.capture();

    if (slotInUse == Slot::B)
    {
        kolt::Snapshot a;
        {
            const juce::ScopedLock hold (compareLock);
            a = otherSnapshot;
        }

        if (a.isEmpty() || a == now)
            return;

        undoHistory.checkpoint();

        const kolt::UndoHistory::ScopedSuppress quiet (undoHistory);
        undoHistory.apply (a);
        return;
    }

    kolt::Snapshot previous;
    {
        const juce::ScopedLock hold (compareLock);
        previous = otherSnapshot;
        otherSnapshot = now;
    }

    if (! previous.isEmpty() && previous != now)
        undoHistory.appendWithinDepth (otherStacks.undo, previous);

    otherStacks.redo.clear();
    otherStacks.baseline = now;
}

kolt::Snapshot KOLTProcessor::getOtherSlot() const
{
    const juce::ScopedLock hold (compareLock);
    return otherSnapshot;
}
