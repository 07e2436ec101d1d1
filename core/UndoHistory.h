#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

namespace kolt
{

// All parameters at one moment, normalised and in parameter order, plus the preset
// tag that says which program or user preset was showing. Excluded parameters hold
// their normalised default, so they never make two snapshots differ.
struct Snapshot
{
    std::vector<float> values;
    juce::String tag;

    bool isEmpty() const noexcept { return values.empty(); }

    // Plain == on the floats: a NaN equals nothing, so a snapshot holding one never
    // counts as unchanged.
    bool operator== (const Snapshot& other) const { return values == other.values && tag == other.tag; }
    bool operator!= (const Snapshot& other) const { return ! (*this == other); }
};

// The plug-in's own undo and redo of parameter settings. A checkpoint is taken at the
// start of every change gesture made on the message thread, so one knob drag is one
// step; undo and redo walk the stored snapshots and restore the preset tag with them.
class UndoHistory : public juce::AudioProcessorParameter::Listener
{
public:
    // The undo and redo lists of one compare slot. The processor keeps a second set
    // for the slot not in use and swaps them on a slot switch.
    struct Stacks
    {
        std::vector<Snapshot> undo;  // oldest first
        std::vector<Snapshot> redo;  // the next one to redo is the last
        Snapshot baseline;  // last state stored or restored by the history

        Stacks() = default;
        Stacks (Stacks&&) = default;
        Stacks& operator= (Stacks&&) = default;
        Stacks (const Stacks&) = default;
        Stacks& operator= (const Stacks&) = default;
    };

    UndoHistory (juce::AudioProcessor& processor, int depth);
    ~UndoHistory() override;

    Snapshot capture() const;
    void apply (const Snapshot& snapshot);
    void checkpoint();
    void dropStaleFuture();
    void clear();
    int firstDifferentFromNow() const;
    void undo();
    void redo();

    // Marks every parameter with this ID as outside the history.
    void exclude (const juce::String& parameterID);

    // Appends to an undo list and drops its oldest entries beyond `depth`.
    void appendWithinDepth (std::vector<Snapshot>& list, Snapshot snapshot) const;

    // Raises the suppression counter for its lifetime.
    struct ScopedSuppress
    {
        explicit ScopedSuppress (UndoHistory& h) : history (h) { ++history.suppress; }
        ~ScopedSuppress() { --history.suppress; }
        ScopedSuppress (const ScopedSuppress&) = delete;
        ScopedSuppress& operator= (const ScopedSuppress&) = delete;
        UndoHistory& history;
    };

    std::function<juce::String()> getTag;
    std::function<void (const juce::String&)> applyTag;
    std::vector<juce::AudioProcessorParameter*> params;
    std::vector<bool> excluded;
    bool applying = false;
    std::atomic<int> suppress { 0 };
    Stacks stacks;
    int depth;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

private:
    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};

}  // namespace kolt
