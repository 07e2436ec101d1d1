#pragma once

// Runs the message loop for a while, as often as a test likes. (The framework's
// own dispatch loop cannot be entered again once it was stopped, and its timed
// form needs modal loops, which the shared module copy leaves off.)

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testkit
{
inline void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Pumps until `done` holds, at most `milliseconds`; whether it held.
inline bool pumpUntil (const std::function<bool()>& done, int milliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        pump (5);
    }
    return true;
}
}  // namespace testkit
