/*
 * Keeps undo and redo as lists of whole-state snapshots. The start of a gesture on a parameter
 * leads to a checkpoint, which stores the state before the edit. Undo and redo move the current
 * state to the opposite list, then write the target back through the host-notifying setters. The
 * baseline records the last state stored or restored, so a live state that differs from it makes
 * the redo list stale.
 */
#include "core/UndoHistory.h"

#include <cmath>

namespace kolt
{

UndoHistory::UndoHistory (juce::AudioProcessor& processor, int depthToKeep)
    : depth (depthToKeep)
{
    for (auto* p : processor.getParameters())
        params.push_back (p);

    excluded.assign (params.size(), false);

    for (auto* p : params)
        p->addListener (this);
}

UndoHistory::~UndoHistory()
{
    for (auto* p : params)
        p->removeListener (this);
}

void UndoHistory::exclude (const juce::String& parameterID)
{
    for (size_t i = 0; i < params.size(); ++i)
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]))
            if (withID->paramID == parameterID)
                excluded[i] = true;
}

Snapshot UndoHistory::capture() const
{
    Snapshot s;
    s.values.reserve (params.size());

    for (size_t i = 0; i < params.size(); ++i)
        s.values.push_back (excluded[i] ? params[i]->getDefaultValue() : params[i]->getValue());

    if (getTag)
        s.tag = getTag();

    return s;
}

void UndoHistory::apply (const Snapshot& snapshot)
{
    // Puts back the earlier value rather than false, so a nested call leaves the flag raised for
    // the outer one.
    struct Restore
    {
        bool& flag;
        bool old;
        ~Restore() { flag = old; }
    } restore { applying, applying };

    // The gestures below come back to parameterGestureChanged, which would otherwise take a
    // checkpoint in the middle of the restore.
    applying = true;

    for (size_t i = 0; i < params.size() && i < snapshot.values.size(); ++i)
    {
        if (excluded[i])
            continue;

        auto* p = params[i];
        const auto target = snapshot.values[i];

        // A value that is not finite would reach the host before the parameter
        // puts it right; the parameter keeps its value.
        if (p->getValue() == target || ! std::isfinite (target))
            continue;

        p->beginChangeGesture();
        p->setValueNotifyingHost (target);
        p->endChangeGesture();
    }

    if (applyTag)
        applyTag (snapshot.tag);
}

void UndoHistory::appendWithinDepth (std::vector<Snapshot>& list, Snapshot snapshot) const
{
    list.push_back (std::move (snapshot));

    // A negative depth counts as 0 and keeps nothing; with depth 3 and 5 entries, the first 2 go.
    const auto limit = (size_t) juce::jmax (0, depth);

    if (list.size() > limit)
        list.erase (list.begin(), list.begin() + (std::ptrdiff_t) (list.size() - limit));
}

void UndoHistory::checkpoint()
{
    // Must run before the baseline is replaced below, since it compares against the old one.
    dropStaleFuture();
    auto now = capture();

    if (stacks.undo.empty() || stacks.undo.back() != now)
        appendWithinDepth (stacks.undo, now);

    stacks.baseline = std::move (now);
}

void UndoHistory::dropStaleFuture()
{
    if (stacks.redo.empty())
        return;

    if (capture() != stacks.baseline)
        stacks.redo.clear();
}

void UndoHistory::clear()
{
    stacks.undo.clear();
    stacks.redo.clear();
    stacks.baseline = Snapshot();
}

int UndoHistory::firstDifferentFromNow() const
{
    const auto now = capture();

    // Skips entries equal to the present state, such as one left by a gesture that changed
    // nothing. With undo holding A, B and the state at B, this gives 0, and undo() then drops both
    // entries and restores A.
    for (int i = (int) stacks.undo.size(); --i >= 0;)
        if (stacks.undo[(size_t) i] != now)
            return i;

    return -1;
}

void UndoHistory::undo()
{
    dropStaleFuture();
    auto now = capture();
    const auto index = firstDifferentFromNow();

    if (index < 0)
        return;

    stacks.redo.push_back (std::move (now));
    // Copied first, because the resize destroys this entry along with the newer ones.
    auto target = stacks.undo[(size_t) index];
    stacks.undo.resize ((size_t) index);

    apply (target);
    stacks.baseline = std::move (target);
}

void UndoHistory::redo()
{
    dropStaleFuture();

    if (stacks.redo.empty())
        return;

    // A checkpoint taken between an undo and this redo may already have filled the
    // list, so the depth limit is applied here too.
    appendWithinDepth (stacks.undo, capture());

    auto next = stacks.redo.back();
    stacks.redo.pop_back();

    apply (next);
    stacks.baseline = std::move (next);
}

void UndoHistory::parameterValueChanged (int, float) {}

void UndoHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (! gestureIsStarting)
        return;

    if ((size_t) parameterIndex < excluded.size() && excluded[(size_t) parameterIndex])
        return;

    if (applying || suppress.load() != 0)
        return;

    // The stacks have no lock, so gestures from other threads are ignored.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    checkpoint();
}

}  // namespace kolt
