#pragma once

// The delayed save of the window scale: every resize restarts the wait, so a
// drag of the window corner writes the settings file once, after it stops.

#include <juce_events/juce_events.h>

#include <functional>

namespace windowsize
{
class SaveSize : private juce::Timer
{
public:
    static constexpr int delayMs = 500;

    SaveSize() = default;
    ~SaveSize() override;

    std::function<void()> onSave;

    // (Re)starts the wait.
    void schedule();
    // Drops a pending save.
    void cancel();
    // Writes a pending save now (the window is closing); nothing when none is pending.
    void flush();
    bool isPending() const;

    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE (SaveSize)
};
}  // namespace windowsize
