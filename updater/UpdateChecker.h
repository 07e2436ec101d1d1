#pragma once

#include "updater/Connection.h"
#include "updater/DownloadFolder.h"
#include "updater/UpdateSettings.h"
#include "updater/Verdict.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace brennmark::update
{
// Checks for a newer release, downloads and verifies its installer and opens it,
// showing every step on a card over the host component. Nothing happens before
// checkNow: no timer, no thread, no network.
//
// Message thread only. Every network and file step runs as a job on a worker
// thread of its own, one job at a time; a job reaches the checker only through
// post, so a job that was stopped or replaced changes nothing. Destroying the
// checker never waits long for a job: it cancels it and lets it finish alone,
// to be joined once it has ended (by the framework's shutdown at the latest).
class UpdateChecker : private juce::ComponentListener
{
public:
    enum State : int
    {
        idle = 0,
        checking = 1,
        upToDate = 2,
        updateAvailable = 3,
        downloading = 4,
        verifying = 5,
        readyToInstall = 6,
        installerOpen = 7,
        failed = 8
    };

    // host is the component the card covers; it must outlive the checker. A
    // null lookAndFeel lets the card use the host's.
    UpdateChecker (juce::String productId, juce::String currentVersionText, juce::Component& host, juce::LookAndFeel* lookAndFeel);
    ~UpdateChecker() override;

    // Starts a check, or only brings the card back while a job is running.
    void checkNow();

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    // The installer address rules applied to the update list's own address, with
    // its own host as the only allowed one: scheme, authority and port decide.
    static bool urlAllowedForManifest (const juce::String& url);

    class Overlay;

    // One network or file step on a worker thread of its own. The thread is
    // always joined before the job is deleted, and the framework's shutdown
    // joins the stopped jobs whose checker is gone: no job thread outlives the
    // plug-in, whose code the host may unload right after that shutdown.
    struct Job
    {
        Job (std::function<void (Job&)> body, juce::uint32 generation, juce::WeakReference<UpdateChecker> owner);
        // Joins the thread; called only once it has ended (at once then).
        ~Job();

        void run();

        void startThread();
        void signalThreadShouldExit();
        bool threadShouldExit() const;
        // Waits up to timeoutMs for run to have returned; true when it has.
        bool waitForThreadToExit (int timeoutMs);

        // Jobs of this process not yet deleted, stopped ones included.
        static int alive();

        // Stops and joins every job whose checker let go of it before it ended,
        // waiting at most boundMs in all. A job still running then is left to end
        // by itself, with this module's code kept loaded for it. The framework's
        // shutdown runs this.
        static void finishRetired (int boundMs);

        std::function<void (Job&)> body;
        const juce::uint32 generation;
        Connection connection;
        // Copied on the message thread when the job is made: the job never reads
        // the checker itself, so it may outlive it.
        const juce::WeakReference<UpdateChecker> owner;

    private:
        friend class RetiredJobs;
        enum Phase : int
        {
            running,
            ended,
            abandoned
        };

        std::atomic<bool> shouldExit { false };
        std::atomic<int> phase { running };
        juce::WaitableEvent endEvent { true };
        // A thread that can be joined: the framework's own threads cannot be,
        // and may still be inside this module's code when they report their end.
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    // What the checker takes from the build and the system. Only this class and
    // its test access can change them; a build ships the defaults.
    struct Seams
    {
        juce::String listUrl;
        std::array<unsigned char, 32> publicKey {};
        juce::String platformKey;
        juce::String osName;  // empty: the running system's
        std::function<juce::String (const juce::File&)> launch;
        // True when a web browser was started on the address.
        std::function<bool (const juce::String&)> openPage;
    };

private:
    friend struct UpdateCheckerTestAccess;

    bool isBusy() const;
    void setFailed (const juce::String& title, const juce::String& body);
    void dismiss();

    void startJob (std::function<void (Job&)> body);
    void stopJob();
    static void post (Job& job, std::function<void (UpdateChecker&)> fn);
    void checked (const Verdict& verdict, const juce::String& platformKey, const std::optional<Version>& osVersion);
    void showCard();

    void primaryClicked();
    void startDownload();
    void openInstaller();
    void hashRefused();
    bool openDownloadPage();

    juce::String productId;
    juce::String currentVersionText;
    juce::Component& host;
    juce::LookAndFeel* lookAndFeel;
    int state = idle;
    Release release;
    Installer installer;
    juce::StringArray allowedHosts;
    juce::File downloadedFile;
    double progress = 0.0;
    juce::int64 bytesDone = 0;
    juce::String failTitle;
    juce::String failBody;
    // The page address the failed card shows when no browser could open it.
    juce::String unopenedPage;
    std::unique_ptr<Overlay> card;
    std::unique_ptr<Job> job;
    juce::uint32 generation = 0;

    Seams seams;
    // The folder of this checker's last verified download, held so that no
    // other instance's clean-up removes it while this checker may open it.
    std::shared_ptr<DownloadFolder> ownFolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateChecker)
    const juce::WeakReference<UpdateChecker> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

// The most an update list may hold.
constexpr int kMaxListBytes = 1048576;

// Fetches the update list. Its address is tested before anything goes out: one
// that breaks the rules gives "the update address is not https" with status 0.
Connection::Got fetchUpdateList (Connection& connection, const juce::String& listUrl);

// The failed card's texts around a reason of the connection, the update list
// or the download folder: one sentence for what happened, then what to do.
juce::String checkFailedText (const juce::String& connectionReason);
juce::String listRefusedText (const juce::String& listReason);
juce::String downloadFailedText (const juce::String& connectionReason);
juce::String folderRefusedText (const juce::String& folderReason);

// Paces a download's progress reports: the first at once, then at most one
// every intervalMs, and always the one for the last byte.
class ProgressPacer
{
public:
    static constexpr juce::uint32 intervalMs = 80;

    explicit ProgressPacer (juce::uint32 now) : last (now - 1000) {}

    // Whether to report total bytes now; counts the report when it is due.
    bool due (juce::uint32 now, long long total, long long size);

private:
    juce::uint32 last;
};

// Corvelle-1.2.0.pkg on macOS, Corvelle-1.2.0-Setup.exe elsewhere.
juce::String installerFileName (const juce::String& productId, const Version& version, const juce::String& platformKey);

// The file's SHA-256 in lower-case hex; empty when it cannot be read or when
// the calling job thread is asked to stop part way.
juce::String sha256Of (const juce::File& file);

// Hands a verified installer to the system; empty on success, else the reason.
juce::String launchInstaller (const juce::File& file);
}  // namespace brennmark::update
