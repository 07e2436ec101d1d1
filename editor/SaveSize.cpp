/*
 * Uses a repeating timer as a one-shot: the callback stops it before calling onSave, so expiry and
 * flush share one path.
 */
#include "editor/SaveSize.h"

namespace windowsize
{
SaveSize::~SaveSize() { stopTimer(); }

void SaveSize::schedule() { startTimer (delayMs); }

void SaveSize::cancel() { stopTimer(); }

bool SaveSize::isPending() const { return isTimerRunning(); }

void SaveSize::flush()
{
    if (isTimerRunning())
        timerCallback();
}

void SaveSize::timerCallback()
{
    stopTimer();
    if (onSave)
        onSave();
}
}  // namespace windowsize
