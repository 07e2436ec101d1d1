#pragma once

// The tests' way into the update checker: its state, its seams (list address,
// key, platform, system name, launcher, browser) and its private steps. Only
// test programs define this access; the product never does.

#include "updater/Overlay.h"
#include "updater/UpdateChecker.h"

#include <functional>

namespace juce
{
// The framework's step of its message loop (defined in its Linux event code).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}  // namespace juce

namespace brennmark::update
{
struct UpdateCheckerTestAccess
{
    UpdateChecker& c;

    using State = UpdateChecker::State;
    using Job = UpdateChecker::Job;

    int& state() { return c.state; }
    Release& release() { return c.release; }
    Installer& installer() { return c.installer; }
    juce::StringArray& allowedHosts() { return c.allowedHosts; }
    juce::File& downloadedFile() { return c.downloadedFile; }
    double& progress() { return c.progress; }
    juce::int64& bytesDone() { return c.bytesDone; }
    juce::String& failTitle() { return c.failTitle; }
    juce::String& failBody() { return c.failBody; }
    UpdateChecker::Overlay* card() { return c.card.get(); }
    Job* job() { return c.job.get(); }
    juce::uint32 generation() { return c.generation; }
    UpdateChecker::Seams& seams() { return c.seams; }
    std::shared_ptr<DownloadFolder>& ownFolder() { return c.ownFolder; }
    juce::String& unopenedPage() { return c.unopenedPage; }

    void showCard() { c.showCard(); }
    void primaryClicked() { c.primaryClicked(); }
    void startJob (std::function<void (Job&)> body) { c.startJob (std::move (body)); }
    void stopJob() { c.stopJob(); }
    static void post (Job& job, std::function<void (UpdateChecker&)> fn) { UpdateChecker::post (job, std::move (fn)); }
    void checked (const Verdict& v, const juce::String& platformKey, const std::optional<Version>& os) { c.checked (v, platformKey, os); }

    // Shows the card in a state with the texts it needs.
    void show (int s)
    {
        c.state = s;
        c.showCard();
    }
};
}  // namespace brennmark::update

namespace updatertest
{
// Runs the message loop until done() holds or timeoutMs pass; false on timeout.
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

inline void pumpFor (int ms)
{
    pumpUntil ([]
               { return false; },
               ms);
}
}  // namespace updatertest
