/*
 * Takes an update from fetching the list to starting the installer, as a state machine on the
 * message thread. A click or checkNow sets the state, shows the card and starts a job; the job
 * works on copies and posts back the next state. A posted result counts only while the checker
 * exists with the generation the job was given. A stopped job that does not end in time moves to
 * RetiredJobs, which joins it later or detaches it at shutdown. The installer's size and hash are
 * tested after the download and again just before the launch.
 */
#include "updater/UpdateChecker.h"

#include "updater/Overlay.h"
#include "updater/SystemOpen.h"

#include <sodium.h>

#include <algorithm>
#include <system_error>

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
#else
    #include <dlfcn.h>
#endif

namespace brennmark::update
{
namespace
{
// Besides being a card title, this variable's address tells keepCodeLoaded which module to pin, so
// it has to be defined in this module.
const char* const kCheckFailed = "Couldn't check for updates";
const char* const kDownloadRefused = "Download refused";

// How long stopping a job waits on the message thread before the job is left
// to end by itself. A cancelled read, hash or clean-up ends well within this
// (a read within a second); a request stalled in its TLS handshake does not:
// the framework's HTTP client sees the cancel only when its wait for the
// server ends, at the 20 s connect timeout.
constexpr int kStopWaitMs = 300;
// How long the framework's shutdown waits in all for stopped jobs to end; one
// still in a stalled handshake is then left to end by itself.
constexpr int kShutdownWaitMs = 2000;
constexpr int kReapIntervalMs = 50;
// 1 << 20 is 1,048,576 bytes. It is also the most that is read between two looks at the stop flag.
constexpr int kHashChunk = 1 << 20;

// Only the start of the key counts. Whatever begins with neither mac nor linux, an empty key
// included, is called Windows.
juce::String osLabel (const juce::String& platformKey)
{
    if (platformKey.startsWith ("mac"))
        return "macOS";
    if (platformKey.startsWith ("linux"))
        return "Linux";
    return "Windows";
}

// The job whose thread this is, if any.
thread_local const UpdateChecker::Job* currentJob = nullptr;

// Jobs run on a std::thread, which the framework's own exit flag does not cover, so the pointer
// that startThread sets for the thread is asked first. On a thread without a job the framework's
// flag answers.
bool stopRequested()
{
    return currentJob != nullptr ? currentJob->threadShouldExit() : juce::Thread::currentThreadShouldExit();
}

// A folder the checker may remove by its path: one of the product's download
// folders directly under the root.
bool isDownloadFolderOf (const juce::File& folder, const juce::String& productId)
{
    // Both tests have to hold, because the caller deletes the folder with everything in it. For
    // the product Corvelle, a folder Corvelle-1 directly under the root passes; Corvelle alone, or
    // Corvelle-1 one level deeper, does not.
    return folder != juce::File() && folder.getParentDirectory() == downloadRoot()
           && folder.getFileName().startsWith (productId + "-");
}

bool matchesList (const juce::File& file, const Installer& installer)
{
    // The cheap tests come first, so a missing file or a wrong size is refused without hashing.
    // False can also mean that the job was stopped during the hash, so callers look at the stop
    // flag before they treat it as a mismatch.
    return file.existsAsFile() && file.getSize() == installer.size && sha256Of (file) == installer.sha256.toLowerCase();
}

std::atomic<int> jobsAlive { 0 };

// A reason as a sentence of its own.
juce::String sentence (const juce::String& reason)
{
    // "the update address is not https" becomes "The update address is not https."
    return reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".";
}

// Keeps this module's code mapped until the process ends, for a job thread that
// may still run it after the host has let go of the plug-in.
void keepCodeLoaded()
{
#if JUCE_WINDOWS
    HMODULE module = nullptr;
    // With the address flag the second argument is a location inside the module, not a name. The
    // pin lasts until the process ends, so the handle is not needed afterwards.
    GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                        reinterpret_cast<LPCWSTR> (&kCheckFailed),
                        &module);
#else
    Dl_info info {};

    // RTLD_NOLOAD loads nothing new and only applies the flags to the module already in memory;
    // RTLD_NODELETE then keeps it mapped through a later dlclose.
    if (dladdr (&kCheckFailed, &info) != 0 && info.dli_fname != nullptr)
        juce::ignoreUnused (dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE));
#endif
}
}  // namespace

//==============================================================================
// Stopped jobs that had not ended when their checker let go of them. Each is
// joined and deleted once it has ended; the framework's shutdown, which comes
// before the host can unload the plug-in, stops and joins the rest.
// Message thread only.
class RetiredJobs : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static RetiredJobs& get()
    {
        if (instance == nullptr)
            instance = new RetiredJobs();

        return *instance;
    }

    // Uses the pointer rather than get, so that a shutdown with no retired job does not create the
    // object just to empty it.
    static void finishAll (int boundMs)
    {
        if (instance != nullptr)
            instance->finish (boundMs);
    }

    ~RetiredJobs() override
    {
        stopTimer();
        finish (kShutdownWaitMs);
        instance = nullptr;
    }

    void add (std::unique_ptr<UpdateChecker::Job> job)
    {
        jobs.push_back (std::move (job));
        startTimer (kReapIntervalMs);
    }

private:
    RetiredJobs() = default;

    void timerCallback() override
    {
        // A wait of 0 only asks whether the end was signalled. Erasing such a job runs its
        // destructor, whose join then waits just for the thread's last few statements, so the
        // message thread is not held up.
        jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [] (const auto& job)
                                    { return job->waitForThreadToExit (0); }),
                    jobs.end());

        if (jobs.empty())
            stopTimer();
    }

    void finish (int boundMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (boundMs, 0);

        // All jobs are told to stop before any is waited for, so they wind down side by side and
        // share one time limit. With 2000 ms in all and a first job that takes 1500, the second
        // gets at most 500. When the time is used up the wait is 0, which still collects a job
        // that has already ended.
        for (auto& job : jobs)
        {
            job->signalThreadShouldExit();
            job->connection.cancel();
        }

        for (auto& job : jobs)
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (job->waitForThreadToExit (now < end ? (int) (end - now) : 0))
                job.reset();
            else
                abandon (std::move (job));
        }

        // The entries are null by now, reset or moved away. Left in the list, they would be
        // dereferenced by the next timer call.
        jobs.clear();
    }

    // Never kills the thread: lets it end by itself, and it deletes its job.
    static void abandon (std::unique_ptr<UpdateChecker::Job> job)
    {
        // Pinning comes before the detach: from then on nothing joins the thread, which may still
        // be running this module's code.
        keepCodeLoaded();
        job->thread.detach();

        // Both sides exchange the phase, so exactly one of them finds the other's mark and deletes
        // the job. If the thread was first, the unique_ptr deletes it here; otherwise the thread
        // finds abandoned and deletes it. In that case the job may be gone right after the
        // exchange, so the detach has to come before and only the pointer is dropped after.
        if (job->phase.exchange (UpdateChecker::Job::abandoned) != UpdateChecker::Job::ended)
            job.release();
    }

    static inline RetiredJobs* instance = nullptr;
    std::vector<std::unique_ptr<UpdateChecker::Job>> jobs;
};

//==============================================================================
UpdateChecker::Job::Job (std::function<void (Job&)> b, juce::uint32 g, juce::WeakReference<UpdateChecker> o)
    : body (std::move (b)),
      generation (g),
      owner (std::move (o))
{
    ++jobsAlive;
}

UpdateChecker::Job::~Job()
{
    // The thread is not joinable when it could not be started or was detached by abandon. In the
    // other cases the join is required, since destroying a joinable std::thread terminates the
    // process.
    if (thread.joinable())
        thread.join();

    --jobsAlive;
}

void UpdateChecker::Job::run()
{
    body (*this);
}

void UpdateChecker::Job::startThread()
{
    try
    {
        thread = std::thread ([this]
                              {
            juce::Thread::setCurrentThreadName ("Brennmark updater");
            currentJob = this;

            try
            {
                run();
            }
            catch (...)
            {
                // A job that throws just ends, as on the framework's threads.
            }

            currentJob = nullptr;
            // Whoever waits may start deleting the job as soon as this is signalled. The join in
            // the destructor keeps the members alive until the phase exchange below is done.
            endEvent.signal();

            // Left by the framework's shutdown: nobody else will delete it.
            if (phase.exchange (ended) == abandoned)
                delete this; });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the job ends without having run, as a stopped one.
        endEvent.signal();
    }
}

// Only sets a flag, which the job reads between steps and during hashing. A network call in
// progress needs connection.cancel as well, so the callers do both.
void UpdateChecker::Job::signalThreadShouldExit()
{
    shouldExit = true;
}

bool UpdateChecker::Job::threadShouldExit() const
{
    return shouldExit;
}

bool UpdateChecker::Job::waitForThreadToExit (int timeoutMs)
{
    // The event is a manual-reset one: once signalled it stays so, and later waits return true at
    // once.
    return endEvent.wait (timeoutMs);
}

int UpdateChecker::Job::alive()
{
    return jobsAlive.load();
}

void UpdateChecker::Job::finishRetired (int boundMs)
{
    RetiredJobs::finishAll (boundMs);
}

//==============================================================================
UpdateChecker::UpdateChecker (juce::String product, juce::String versionText, juce::Component& hostComponent, juce::LookAndFeel* lf)
    : productId (std::move (product)),
      currentVersionText (std::move (versionText)),
      host (hostComponent),
      lookAndFeel (lf)
{
    seams.listUrl = kUpdateListUrl;
    seams.publicKey = kUpdatePublicKey;
    seams.platformKey = kUpdatePlatformKey;
    seams.launch = launchInstaller;
    seams.openPage = [] (const juce::String& address)
    { return systemopen::openPage (juce::URL (address)); };

    host.addComponentListener (this);
}

UpdateChecker::~UpdateChecker()
{
    // A callback may already be queued when the checker goes. Stopping the job outdates its
    // generation, and clearing the reference makes it find no checker at all.
    stopJob();
    masterReference.clear();
    host.removeComponentListener (this);

    if (card != nullptr)
        host.removeChildComponent (card.get());
}

// In these states a job decides what comes next, so checkNow leaves it running and dismiss has to
// stop it.
bool UpdateChecker::isBusy() const
{
    return state == checking || state == downloading || state == verifying;
}

// Clears the address kept from a page that did not open, so that it cannot turn up under an
// unrelated failure. openDownloadPage therefore sets its own failure by hand instead of calling
// this.
void UpdateChecker::setFailed (const juce::String& title, const juce::String& body)
{
    failTitle = title;
    failBody = body;
    unopenedPage.clear();
    state = failed;
    showCard();
}

// A verified download is not given up here: ownFolder goes on holding its folder after the card is
// hidden.
void UpdateChecker::dismiss()
{
    if (isBusy())
        stopJob();

    state = idle;
    unopenedPage.clear();

    if (card != nullptr)
        card->setVisible (false);
}

//==============================================================================
void UpdateChecker::startJob (std::function<void (Job&)> body)
{
    // The number is raised before the job is made, so that both carry the same one. With
    // generation at 4 and no job, the new job gets 5; stopping it makes the checker's 6, and a
    // callback still queued with 5 does nothing.
    stopJob();
    ++generation;
    job = std::make_unique<Job> (std::move (body), generation, self);
    job->startThread();
}

void UpdateChecker::stopJob()
{
    if (job == nullptr)
        return;

    job->signalThreadShouldExit();
    job->connection.cancel();

    // Never kill the thread: it may hold the HTTP client's or the file system's
    // locks. A job that does not end at once is joined once it has ended; its
    // results are dropped by the generation test below and by the cleared weak
    // reference.
    if (job->waitForThreadToExit (kStopWaitMs))
        job.reset();
    else
        RetiredJobs::get().add (std::move (job));

    // Needed even when the job ended in time, because its last callback may still be waiting in
    // the message queue.
    ++generation;
}

void UpdateChecker::post (Job& fromJob, std::function<void (UpdateChecker&)> fn)
{
    // Runs on the worker thread. The reference and the generation are copied into the callback
    // because the job may be deleted before it runs, and the checker is looked up only on the
    // message thread, where it is also destroyed.
    juce::MessageManager::callAsync ([owner = fromJob.owner, generation = fromJob.generation, fn = std::move (fn)]
                                     {
                                         if (auto* checker = owner.get())
                                             if (checker->generation == generation)
                                                 fn (*checker); });
}

//==============================================================================
void UpdateChecker::checkNow()
{
    if (isBusy())
    {
        showCard();
        return;
    }

    const auto current = Version::parse (currentVersionText);

    if (! current)
    {
        setFailed (kCheckFailed, "This build's version (" + currentVersionText + ") is not a version number.");
        return;
    }

    // Results of the last check go first, so that a check that fails cannot send the user to an
    // older release's page.
    release = {};
    allowedHosts.clear();
    downloadedFile = juce::File();
    unopenedPage.clear();
    state = checking;
    showCard();

    // Naming a member inside the lambda would capture this and let the worker read the checker, so
    // what the job needs is copied into locals.
    const auto listUrl = seams.listUrl;
    const auto key = seams.publicKey;
    const auto platformKey = seams.platformKey;
    const auto osVersion = seams.osName.isEmpty() ? thisOsVersion() : core_detail::osVersionFromName (seams.osName);
    const auto product = productId;
    const auto currentVersion = *current;

    startJob ([=] (Job& j)
              {
        auto got = fetchUpdateList (j.connection, listUrl);

        // Tested before the result is looked at, since a cancelled fetch is not a failure to show.
        if (j.connection.cancelled || j.threadShouldExit())
            return;

        if (! urlAllowedForManifest (listUrl))
            got.error = "the update address is not https";

        if (got.status != 200 || got.error.isNotEmpty())
        {
            const auto reason = got.error;
            post (j, [reason] (UpdateChecker& c)
                  { c.setFailed (kCheckFailed, checkFailedText (reason)); });
            return;
        }

        // Nothing in the body is used before openManifest has accepted it with the key. After a
        // refusal only the reason goes on to the card.
        const auto opened = openManifest (got.body, key);

        if (opened.refusal != Refusal::none)
        {
            const auto reason = opened.reason;
            post (j, [reason] (UpdateChecker& c)
                  { c.setFailed (kCheckFailed, listRefusedText (reason)); });
            return;
        }

        const auto verdict = evaluate (opened.manifest, product, currentVersion, platformKey, osVersion);
        // The hosts travel in the same callback as the verdict, so startDownload tests the
        // installer's address against the list that named it.
        const auto hosts = opened.manifest.allowedHosts;
        post (j, [verdict, hosts, platformKey, osVersion] (UpdateChecker& c)
              {
            c.allowedHosts = hosts;
            c.checked (verdict, platformKey, osVersion); }); });
}

void UpdateChecker::checked (const Verdict& verdict, const juce::String& platformKey, const std::optional<Version>& osVersion)
{
    // Stored for every verdict, not just for an available update: the failed cards lead to the
    // download page, whose address is in the release.
    release = verdict.release;
    installer = verdict.installer;

    const auto os = osLabel (platformKey);
    const auto v = release.version.toString();

    switch (verdict.kind)
    {
        case Verdict::updateAvailable:
            state = updateAvailable;
            break;
        case Verdict::noInstaller:
            failTitle = "Version " + v + " is available";
            failBody = "There is no installer for " + os + " in this update yet. Please get it from the download page.";
            state = failed;
            break;
        // With a minimum of 14.0 and a Mac at 12.6.1 this reads "It needs macOS 14.0 or later, and
        // this computer has 12.6.1." The middle part drops out when the system's version is not
        // known.
        case Verdict::needsNewerOs:
            failTitle = "Version " + v + " needs a newer " + os;
            failBody = "It needs " + os + " " + installer.minOs + " or later"
                       + (osVersion ? ", and this computer has " + osVersion->toString() : juce::String())
                       + ". The version you have keeps working.";
            state = failed;
            break;
        default:
            state = upToDate;
            break;
    }

    showCard();
}

void UpdateChecker::showCard()
{
    if (card == nullptr)
    {
        card = std::make_unique<Overlay> (*this);

        if (lookAndFeel != nullptr)
            card->setLookAndFeel (lookAndFeel);
    }

    if (state == idle)
    {
        card->setVisible (false);
        return;
    }

    if (card->getParentComponent() != &host)
        host.addChildComponent (card.get());

    card->setBounds (host.getLocalBounds());
    card->setVisible (true);
    // False raises the card without taking the keyboard focus.
    card->toFront (false);
    card->configure();
}

void UpdateChecker::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A move alone changes nothing, because the card's bounds are relative to the host.
    if (wasResized && card != nullptr)
        card->setBounds (host.getLocalBounds());
}

//==============================================================================
void UpdateChecker::primaryClicked()
{
    switch (state)
    {
        case updateAvailable:
            startDownload();
            break;
        case readyToInstall:
            openInstaller();
            break;
        case failed:
            // When the page does not open, openDownloadPage has already put up a card with the
            // address to copy, and dismissing would hide it.
            if (openDownloadPage())
                dismiss();
            break;
        default:
            dismiss();
            break;
    }
}

void UpdateChecker::startDownload()
{
    const auto item = installer;
    const auto product = productId;
    const auto version = release.version;
    const auto platformKey = seams.platformKey;
    // Decided here because allowedHosts belongs to the message thread. A refusal is still posted
    // by the job, and it leaves the earlier download held.
    const bool allowed = urlAllowed (item.url, allowedHosts);

    // This checker's earlier download is let go, so the clean-up removes it
    // with every other one that no running instance holds.
    if (allowed)
        ownFolder.reset();

    progress = 0.0;
    bytesDone = 0;
    downloadedFile = juce::File();
    state = downloading;
    showCard();

    startJob ([=] (Job& j)
              {
        if (! allowed)
        {
            post (j, [] (UpdateChecker& c)
                  { c.setFailed (kDownloadRefused, "The installer's address is not one we trust."); });
            return;
        }

        // Earlier downloads go unless a running instance holds them: one may be
        // downloading, or showing its verified installer, right now.
        removeUnusedDownloads (product, stopRequested);

        if (j.threadShouldExit())
            return;

        auto made = DownloadFolder::make (product);

        // The two failures need different advice: a refused folder has to be removed by the user,
        // while the others read as a download that did not finish.
        if (made.folder == nullptr)
        {
            const auto reason = made.reason;
            const bool refused = made.refused;
            post (j, [reason, refused] (UpdateChecker& c)
                  { c.setFailed (refused ? kDownloadRefused : "The download didn't finish",
                                 refused ? folderRefusedText (reason) : downloadFailedText (reason)); });
            return;
        }

        // Shared because std::function needs a lambda that can be copied. The last callback
        // carries this pointer to the checker, so the folder stays held without a gap.
        const std::shared_ptr<DownloadFolder> folder (std::move (made.folder));
        const auto file = folder->getFile().getChildFile (installerFileName (product, version, platformKey));
        ProgressPacer pacer (juce::Time::getMillisecondCounter());

        // The references to the job and the pacer are good only while the download call below
        // runs. The callback posted from here runs later, so it takes its numbers by value.
        const auto report = [&j, &pacer, size = item.size] (long long total)
        {
            if (j.threadShouldExit())
                return false;

            if (pacer.due (juce::Time::getMillisecondCounter(), total, size))
            {
                post (j, [total, size] (UpdateChecker& c)
                      {
                    c.bytesDone = total;
                    // The guard avoids a division by zero. 30 MB of 120 MB gives 0.25.
                    c.progress = size < 1 ? 0.0 : (double) total / (double) size;

                    if (c.card != nullptr)
                        c.card->refreshProgress(); });
            }

            return true;
        };

        const auto got = j.connection.download (item.url, file, item.size, report);

        if (j.connection.cancelled || j.threadShouldExit())
        {
            folder->remove();
            return;
        }

        if (got.status != 200 || got.error.isNotEmpty())
        {
            folder->remove();
            const auto reason = got.error;
            post (j, [reason] (UpdateChecker& c)
                  { c.setFailed ("The download didn't finish", downloadFailedText (reason)); });
            return;
        }

        // Posted before the hash, so the card can show the new state while the worker reads the
        // file.
        post (j, [] (UpdateChecker& c)
              {
            c.state = verifying;
            c.showCard(); });

        const bool ok = matchesList (file, item);

        // Comes before the result is used: a stop during the hash gives false for a file that may
        // be good, and a job that was stopped leaves no folder behind either way.
        if (j.threadShouldExit())
        {
            folder->remove();
            return;
        }

        if (ok)
        {
            // Dropped unposted (a closed editor), the hold ends with it and the
            // next download of any instance removes the folder.
            post (j, [file, folder] (UpdateChecker& c)
                  {
                c.downloadedFile = file;
                c.ownFolder = folder;
                c.state = readyToInstall;
                c.showCard(); });
            return;
        }

        // Removed before the post, because the card's text tells the user that the file was
        // deleted.
        folder->remove();
        post (j, [] (UpdateChecker& c)
              { c.hashRefused(); }); });
}

void UpdateChecker::hashRefused()
{
    setFailed ("The download could not be verified",
               "It did not match the signed update information, so it was deleted and not opened. Try again, or get the installer from the download page.");
}

void UpdateChecker::openInstaller()
{
    const auto file = downloadedFile;
    const auto item = installer;

    // The file is hashed again because it may have changed on disk since the download, however
    // long the card stood open.
    state = verifying;
    showCard();

    startJob ([file, item] (Job& j)
              {
        const bool ok = matchesList (file, item);

        if (j.threadShouldExit())
            return;

        // The launch happens inside the callback, so closing the card or the checker before it
        // runs means that the installer is not started.
        post (j, [ok, file] (UpdateChecker& c)
              {
            if (! ok)
            {
                const auto folder = file.getParentDirectory();

                // The held folder is removed through its holder, but only when it is the one this
                // file lies in. Otherwise the path has to pass isDownloadFolderOf before anything
                // is deleted.
                if (c.ownFolder != nullptr && c.ownFolder->getFile() == folder)
                {
                    c.ownFolder->remove();
                    c.ownFolder.reset();
                }
                else if (isDownloadFolderOf (folder, c.productId))
                {
                    // False means that symbolic links are not followed, so only what lies in the
                    // folder itself goes.
                    folder.deleteRecursively (false);
                }

                c.downloadedFile = juce::File();
                c.hashRefused();
                return;
            }

            const auto reason = c.seams.launch (file);

            if (reason.isEmpty())
            {
                c.state = installerOpen;
                c.showCard();
            }
            else
            {
                // The file passed its test and is kept, so the user can still open it from the
                // path shown.
                c.setFailed ("The installer didn't open",
                             reason + ". It is saved at " + file.getFullPathName()
                                 + " -- you can open it from there, or get it from the download page.");
            } }); });
}

bool UpdateChecker::openDownloadPage()
{
    // A page address that is empty or not https is replaced by the maker's site, so the browser is
    // given only one of these two kinds.
    const auto address = release.page.startsWith ("https://") ? release.page : juce::String (kMakerSiteUrl);

    if (seams.openPage (address))
        return true;

    failTitle = "The download page didn't open";
    failBody = "No web browser could be started. Copy this address into a browser to get the latest version:";
    unopenedPage = address;
    state = failed;
    showCard();
    return false;
}

//==============================================================================
bool UpdateChecker::urlAllowedForManifest (const juce::String& url)
{
    return urlAllowed (url, juce::StringArray (juce::URL (url).getDomain().toLowerCase()));
}

Connection::Got fetchUpdateList (Connection& connection, const juce::String& listUrl)
{
    if (! UpdateChecker::urlAllowedForManifest (listUrl))
    {
        Connection::Got got;
        got.error = "the update address is not https";
        return got;
    }

    return connection.get (listUrl, kMaxListBytes);
}

juce::String checkFailedText (const juce::String& connectionReason)
{
    return sentence (connectionReason)
           + " Check your internet connection and try again, or get the latest version from the download page.";
}

juce::String listRefusedText (const juce::String& listReason)
{
    return "The update information could not be verified (" + listReason
           + "), so nothing was downloaded. Please get the latest version from the download page.";
}

juce::String downloadFailedText (const juce::String& connectionReason)
{
    return sentence (connectionReason) + " Nothing was installed. Try again, or get the installer from the download page.";
}

juce::String folderRefusedText (const juce::String& folderReason)
{
    return sentence (folderReason)
           + " Updates are saved only in a folder of your own that nobody else can change, so nothing was downloaded."
             " Remove that folder and try again, or get the installer from the download page.";
}

// The constructor puts last 1000 ms back, so the first call is due. After a report at 5000, a call
// at 5050 is skipped and one at 5080 passes. Across the wrap, 74 minus 4294967290 is still 80.
bool ProgressPacer::due (juce::uint32 now, long long total, long long size)
{
    // Unsigned, so the millisecond counter may wrap.
    if (now - last < intervalMs && total != size)
        return false;

    last = now;
    return true;
}

juce::String installerFileName (const juce::String& productId, const Version& version, const juce::String& platformKey)
{
    return productId + "-" + version.toString() + (platformKey.startsWith ("mac") ? ".pkg" : "-Setup.exe");
}

juce::String sha256Of (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    // On the heap, because a buffer of this size could overflow a worker thread's stack.
    juce::HeapBlock<unsigned char> buffer (kHashChunk);

    for (;;)
    {
        // Installers may be gigabytes: a stopped job must not wait for the end.
        if (stopRequested())
            return {};

        const int n = in.read (buffer.get(), kHashChunk);

        if (n < 0)
            return {};

        if (n == 0)
            break;

        crypto_hash_sha256_update (&state, buffer.get(), static_cast<unsigned long long> (n));
    }

    // A failed read can return 0 just as the end of the file does. Without this test the hash of
    // the part read so far would pass for the whole file's.
    if (in.getStatus().failed())
        return {};

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    // A group size of 0 puts no spaces between the bytes, so the 32 bytes give 64 digits in a row.
    return juce::String::toHexString (digest, (int) sizeof (digest), 0).toLowerCase();
}

juce::String launchInstaller (const juce::File& file)
{
#if JUCE_MAC
    juce::ChildProcess open;

    // The arguments go as a list, so a path with spaces needs no quoting. The final 0 asks for
    // none of the program's output.
    if (! open.start (juce::StringArray { "/usr/bin/open", "-b", "com.apple.installer", file.getFullPathName() }, 0))
        return "macOS would not open the installer";

    // open hands the package over and exits; a refusal only shows in its exit
    // code, so wait a moment for it rather than report success too early.
    if (open.waitForProcessToFinish (3000) && open.getExitCode() != 0)
        return "macOS would not open the installer";

    // Also reached when open is still running after the 3 seconds, which counts as success.
    return {};
#elif JUCE_WINDOWS
    return file.startAsProcess ({}) ? juce::String() : juce::String ("Windows would not start the installer");
#else
    juce::ignoreUnused (file);
    return "Linux cannot open this installer";
#endif
}
}  // namespace brennmark::update
