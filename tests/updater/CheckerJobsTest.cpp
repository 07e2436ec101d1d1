// The checker's jobs and steps that need no network: stopping, stale results,
// destruction mid-job, the verdict's texts, hashing, progress pacing and the
// browser opener.

#include "updater/CheckerAccess.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

using namespace brennmark::update;
using updatertest::pumpFor;
using updatertest::pumpUntil;
using State = UpdateChecker::State;
using Job = UpdateChecker::Job;

namespace
{
// Drives one checker on the test's own message loop, through the access struct that exposes its
// private state and steps. Jobs run on their own threads and post results back as callbacks, which
// run only while a test pumps the loop. So the tests start a job, stop it or destroy the checker,
// pump until the count of living jobs drops, then pump a little longer before reading the fields a
// callback would have changed.
class Checker : public ::testing::Test
{
protected:
    void SetUp() override { host.setSize (960, 600); }

    void TearDown() override
    {
        // The checker has to go before the wait, because destroying it is what asks its job to
        // stop. The framework is still up here, as the fixture's members are destroyed only after
        // TearDown.
        checker.reset();
        // Stopped jobs end by themselves; none may outlive the test.
        EXPECT_TRUE (pumpUntil ([]
                                { return Job::alive() == 0; },
                                3000))
            << Job::alive() << " jobs still running";
    }

    // Built anew on each call because tests replace the checker. It dereferences the pointer, so
    // it must not be called after a reset.
    UpdateCheckerTestAccess access() { return { *checker }; }

    // Declared first so that it is destroyed last: the checker goes, then the host it was given,
    // then the framework both rely on.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component host;
    std::unique_ptr<UpdateChecker> checker = std::make_unique<UpdateChecker> ("Corvelle", "1.0.0", host, nullptr);
};

// A sparse file of that many bytes: quick to make, slow to hash.
juce::File bigFile (juce::int64 size)
{
    const auto file = juce::File::createTempFile (".big");
    // createTempFile only picks a free name. The file must exist before resize_file, which throws
    // otherwise. Whoever calls this deletes the file.
    file.create();
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) size);
    return file;
}

juce::uint32 msSince (juce::uint32 start)
{
    // Unsigned subtraction stays right when the counter wraps: from 0xfffffff0 to 0x10 gives 32
    // ms.
    return juce::Time::getMillisecondCounter() - start;
}
}  // namespace

TEST_F (Checker, AResultPostedByAStoppedJobIsDropped)
{
    juce::WaitableEvent goOn;
    // The job holds a reference to goOn, so it must end before this test returns. The 5 seconds
    // are only an upper bound; the signal below normally ends the wait.
    access().startJob ([&goOn] (Job& j)
                       {
        // Ignores the stop request for a while, as a slow read would.
        goOn.wait (5000);
        // The two jobs write different fields, so the checks at the end can tell which callback
        // ran; with a shared field the later one would hide the other.
        UpdateCheckerTestAccess::post (j, [] (UpdateChecker& c)
                                       { UpdateCheckerTestAccess { c }.failTitle() = "first"; }); });

    const auto start = juce::Time::getMillisecondCounter();
    access().stopJob();
    EXPECT_LT (msSince (start), 600u) << "stopping waited for the job";
    EXPECT_EQ (access().job(), nullptr);

    access().startJob ([] (Job& j)
                       { UpdateCheckerTestAccess::post (j, [] (UpdateChecker& c)
                                                        { UpdateCheckerTestAccess { c }.failBody() = "second"; }); });
    // Signalled only now, so the first job posts while the second is already the current one. That
    // is the case where a late result could be mistaken for a fresh one.
    goOn.signal();

    // One is the expected count, not zero: the checker keeps holding its current job even after
    // the body has returned.
    ASSERT_TRUE (pumpUntil ([]
                            { return Job::alive() == 1; },
                            3000));
    // Gives callbacks still in the queue time to run. Without this an empty failTitle would prove
    // nothing.
    pumpFor (100);
    EXPECT_EQ (access().failTitle(), "");
    EXPECT_EQ (access().failBody(), "second");
}

TEST_F (Checker, EveryStopAndStartMovesTheGenerationOn)
{
    EXPECT_EQ (access().generation(), 0u);
    access().stopJob();  // no job: nothing happens
    EXPECT_EQ (access().generation(), 0u);

    access().startJob ([] (Job&) {});
    EXPECT_EQ (access().generation(), 1u);
    EXPECT_EQ (access().job()->generation, 1u);

    access().startJob ([] (Job&) {});
    // Starting over a held job stops it first, and both steps count: 1, then 2 for the stop, then
    // 3 for the start. The job's own number is the one after the start.
    EXPECT_EQ (access().generation(), 3u);
    EXPECT_EQ (access().job()->generation, 3u);
}

TEST_F (Checker, DestroyingItMidJobReturnsFastAndNothingPostedRunsAfterwards)
{
    std::atomic<bool> ran { false };
    std::atomic<bool> stopping { false };
    access().startJob ([&] (Job& j)
                       {
        while (! j.threadShouldExit())
            juce::Thread::sleep (1);
        stopping = true;
        // Longer than the 600 ms allowed below, so a destructor that waited for the job to finish
        // would fail the check.
        juce::Thread::sleep (700);  // a job that takes its time to wind up
        UpdateCheckerTestAccess::post (j, [&ran] (UpdateChecker&)
                                       { ran = true; }); });
    // Lets the thread enter its loop, so the reset interrupts a job that is really running.
    juce::Thread::sleep (50);

    const auto start = juce::Time::getMillisecondCounter();
    checker.reset();
    EXPECT_LT (msSince (start), 600u);
    // Read straight after the reset, so the stop request must have reached the loop, which polls
    // about every millisecond, before the destructor returned.
    EXPECT_TRUE (stopping);

    ASSERT_TRUE (pumpUntil ([]
                            { return Job::alive() == 0; },
                            3000));
    pumpFor (100);
    // The callback takes a reference to the checker, which is gone by now; running it would touch
    // a destroyed object.
    EXPECT_FALSE (ran);
}

// The host may unload the plug-in once its last instance has shut the framework
// down, so that shutdown must not return while a stopped job still runs.
TEST (JobsAtShutdown, TheFrameworksShutdownReturnsOnlyOnceAStoppedJobHasEnded)
{
    std::atomic<bool> ran { false };
    std::atomic<bool> returned { false };
    juce::uint32 start = 0;
    {
        // Destroyed last in this block, and that destruction is the shutdown under test. The start
        // time lives outside the block so that it can be measured across it.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::Component host;
        auto checker = std::make_unique<UpdateChecker> ("Corvelle", "1.0.0", host, nullptr);
        UpdateCheckerTestAccess { *checker }.startJob ([&] (Job& j)
                                                       {
            while (! j.threadShouldExit())
                juce::Thread::sleep (1);
            juce::Thread::sleep (700);  // winding up long after its checker went
            UpdateCheckerTestAccess::post (j, [&ran] (UpdateChecker&)
                                           { ran = true; });
            // Set as the body's last act, after the post, so true means the whole body ran.
            returned = true; });
        juce::Thread::sleep (50);

        start = juce::Time::getMillisecondCounter();
        checker.reset();
        EXPECT_LT (msSince (start), 600u) << "closing waited for the job";
        // The job must still be winding up here, or the shutdown would have nothing to wait for.
        ASSERT_EQ (Job::alive(), 1);
    }

    // No pumping or sleeping comes between the block's end and this line, so only the shutdown
    // itself can have waited for the job.
    EXPECT_TRUE (returned);
    EXPECT_GE (msSince (start), 700u);
    EXPECT_EQ (Job::alive(), 0) << "the job was not joined";

    // Brings the message loop back, so that a callback left over from the first round would get
    // its chance to run and be noticed.
    juce::ScopedJuceInitialiser_GUI again;
    pumpFor (100);
    EXPECT_FALSE (ran);
}

TEST (JobsAtShutdown, AJobThatOutlastsTheWaitIsNeitherKilledNorDeletedUnderItsThread)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component host;
    juce::WaitableEvent goOn;
    std::atomic<bool> ran { false };
    std::atomic<bool> returned { false };

    auto checker = std::make_unique<UpdateChecker> ("Corvelle", "1.0.0", host, nullptr);
    UpdateCheckerTestAccess { *checker }.startJob ([&] (Job& j)
                                                   {
        goOn.wait (10000);  // deaf to the stop request, as a stuck read would be
        UpdateCheckerTestAccess::post (j, [&ran] (UpdateChecker&)
                                       { ran = true; });
        returned = true; });
    checker.reset();
    ASSERT_EQ (Job::alive(), 1);

    const auto start = juce::Time::getMillisecondCounter();
    // Waits at most about 100 ms for stopped jobs. This one is still blocked on goOn, so the call
    // has to give up and leave the job counted and its thread running.
    Job::finishRetired (100);
    EXPECT_LT (msSince (start), 400u);
    EXPECT_FALSE (returned);
    EXPECT_EQ (Job::alive(), 1);

    // Once it ends it takes its job with it, and what it posted does nothing.
    goOn.signal();
    EXPECT_TRUE (pumpUntil ([]
                            { return Job::alive() == 0; },
                            3000));
    EXPECT_TRUE (returned);
    pumpFor (100);
    EXPECT_FALSE (ran);
}

TEST_F (Checker, ClosingDuringTheInstallerCheckStopsTheHashingAtOnce)
{
    // 3 GiB, or 3221225472 bytes. The LL matters: 3 << 30 does not fit a 32-bit int.
    const auto file = bigFile (3LL << 30);
    access().downloadedFile() = file;
    access().installer().size = file.getSize();
    access().installer().sha256 = juce::String::repeatedString ("0", 64);
    // The state is set by hand instead of running a download; the primary button then goes from
    // readyToInstall to verifying, which starts the hashing job.
    access().state() = State::readyToInstall;
    access().primaryClicked();
    ASSERT_EQ (access().state(), State::verifying);
    juce::Thread::sleep (100);
    // Still alive after 100 ms, so the reset below lands in the middle of the hashing and not
    // after it.
    ASSERT_EQ (Job::alive(), 1);

    const auto start = juce::Time::getMillisecondCounter();
    checker.reset();
    ASSERT_TRUE (pumpUntil ([]
                            { return Job::alive() == 0; },
                            1000))
        << "the hashing did not stop";
    // Unlike the tests above, this time covers the job's end and not just the reset. The file is
    // deleted only once no job can have it open.
    EXPECT_LT (msSince (start), 1000u);
    file.deleteFile();
}

TEST_F (Checker, ABuildVersionThatIsNoVersionFailsWithoutAJob)
{
    for (const auto* text : { "1.0.0-beta", "", "1..0", "one" })
    {
        SCOPED_TRACE (text);
        // The new checker is built before the assignment destroys the old one, so for a moment two
        // share the host.
        checker = std::make_unique<UpdateChecker> ("Corvelle", text, host, nullptr);
        // Nothing is pumped after this call, so the failure has to be set before it returns.
        checker->checkNow();
        EXPECT_EQ (access().state(), State::failed);
        EXPECT_EQ (access().failTitle(), "Couldn't check for updates");
        EXPECT_EQ (access().failBody(), "This build's version (" + juce::String (text) + ") is not a version number.");
        EXPECT_EQ (access().job(), nullptr);
        ASSERT_NE (access().card(), nullptr);
        EXPECT_TRUE (access().card()->isVisible());
    }
}

TEST_F (Checker, WhatAVerdictShows)
{
    const auto v12 = *Version::parse ("1.2.0");
    const auto os11 = Version::parse ("11.6");

    struct Case
    {
        const char* name;
        int kind;
        juce::String platformKey;
        std::optional<Version> os;
        int state;
        juce::String title, body;
    };
    // Only the failed rows carry texts. A version that is not listed reads as up to date, and when
    // the system's version is unknown the body leaves out the "this computer has" part.
    const Case cases[] = {
        { "newer", Verdict::updateAvailable, "win-x64", {}, State::updateAvailable, "", "" },
        { "same", Verdict::upToDate, "win-x64", {}, State::upToDate, "", "" },
        { "not listed", Verdict::notListed, "win-x64", {}, State::upToDate, "", "" },
        { "no mac installer", Verdict::noInstaller, "mac-universal", {}, State::failed, "Version 1.2.0 is available", "There is no installer for macOS in this update yet. Please get it from the download page." },
        { "no windows installer", Verdict::noInstaller, "win-x64", {}, State::failed, "Version 1.2.0 is available", "There is no installer for Windows in this update yet. Please get it from the download page." },
        { "no linux installer", Verdict::noInstaller, "linux-x64", {}, State::failed, "Version 1.2.0 is available", "There is no installer for Linux in this update yet. Please get it from the download page." },
        { "older mac", Verdict::needsNewerOs, "mac-universal", os11, State::failed, "Version 1.2.0 needs a newer macOS", "It needs macOS 12.0 or later, and this computer has 11.6. The version you have keeps working." },
        { "unknown system", Verdict::needsNewerOs, "win-x64", {}, State::failed, "Version 1.2.0 needs a newer Windows", "It needs Windows 12.0 or later. The version you have keeps working." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Verdict verdict;
        verdict.kind = c.kind;
        verdict.release.name = "Grovane Corvelle Effect";
        verdict.release.version = v12;
        verdict.installer.minOs = "12.0";
        verdict.installer.size = 10;
        // One checker serves all the cases, so texts from the case before would otherwise show up
        // in this one.
        access().failTitle() = "";
        access().failBody() = "";

        access().checked (verdict, c.platformKey, c.os);
        EXPECT_EQ (access().state(), c.state);
        EXPECT_EQ (access().failTitle(), c.title);
        EXPECT_EQ (access().failBody(), c.body);
        EXPECT_EQ (access().release().name, "Grovane Corvelle Effect");
        EXPECT_EQ (access().installer().size, 10);
        EXPECT_TRUE (access().card()->isVisible());
    }
}

TEST (Sha256Of, MatchesKnownDigestsAndGivesNothingForAnUnreadableFile)
{
    const auto file = juce::File::createTempFile (".bin");
    struct Case
    {
        juce::MemoryBlock bytes;
        const char* digest;
    };
    juce::MemoryBlock million;
    million.setSize (1000000);
    million.fillWith ('a');
    const Case cases[] = {
        { {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { juce::MemoryBlock ("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (const auto& c : cases)
    {
        // appendData adds to what is there, so without a new file the second case would hash the
        // first one's bytes too. Creating it also makes sure the empty case has a file: an empty
        // file has a digest, a missing one gives "".
        file.deleteFile();
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (file.appendData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (sha256Of (file), c.digest);
    }

    // Over several of its chunks: the digest of the whole file.
    juce::MemoryBlock large;
    // 3145745 bytes, an odd length, so reading in chunks of an even size leaves a short last
    // chunk.
    large.setSize ((3 << 20) + 17);
    // 251 is prime, so the pattern does not line up with power-of-two chunks: byte 1048576 is 149,
    // not 0. A chunk skipped, repeated or swapped would change the digest.
    for (size_t i = 0; i < large.getSize(); ++i)
        large[i] = (char) (i % 251);
    ASSERT_TRUE (file.replaceWithData (large.getData(), large.getSize()));
    unsigned char digest[32];
    crypto_hash_sha256 (digest, (const unsigned char*) large.getData(), large.getSize());
    // Group size 0 leaves out the spaces toHexString would otherwise put between bytes.
    EXPECT_EQ (sha256Of (file), juce::String::toHexString (digest, 32, 0));

    file.deleteFile();
    EXPECT_EQ (sha256Of (file), "");
    EXPECT_EQ (sha256Of (file.getParentDirectory()), "");
}

TEST (Sha256Of, StopsWithinAChunkWhenItsThreadIsAskedToExit)
{
    const auto file = bigFile (3LL << 30);
    // A starting text that is not empty, so the empty result checked at the end must come from
    // sha256Of.
    juce::String result = "not yet";
    std::atomic<bool> done { false };

    struct Hasher : juce::Thread
    {
        Hasher (const juce::File& f, juce::String& r, std::atomic<bool>& d) : Thread ("hash"),
                                                                              file (f),
                                                                              result (r),
                                                                              done (d) {}
        void run() override
        {
            result = sha256Of (file);
            // Set after the result, so a false value means the hashing has not returned yet.
            done = true;
        }
        juce::File file;
        juce::String& result;
        std::atomic<bool>& done;
    } hasher (file, result, done);

    hasher.startThread();
    juce::Thread::sleep (100);
    ASSERT_FALSE (done) << "hashed 3 GiB in 100 ms";
    const auto start = juce::Time::getMillisecondCounter();
    // sha256Of gets nothing but the file, so it has to look up the exit flag of the thread it runs
    // on.
    hasher.signalThreadShouldExit();
    EXPECT_TRUE (hasher.waitForThreadToExit (1000));
    EXPECT_LT (msSince (start), 1000u);
    // A digest cut short is not handed out; it gives the same empty text as an unreadable file, so
    // callers cannot tell the two apart. The result is a plain string written by the thread, hence
    // read after the wait.
    EXPECT_EQ (result, "");
    file.deleteFile();
}

TEST (InstallerFileName, ByPlatform)
{
    const auto v = *Version::parse ("1.2.0");
    EXPECT_EQ (installerFileName ("Corvelle", v, "mac-universal"), "Corvelle-1.2.0.pkg");
    EXPECT_EQ (installerFileName ("Corvelle", v, "win-x64"), "Corvelle-1.2.0-Setup.exe");
    // The version keeps the parts it was written with: "2" is not padded to 2.0.0.
    EXPECT_EQ (installerFileName ("Corvelle", *Version::parse ("2"), "win-x64"), "Corvelle-2-Setup.exe");
}

TEST (ProgressPacer, FirstAtOnceThenAtMostOneEvery80MsAndAlwaysTheLastByte)
{
    struct Case
    {
        const char* name;
        juce::uint32 start;
        std::vector<std::pair<juce::uint32, long long>> calls;  // ms after start, bytes
        std::vector<bool> due;
    };
    // The interval runs from the last report that went out: after 80, 159 is too early and 160 is
    // due. The last byte, 100 of 100, passes after only 20 ms. In the wrap case the counter passes
    // zero between 63 and 79 ms. In the last case a report at time 0 still counts as sent, so 0
    // cannot stand for "none yet".
    const Case cases[] = {
        { "the limit", 1000, { { 0, 1 }, { 50, 2 }, { 79, 3 }, { 80, 4 }, { 159, 5 }, { 160, 6 }, { 400, 7 } }, { true, false, false, true, false, true, true } },
        { "the last byte", 1000, { { 0, 1 }, { 10, 99 }, { 20, 100 } }, { true, false, true } },
        { "across the counter's wrap", 0xffffffc0u, { { 0, 1 }, { 63, 2 }, { 79, 3 }, { 80, 4 } }, { true, false, false, true } },
        { "at counter zero", 0, { { 0, 1 }, { 1, 2 } }, { true, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProgressPacer pacer (c.start);
        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (pacer.due (c.start + c.calls[i].first, c.calls[i].second, 100), (bool) c.due[i]);
        }
    }

    // A report every 10 ms for a second: 13 go out, one per 80 ms.
    ProgressPacer pacer (5000);
    int posted = 0;
    // Reports go out at 0, 80, 160 and so on up to 960, which is 12 steps and the first one. The
    // bytes stay far below the total, so the last-byte rule adds none.
    for (juce::uint32 t = 0; t < 1000; t += 10)
        posted += pacer.due (5000 + t, t, 1000000) ? 1 : 0;
    EXPECT_EQ (posted, 13);
}

TEST_F (Checker, ItsPageOpenerReportsFailureWhenNoBrowserCanBeStarted)
{
#if JUCE_LINUX
    // Changing PATH hides only programs looked up through it, and this is an absolute path.
    if (juce::File ("/etc/alternatives/x-www-browser").exists())
        GTEST_SKIP() << "a browser is set up system-wide";

    const auto empty = juce::File::createTempFile ("").getSiblingFile ("corvelle-no-browser");
    ASSERT_TRUE (empty.createDirectory());
    // Copied into a string at once, since setenv may invalidate the pointer getenv returned.
    const juce::String path (std::getenv ("PATH"));
    setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    // EXPECT and not ASSERT, so that a failure still reaches the line restoring PATH, which the
    // whole process shares.
    EXPECT_FALSE (access().seams().openPage ("https://brennmark.test/corvelle"));
    setenv ("PATH", path.toRawUTF8(), 1);
    empty.deleteRecursively();
#else
    GTEST_SKIP() << "would start the browser";
#endif
}

TEST (LaunchInstaller, SaysWhyItCannotOnThisSystem)
{
#if JUCE_LINUX
    // The test does not create this file, so the answer must not depend on finding it.
    EXPECT_EQ (launchInstaller (juce::File ("/tmp/Corvelle-1.2.0-Setup.exe")), "Linux cannot open this installer");
#else
    GTEST_SKIP() << "starts the system installer";
#endif
}
