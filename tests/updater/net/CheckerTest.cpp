// The update checker end to end over real HTTPS: check, download, verify and
// launch against tls_server.py, inside the namespace of run_tls_tests.sh.

#include "tools/updater/ListSigner.h"
#include "updater/CheckerAccess.h"
#include "updater/TextRules.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using namespace brennmark::update;
namespace signing = brennmark::update::signing;
using updatertest::pumpFor;
using updatertest::pumpUntil;
using State = UpdateChecker::State;
using Job = UpdateChecker::Job;

namespace
{
// An unset variable reads as an empty string, the same as one set to nothing, so SetUp can test
// the settings with isNotEmpty.
juce::String env (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

juce::String host() { return env ("CORVELLE_TEST_HOST"); }
juce::File serveDir() { return juce::File (env ("CORVELLE_TEST_SERVE_DIR")); }
juce::File requestLog() { return juce::File (env ("CORVELLE_TEST_REQUEST_LOG")); }
juce::String url (const juce::String& path) { return "https://" + host() + path; }

// Asks the code under test where downloads go, so the tests follow its answer.
// DownloadsGoIntoTheUsersOwnCache works the same path out from the environment and compares the
// two.
juce::File updatesRoot()
{
    return downloadRoot();
}

juce::File workDir() { return juce::File (env ("CORVELLE_TEST_WORK_DIR")); }

// Every installer file in the test's whole folder, wherever it went.
juce::StringArray installersAnywhere()
{
    juce::StringArray paths;
    // Searches every level below the work folder but does not go through links, so a link planted
    // by a test cannot make one file show up under two paths. What the server itself offers is
    // left out.
    for (const auto& f : workDir().findChildFiles (juce::File::findFiles, true, "Corvelle-*", juce::File::FollowSymlinks::no))
        if (! f.isAChildOf (serveDir()))
            paths.add (f.getFullPathName());
    // Directory order is not fixed. Sorting lets two snapshots, taken before and after a step, be
    // compared with ==.
    paths.sort (false);
    return paths;
}

struct stat statOf (const juce::File& f)
{
    struct stat st
    {
    };
    // lstat describes a link itself where stat would describe its target, and isLink depends on
    // that. For a path that does not exist the struct stays zeroed, so its mode is 0 and isLink
    // answers false.
    lstat (f.getFullPathName().toRawUTF8(), &st);
    return st;
}

bool isLink (const juce::File& f)
{
    return S_ISLNK (statOf (f).st_mode);
}

// Counts direct children, both files and folders, so 0 means that nothing at all was written
// there.
int entries (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

// The test server's pattern: byte i is i % 251.
juce::MemoryBlock pattern (size_t size)
{
    juce::MemoryBlock block (size);
    // 251 does not divide the usual block sizes, so a block that is lost, repeated or misplaced
    // changes the hash. With 64 KiB blocks the second one starts at 65536 % 251 = 25, not at 0
    // again.
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (i % 251);
    return block;
}

juce::String sha256Hex (const juce::MemoryBlock& data)
{
    unsigned char digest[32];
    crypto_hash_sha256 (digest, (const unsigned char*) data.getData(), data.getSize());
    // Group size 0 leaves out the spaces JUCE would put between bytes. The result is 64 lower-case
    // digits, the form used in the list and in good.sha256.
    return juce::String::toHexString (digest, 32, 0);
}

// One entry under "platforms" in the served list. An empty minOs leaves the min_os field out
// altogether instead of writing an empty one.
struct Platform
{
    juce::String key, url;
    juce::int64 size;
    juce::String sha256, minOs;
};

// Builds the JSON as plain text without escaping, so the values passed in must hold no quotes or
// backslashes. The list offers the product Corvelle at 1.2.0 and nothing else, and every version
// comparison in these tests rests on that.
juce::String payload (const std::vector<Platform>& platforms)
{
    juce::String items;
    // The separator depends on whether items is still empty, so the first entry gets no comma.
    // Entries sharing a key would both be written, as nothing here merges them.
    for (const auto& p : platforms)
        items << (items.isEmpty() ? "" : ", ") << "\"" << p.key << "\": {\"url\": \"" << p.url << "\", \"size\": " << p.size
              << ", \"sha256\": \"" << p.sha256 << "\"" << (p.minOs.isEmpty() ? juce::String() : ", \"min_os\": \"" + p.minOs + "\"")
              << "}";

    return "{\"schema\": 1, \"issued\": \"2026-12-21\", \"allowed_hosts\": [\"" + host() + "\"], \"products\": {"
                                                                                           "\"Corvelle\": {\"name\": \"Grovane Corvelle Effect\", \"notes\": \"Served by the test server.\", "
                                                                                           "\"page\": \"https://"
           + host() + "/corvelle\", \"version\": \"1.2.0\", \"platforms\": {" + items + "}}}}";
}

// Reads the server's log afresh on each call, one requested path per line, oldest first. Tests
// compare the size before and after a step to show that no request was sent, or look at back() for
// the latest one.
std::vector<juce::String> requests()
{
    juce::StringArray lines;
    lines.addLines (requestLog().loadFileAsString());
    lines.removeEmptyStrings();
    return { lines.begin(), lines.end() };
}

// Direct subfolders of the download root, sorted so that a snapshot from before a download can be
// compared with one from after it.
juce::StringArray folderNames()
{
    juce::StringArray names;
    for (const auto& f : updatesRoot().findChildFiles (juce::File::findDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// Well formed, with 64 hex digits, so a list that carries it is accepted and a mismatch shows up
// only once the downloaded bytes are hashed.
const juce::String kWrongSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Gives each test its own key pair, editor component and checker, with the checker's outside
// dependencies replaced through its seams. The lists are signed with the fixture's key, and
// configure gives the checker the public half, so the signature check runs for real.
class CheckerOverHttps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on with an empty
        // host or folder.
        ASSERT_TRUE (host().isNotEmpty() && serveDir().isDirectory()) << "run through run_tls_tests.sh";
        editor.setSize (960, 600);
        // Must be filled in before make, which serves it. Size and hash both describe the 200000
        // bytes that the server sends for this path.
        good = { "win-x64", url ("/bytes/200000"), 200000, sha256Hex (pattern (200000)), {} };
        make ("Corvelle", "1.0.0");
    }

    void TearDown() override
    {
        // The checker goes first because its launch callback writes to launched and launchedSha,
        // which are declared after it and so would be destroyed before it. The message loop then
        // runs until the remaining jobs have ended, and the folders are deleted after that.
        checker.reset();
        EXPECT_TRUE (pumpUntil ([]
                                { return Job::alive() == 0; },
                                3000))
            << "a job did not end";
        for (const auto& f : made)
            f.deleteRecursively();
    }

    // Replaces the current checker. The new one is built before the old one is destroyed, so for a
    // moment both are attached to the same editor. Changes to seams are lost with the old checker,
    // so tests make theirs after this call; a later serveList simply overrides the good list put
    // up here.
    void make (const juce::String& product, const juce::String& version)
    {
        checker = std::make_unique<UpdateChecker> (product, version, editor, nullptr);
        configure (*checker);
        serveList ({ good });
    }

    // Fixes the key, platform and system name, so results do not depend on the machine that runs
    // the tests. It takes the checker as an argument because one test also sets up a second
    // instance.
    void configure (UpdateChecker& c)
    {
        auto& s = UpdateCheckerTestAccess { c }.seams();
        s.publicKey = key.publicKey;
        s.platformKey = "win-x64";
        s.osName = "Windows 10.0";
        // Hashes the file at the moment of launch, so launchedSha shows what an installer would
        // have run, whatever happens to the file later. The empty string returned means there is
        // no error, and the checker goes on to installerOpen.
        s.launch = [this] (const juce::File& file)
        {
            launched.add (file);
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            launchedSha.add (sha256Hex (data));
            return juce::String();
        };
        s.openPage = [] (const juce::String&)
        { return true; };
    }

    // Made anew on each call, so it refers to the current checker even after make has replaced it.
    // It must not be called once checker has been reset.
    UpdateCheckerTestAccess access() { return { *checker }; }

    // Puts a list signed under the test's key on the server and points the checker at it.
    void serveList (const std::vector<Platform>& platforms, const signing::KeyPair* signer = nullptr, UpdateChecker* c = nullptr)
    {
        // Named by user, as a second user runs these tests too.
        const auto name = "checker" + juce::String ((int) geteuid()) + "-" + juce::String (++lists) + ".json";
        // Each call writes a new file, for example checker1000-3.json for the third list of user
        // 1000, so the path in the request log tells which list was fetched. A failed assertion
        // leaves this function but not the test that called it.
        ASSERT_TRUE (serveDir().getChildFile ("lists").getChildFile (name).replaceWithText (signing::envelope (payload (platforms), signer != nullptr ? *signer : key)));
        UpdateCheckerTestAccess { c != nullptr ? *c : *checker }.seams().listUrl = url ("/lists/" + name);
    }

    // Runs the message loop while it waits and returns false when the time is up. The state is
    // polled, so this suits states that last, such as readyToInstall, better than ones that pass
    // quickly.
    bool waitFor (int state, int ms = 10000)
    {
        return pumpUntil ([this, state]
                          { return access().state() == state; },
                          ms);
    }

    // A check that finds 1.2.0 and the download of its installer.
    void checkAndDownload()
    {
        // Works from readyToInstall as well as from a new checker, so a test can call it several
        // times to replace one download with the next.
        checker->checkNow();
        ASSERT_TRUE (waitFor (State::updateAvailable)) << access().failBody();
        access().primaryClicked();
        // The state has to change within the click itself, as no messages are handled between the
        // two lines.
        ASSERT_EQ (access().state(), State::downloading);
        ASSERT_TRUE (waitFor (State::readyToInstall)) << access().failTitle() << ": " << access().failBody();
        made.add (access().downloadedFile().getParentDirectory());
    }

    // Declared first, so JUCE is running before the editor component is built and until after it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component editor;
    signing::KeyPair key = signing::KeyPair::generate();
    Platform good;
    std::unique_ptr<UpdateChecker> checker;
    juce::Array<juce::File> launched;
    juce::StringArray launchedSha;
    // Folders that TearDown deletes, since a verified download stays on disk when its checker
    // goes. Deleting one that has already been removed does no harm.
    juce::Array<juce::File> made;
    int lists = 0;
};
}  // namespace

TEST_F (CheckerOverHttps, EveryOutcomeOfACheckOnTheCard)
{
    const auto other = signing::KeyPair::generate();
    // Its hash does not matter, because this case ends at the system version check and nothing is
    // downloaded.
    const Platform mac { "mac-universal", url ("/bytes/200000"), 200000, kWrongSha, "12.0" };

    struct Case
    {
        const char* name;
        juce::String product, version, platformKey, osName;
        // Runs after make, so it can replace the list or its address. Null keeps the good list.
        std::function<void()> serve;
        int state;
        juce::String title, body;
    };
    const juce::String answered404 = "The update server answered 404. Check your internet connection and try again, or get "
                                     "the latest version from the download page.";
    // A product missing from the list counts as up to date even though 1.0.0 is below 1.2.0, while
    // a missing platform is a failure that still names the new version. In the macOS case 11.6 is
    // below the 12.0 asked for. The bad signature has to be reported as such and not as a
    // connection problem.
    const Case cases[] = {
        { "newer release", "Corvelle", "1.0.0", "win-x64", "Windows 10.0", nullptr, State::updateAvailable, "", "" },
        { "up to date", "Corvelle", "1.2.0", "win-x64", "Windows 10.0", nullptr, State::upToDate, "", "" },
        { "unlisted product", "Elsewhere", "1.0.0", "win-x64", "Windows 10.0", nullptr, State::upToDate, "", "" },
        { "needs a newer system", "Corvelle", "1.0.0", "mac-universal", "Mac OSX 11.6", [mac, this]
          { serveList ({ mac }); },
          State::failed,
          "Version 1.2.0 needs a newer macOS",
          "It needs macOS 12.0 or later, and this computer has 11.6. The version you have keeps working." },
        { "no installer for this system", "Corvelle", "1.0.0", "linux-x64", "Linux 6.1", nullptr, State::failed, "Version 1.2.0 is available", "There is no installer for Linux in this update yet. Please get it from the download page." },
        { "not found", "Corvelle", "1.0.0", "win-x64", "Windows 10.0", [this]
          { access().seams().listUrl = url ("/status/404"); },
          State::failed,
          "Couldn't check for updates",
          answered404 },
        { "offline", "Corvelle", "1.0.0", "win-x64", "Windows 10.0", [this]
          { access().seams().listUrl = "https://wrong-name.test/updates/manifest.json"; },
          State::failed,
          "Couldn't check for updates",
          "No answer from the update server. Check your internet connection and try again, or get the latest version from the download page." },
        { "list under another key", "Corvelle", "1.0.0", "win-x64", "Windows 10.0", [other, this]
          { serveList ({ good }, &other); },
          State::failed,
          "Couldn't check for updates",
          "The update information could not be verified (the update list's signature does not verify), so nothing was downloaded. Please get the latest version from the download page." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        make (c.product, c.version);
        access().seams().platformKey = c.platformKey;
        access().seams().osName = c.osName;
        if (c.serve)
            c.serve();
        const auto listUrl = access().seams().listUrl;

        checker->checkNow();
        // The check starts inside checkNow, so the state is already checking before any message
        // has been handled.
        EXPECT_EQ (access().state(), State::checking);
        ASSERT_TRUE (pumpUntil ([this]
                                { return access().state() != State::checking; },
                                10000));
        EXPECT_EQ (access().state(), c.state);
        EXPECT_EQ (access().failTitle(), c.title);
        EXPECT_EQ (access().failBody(), c.body);
        EXPECT_TRUE (updatertest::readsCleanly (c.body));
        ASSERT_NE (access().card(), nullptr);
        EXPECT_TRUE (access().card()->isVisible());
        // The wrong name never reaches the test server, so the last line of the log would still
        // belong to an earlier case.
        if (! listUrl.contains ("wrong-name"))
        {
            // The log holds the path without the host, for example /status/404, so the address is
            // cut after the host before comparing.
            EXPECT_EQ (requests().back(), listUrl.fromFirstOccurrenceOf (host(), false, false));
        }
        if (c.state == State::updateAvailable)
        {
            EXPECT_EQ (access().card()->titleLabel.getText(), "Version 1.2.0 is available");
            EXPECT_EQ (access().allowedHosts(), juce::StringArray (host()));
            EXPECT_EQ (access().installer().size, 200000);
        }
    }
}

// The version text is rejected inside checkNow itself, so the state is read without waiting. The
// half second of message handling afterwards gives a stray request time to reach the log.
TEST_F (CheckerOverHttps, ABadVersionTextSendsNoRequest)
{
    const auto before = requests().size();
    make ("Corvelle", "1.0.0 beta");
    checker->checkNow();
    EXPECT_EQ (access().state(), State::failed);
    pumpFor (500);
    EXPECT_EQ (requests().size(), before);
}

TEST_F (CheckerOverHttps, ASecondCheckWhileOneRunsOnlyBringsTheCardBack)
{
    // Holds the answer back for two seconds, so the first check is still running during all the
    // steps up to the cancel.
    access().seams().listUrl = url ("/delay/2");
    checker->checkNow();
    // The same job pointer and generation after the second checkNow show that it neither started
    // another job nor made the first one's answer stale.
    auto* first = access().job();
    const auto generation = access().generation();
    ASSERT_NE (first, nullptr);

    access().card()->setVisible (false);
    checker->checkNow();
    EXPECT_EQ (access().job(), first);
    EXPECT_EQ (access().generation(), generation);
    EXPECT_TRUE (access().card()->isVisible());

    // Cancelled and started again: the first answer, when it comes, is dropped.
    EXPECT_TRUE (access().card()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (access().state(), State::idle);
    serveList ({ good });
    checker->checkNow();
    ASSERT_TRUE (waitFor (State::updateAvailable));
    // Longer than the two-second delay, so the cancelled check's answer has had time to arrive. It
    // is no signed list, so acting on it would move the state away from updateAvailable.
    pumpFor (2500);
    EXPECT_EQ (access().state(), State::updateAvailable);
}

TEST_F (CheckerOverHttps, TheLauncherGetsTheVerifiedFile)
{
    checkAndDownload();
    const auto file = access().downloadedFile();
    EXPECT_EQ (file.getFileName(), "Corvelle-1.2.0-Setup.exe");
    // Each download has a folder of its own directly under the root, with the installer inside,
    // hence two steps up.
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), updatesRoot());
    EXPECT_EQ (access().bytesDone(), 200000);
    EXPECT_DOUBLE_EQ (access().progress(), 1.0);
    EXPECT_EQ (access().card()->primaryButton.getButtonText(), "Open the installer");

    access().primaryClicked();
    // The click leads to a second verification and not straight to the launch, so the file is
    // checked again right before it is opened.
    EXPECT_EQ (access().state(), State::verifying);
    ASSERT_TRUE (waitFor (State::installerOpen)) << access().failBody();
    ASSERT_EQ (launched.size(), 1);
    EXPECT_EQ (launched[0], file);
    EXPECT_EQ (launched[0].getSize(), good.size);
    EXPECT_EQ (launchedSha[0], good.sha256);
    // The file has to stay after a successful launch, since the installer that was opened runs
    // from it.
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (CheckerOverHttps, ANewDownloadRemovesEveryEarlierOneThatNoRunningInstanceHolds)
{
    // Another instance, in its own editor, downloads at the same time.
    juce::Component otherEditor;
    otherEditor.setSize (960, 600);
    // Declared after otherEditor, so if the test stops early the checker is destroyed before the
    // component it is attached to.
    auto other = std::make_unique<UpdateChecker> ("Corvelle", "1.0.0", otherEditor, nullptr);
    UpdateCheckerTestAccess theOther { *other };
    configure (*other);
    const Platform paced { "win-x64", url ("/paced/3932160"), 3932160, sha256Hex (pattern (3932160)), {} };
    // The last argument sends this list to the second checker. The null signer means the fixture's
    // own key.
    serveList ({ paced }, nullptr, other.get());
    other->checkNow();
    ASSERT_TRUE (pumpUntil ([&]
                            { return theOther.state() == State::updateAvailable; },
                            10000));
    theOther.primaryClicked();
    // Once bytes have arrived, the other instance certainly has a folder and holds it, which is
    // the situation the next downloads must respect.
    ASSERT_TRUE (pumpUntil ([&]
                            { return theOther.bytesDone() > 0; },
                            10000));

    // An editor that has since closed left its verified download behind.
    auto closed = DownloadFolder::make ("Corvelle");
    ASSERT_NE (closed.folder, nullptr) << closed.reason;
    const auto leftover = closed.folder->getFile();
    ASSERT_TRUE (leftover.getChildFile ("Corvelle-1.1.0-Setup.exe").create().wasOk());
    // Dropping the object gives up the hold on the folder, as closing an editor would. The path
    // was copied beforehand because the object is gone after this.
    closed.folder.reset();

    checkAndDownload();
    const auto first = access().downloadedFile().getParentDirectory();
    EXPECT_FALSE (leftover.exists());
    // The checker's own earlier download counts as an earlier one too, so this call removes the
    // first folder and uses a new one for the same version.
    checkAndDownload();
    const auto second = access().downloadedFile().getParentDirectory();
    EXPECT_NE (first, second);
    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (access().downloadedFile().existsAsFile());

    // The other instance's download went on undisturbed and verifies.
    ASSERT_TRUE (pumpUntil ([&]
                            { return theOther.state() != State::downloading && theOther.state() != State::verifying; },
                            20000));
    EXPECT_EQ (theOther.state(), State::readyToInstall) << theOther.failBody();
    EXPECT_EQ (theOther.downloadedFile().getSize(), paced.size);
    made.add (theOther.downloadedFile().getParentDirectory());

    // Once it closes, its download is the next one to go.
    const auto othersFolder = theOther.downloadedFile().getParentDirectory();
    other.reset();
    checkAndDownload();
    EXPECT_FALSE (othersFolder.exists());
    EXPECT_TRUE (access().downloadedFile().existsAsFile());
}

TEST_F (CheckerOverHttps, ProgressIsReportedAtMostEvery80MsAndAtTheLastByte)
{
    // 60 chunks of 64 KiB, one every 20 ms: a report for each would be 60.
    const Platform paced { "win-x64", url ("/paced/3932160"), 3932160, sha256Hex (pattern (3932160)), {} };
    serveList ({ paced });
    checker->checkNow();
    ASSERT_TRUE (waitFor (State::updateAvailable));
    access().primaryClicked();

    int reports = 0;
    juce::int64 last = 0;
    const auto start = juce::Time::getMillisecondCounter();
    // Counts each change of bytesDone seen between polls. The bytes are read before the state is
    // tested, so a last report that arrives together with the state change is still counted.
    ASSERT_TRUE (pumpUntil ([&]
                            {
        if (access().bytesDone() != last)
        {
            ++reports;
            last = access().bytesDone();
        }
        return access().state() != State::downloading; },
                            20000));
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    EXPECT_EQ (last, paced.size);
    // The chunks take about 60 x 20 = 1200 ms. Staying above 1000 ms confirms that the server did
    // spread them out, without which the upper limit below would prove little.
    EXPECT_GE (elapsed, 1000u);
    EXPECT_GE (reports, 3);
    // One report per 80 ms, plus two for the first chunk and the last byte. For 1200 ms that
    // allows 1200 / 80 + 2 = 17, far below the 60 chunks.
    EXPECT_LE (reports, (int) (elapsed / 80) + 2) << "over " << elapsed << " ms";
    ASSERT_TRUE (waitFor (State::readyToInstall));
    made.add (access().downloadedFile().getParentDirectory());
}

TEST_F (CheckerOverHttps, DownloadsGoIntoTheUsersOwnCache)
{
    const auto xdg = env ("XDG_CACHE_HOME");
    // The expected place is worked out here from the environment: XDG_CACHE_HOME if set, else
    // .cache in the home folder. Comparing against downloadRoot alone would prove nothing.
    const auto cache = xdg.isNotEmpty() ? juce::File (xdg) : juce::File (env ("HOME")).getChildFile (".cache");
    ASSERT_EQ (updatesRoot(), cache.getChildFile ("Brennmark Updates"));

    checkAndDownload();
    const auto file = access().downloadedFile();
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), updatesRoot());
    for (const auto& f : { updatesRoot(), file.getParentDirectory(), file })
    {
        SCOPED_TRACE (f.getFullPathName());
        EXPECT_EQ (statOf (f).st_uid, geteuid());
        // 077 covers every right of the group and of others. Mode 0700 gives 0 and passes, while
        // 0755 gives 055 and fails.
        EXPECT_EQ (statOf (f).st_mode & 077, 0u) << "others can reach it";
    }

    access().primaryClicked();
    ASSERT_TRUE (waitFor (State::installerOpen)) << access().failBody();
    ASSERT_EQ (launched.size(), 1);
    EXPECT_EQ (launchedSha[0], good.sha256);
}

TEST_F (CheckerOverHttps, ADownloadRootThatIsNotTheUsersAloneIsRefusedWithNothingWritten)
{
    const auto root = updatesRoot();
    const auto aside = root.getSiblingFile ("updates set aside");
    // A root that already exists is moved away, so each case can create its own at that path. It
    // is moved back at the end of the test.
    ASSERT_TRUE (! root.exists() || root.moveFileTo (aside));
    const auto elsewhere = workDir().getChildFile ("elsewhere");
    const auto path = root.getFullPathName();

    struct Case
    {
        const char* name;
        std::function<void()> make;
        juce::String reason;
    };
    const Case cases[] = {
        { "a link to a folder of the user's", [&]
          { ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), path.toRawUTF8()), 0); },
          "the folder " + path + " is a symbolic link" },
        { "another user's", [&]
          { ASSERT_EQ (mkdir (path.toRawUTF8(), 0700), 0);
            // Picks an owner other than the user running the test. Giving a folder away needs
            // root, so the loop skips this case for everyone else.
            ASSERT_EQ (chown (path.toRawUTF8(), geteuid() == 0 ? 54321 : 0, 0), 0); },
          "the folder " + path + " belongs to another user" },
        { "writable by others", [&]
          { ASSERT_EQ (mkdir (path.toRawUTF8(), 0700), 0);
            // A separate chmod is needed because the umask takes bits away from the mode passed to
            // mkdir.
            ASSERT_EQ (chmod (path.toRawUTF8(), 0777), 0); },
          "the folder " + path + " can be changed by other users" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (juce::String (c.name) == "another user's" && geteuid() != 0)
            continue;  // only root can give a folder away

        ASSERT_TRUE (elsewhere.createDirectory());
        c.make();
        const auto installers = installersAnywhere();
        checker->checkNow();
        ASSERT_TRUE (waitFor (State::updateAvailable));
        // Taken after the check, so the request for the list is already counted and only one for
        // the installer could raise the number.
        const auto before = requests().size();

        access().primaryClicked();
        ASSERT_TRUE (waitFor (State::failed));
        EXPECT_EQ (access().failTitle(), "Download refused");
        EXPECT_EQ (access().failBody(), folderRefusedText (c.reason));
        pumpFor (200);
        EXPECT_EQ (requests().size(), before) << "the installer was asked for";
        EXPECT_EQ (entries (elsewhere), 0);
        // If the root is a link, its entries are those of elsewhere, which were counted just
        // above.
        if (! isLink (root))
        {
            EXPECT_EQ (entries (root), 0);
        }
        EXPECT_EQ (installersAnywhere(), installers);

        // The path has to be free again for the next case, as symlink and mkdir both fail on a
        // name that exists. For a link, the link itself is deleted and not the folder it points
        // to.
        if (isLink (root))
            ASSERT_TRUE (root.deleteFile());
        else
            ASSERT_TRUE (root.deleteRecursively());
        elsewhere.deleteRecursively();
    }

    ASSERT_TRUE (! aside.exists() || aside.moveFileTo (root));
}

// The installer's answer comes a second late (/delay/1 sends "late"): time
// enough to do something to the new download folder while the request waits.
class WhileTheRequestWaits : public CheckerOverHttps
{
protected:
    // Size and hash match the four bytes that will be sent, so a refusal in these tests cannot
    // come from the content.
    const Platform late { "win-x64", url ("/delay/1"), 4, sha256Hex (juce::MemoryBlock ("late", 4)), {} };

    // Starts the download and returns its new folder, once it is there.
    juce::File startDownload()
    {
        // Uses EXPECT throughout because gtest's ASSERT macros work only in functions that return
        // void. If no folder appears the result is an empty File, which callers must check for.
        serveList ({ late });
        checker->checkNow();
        EXPECT_TRUE (waitFor (State::updateAvailable));
        // Folders from earlier cases may still be there, so the new one is recognised by not being
        // in this snapshot.
        juce::StringArray before;
        for (const auto& f : updatesRoot().findChildFiles (juce::File::findDirectories, false))
            before.add (f.getFullPathName());

        access().primaryClicked();
        juce::File folder;
        EXPECT_TRUE (pumpUntil ([&]
                                {
            for (const auto& f : updatesRoot().findChildFiles (juce::File::findDirectories, false, "Corvelle-*"))
                if (! before.contains (f.getFullPathName()))
                    folder = f;
            return folder != juce::File(); },
                                3000));
        // If the answer had already arrived, whatever the test did to the folder next would come
        // too late to prove anything.
        EXPECT_EQ (access().state(), State::downloading) << "the request did not wait";
        return folder;
    }
};

TEST_F (WhileTheRequestWaits, AFolderSwappedForALinkOrAnotherUsersFolderTakesNothing)
{
    const auto moved = workDir().getChildFile ("moved");
    const auto decoy = workDir().getChildFile ("decoy");

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> swap;
        juce::String reason;  // with @ for the folder's path
    };
    const Case cases[] = {
        { "a link to a folder of the user's", [&] (const juce::File& folder)
          { ASSERT_EQ (symlink (decoy.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0); },
          "the folder @ is a symbolic link" },
        { "another user's folder", [&] (const juce::File& folder)
          { ASSERT_EQ (mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
            ASSERT_EQ (chown (folder.getFullPathName().toRawUTF8(), geteuid() == 0 ? 54321 : 0, 0), 0); },
          "the folder @ belongs to another user" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (juce::String (c.name) == "another user's folder" && geteuid() != 0)
            continue;

        ASSERT_TRUE (decoy.createDirectory());
        make ("Corvelle", "1.0.0");
        const auto installers = installersAnywhere();
        const auto folder = startDownload();
        ASSERT_NE (folder, juce::File());
        // Moves the real folder away, still empty, so something else can take its path. Both
        // places are checked later: the moved folder for writes that followed the old folder, and
        // the decoy for writes that followed the path.
        ASSERT_EQ (rename (folder.getFullPathName().toRawUTF8(), moved.getFullPathName().toRawUTF8()), 0);
        c.swap (folder);

        ASSERT_TRUE (waitFor (State::failed, 5000));
        // The title differs from the "Download refused" of a bad root, because here the request
        // was already under way when the folder changed.
        EXPECT_EQ (access().failTitle(), "The download didn't finish");
        // The folder's name is not known until the download starts, so the table holds @ and the
        // path is filled in here.
        EXPECT_EQ (access().failBody(), downloadFailedText (c.reason.replace ("@", folder.getFullPathName())));
        EXPECT_EQ (entries (decoy), 0);
        EXPECT_EQ (entries (moved), 0);
        EXPECT_EQ (installersAnywhere(), installers);

        // A link is removed by itself first, after which deleteRecursively finds nothing at the
        // path. In the other case it removes the folder that took its place.
        if (isLink (folder))
        {
            ASSERT_TRUE (folder.deleteFile());
        }
        folder.deleteRecursively();
        moved.deleteRecursively();
        decoy.deleteRecursively();
    }
}

TEST_F (WhileTheRequestWaits, AFileOfTheInstallersNameIsNeitherAppendedToNorKept)
{
    const auto precious = workDir().getChildFile ("precious.txt");

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> plant;
    };
    const Case cases[] = {
        { "a file", [] (const juce::File& installer)
          { ASSERT_TRUE (installer.replaceWithText ("planted ")); } },
        { "a link to another file", [&] (const juce::File& installer)
          { ASSERT_EQ (symlink (precious.getFullPathName().toRawUTF8(), installer.getFullPathName().toRawUTF8()), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (precious.replaceWithText ("precious"));
        make ("Corvelle", "1.0.0");
        const auto folder = startDownload();
        ASSERT_NE (folder, juce::File());
        // The name the checker will give the installer, so the planted file stands exactly where
        // the download has to go.
        const auto installer = folder.getChildFile ("Corvelle-1.2.0-Setup.exe");
        c.plant (installer);

        ASSERT_TRUE (waitFor (State::readyToInstall, 5000)) << access().failTitle() << ": " << access().failBody();
        EXPECT_EQ (access().downloadedFile(), installer);
        EXPECT_FALSE (isLink (installer));
        // Appending to the planted file would give "planted late". The unchanged precious text
        // shows that nothing was written through the link either.
        EXPECT_EQ (installer.loadFileAsString(), "late");
        EXPECT_EQ (precious.loadFileAsString(), "precious");
        made.add (folder);
    }
}

TEST_F (CheckerOverHttps, ARefusedInstallerHostMakesNoFolderAndNoRequest)
{
    checker->checkNow();
    ASSERT_TRUE (waitFor (State::updateAvailable));
    const auto folders = folderNames();
    const auto before = requests().size();

    // Changed after the list was verified, so the installer's address, still on the test host, no
    // longer matches. The refusal has to come before a folder is made or a request sent.
    access().allowedHosts() = juce::StringArray ("elsewhere.test");
    access().primaryClicked();
    ASSERT_TRUE (waitFor (State::failed));
    EXPECT_EQ (access().failTitle(), "Download refused");
    EXPECT_EQ (access().failBody(), "The installer's address is not one we trust.");
    pumpFor (200);
    EXPECT_EQ (folderNames(), folders);
    EXPECT_EQ (requests().size(), before);
}

TEST_F (CheckerOverHttps, DownloadsThatFailLeaveNoFolder)
{
    const juce::String unverified = "It did not match the signed update information, so it was deleted and not opened. Try "
                                    "again, or get the installer from the download page.";
    struct Case
    {
        const char* name;
        Platform platform;
        juce::String title, body;
    };
    // The first case receives all 200000 bytes and fails on the hash. The second gets 40000 of
    // 100000, and the third gets an error status, so neither is complete and both are reported as
    // unfinished and not as unverified.
    const Case cases[] = {
        { "wrong hash", { "win-x64", url ("/bytes/200000"), 200000, kWrongSha, {} }, "The download could not be verified", unverified },
        { "cut off", { "win-x64", url ("/short/40000/100000"), 100000, kWrongSha, {} }, "The download didn't finish", "The download stopped part way (40000 of 100000 bytes). Nothing was installed. Try again, or get the installer from the download page." },
        { "not found", { "win-x64", url ("/status/404"), 100, kWrongSha, {} }, "The download didn't finish", "The update server answered 404. Nothing was installed. Try again, or get the installer from the download page." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        make ("Corvelle", "1.0.0");
        serveList ({ c.platform });
        const auto folders = folderNames();
        const auto installers = installersAnywhere();
        checker->checkNow();
        ASSERT_TRUE (waitFor (State::updateAvailable));
        access().primaryClicked();
        ASSERT_TRUE (waitFor (State::failed));
        EXPECT_EQ (access().failTitle(), c.title);
        EXPECT_EQ (access().failBody(), c.body);
        EXPECT_TRUE (updatertest::readsCleanly (c.body));
        EXPECT_EQ (folderNames(), folders);
        // Searches the whole work folder, so an installer file left outside the download root
        // would be noticed too.
        EXPECT_EQ (installersAnywhere(), installers) << "an installer file was left";
        EXPECT_EQ (access().downloadedFile(), juce::File());
    }
}

TEST_F (CheckerOverHttps, AFileSwappedBeforeOpeningIsRefusedAndNotLaunched)
{
    checkAndDownload();
    const auto file = access().downloadedFile();
    // Zeros of exactly the expected length, so a size check would pass and only hashing the file
    // again can tell that it was swapped.
    juce::MemoryBlock other (200000, true);
    ASSERT_TRUE (file.replaceWithData (other.getData(), other.getSize()));

    access().primaryClicked();
    ASSERT_TRUE (waitFor (State::failed));
    EXPECT_EQ (access().failTitle(), "The download could not be verified");
    EXPECT_TRUE (launched.isEmpty());
    EXPECT_FALSE (file.getParentDirectory().exists());
    EXPECT_EQ (access().downloadedFile(), juce::File());
}

TEST_F (CheckerOverHttps, AFailedLaunchNamesWhereTheFileIsKept)
{
    // Set after SetUp has made the checker and kept, as checkAndDownload does not make a new one.
    access().seams().launch = launchInstaller;  // on Linux: never opens
    checkAndDownload();
    const auto file = access().downloadedFile();

    access().primaryClicked();
    ASSERT_TRUE (waitFor (State::failed));
    EXPECT_EQ (access().failTitle(), "The installer didn't open");
    EXPECT_EQ (access().failBody(), "Linux cannot open this installer. It is saved at " + file.getFullPathName() + " -- you can open it from there, or get it from the download page.");
    // Unlike a failed verification, a failed launch keeps the file, because the message tells the
    // user to open it from there.
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (access().card()->primaryButton.getButtonText(), "Open download page");
}

TEST_F (CheckerOverHttps, CancellingOrClosingMidDownloadStopsWithinASecond)
{
    // Large and slow enough that the download is still running when it is stopped, which the check
    // of bytesDone against the size confirms.
    const Platform slow { "win-x64", url ("/slow/4194304"), 4194304, sha256Hex (pattern (4194304)), {} };

    for (const bool close : { false, true })
    {
        SCOPED_TRACE (close ? "editor closed" : "cancelled");
        make ("Corvelle", "1.0.0");
        serveList ({ slow });
        const auto folders = folderNames();
        checker->checkNow();
        ASSERT_TRUE (waitFor (State::updateAvailable));
        access().primaryClicked();
        ASSERT_TRUE (pumpUntil ([this]
                                { return access().bytesDone() > 0; },
                                10000));
        EXPECT_LT (access().bytesDone(), slow.size);
        // Sizes are shown in decimal units: 4194304 / 1000000 rounds to 4.2, whereas dividing by
        // 1024 twice would give 4.0.
        EXPECT_EQ (access().card()->progressLabel.getText().fromFirstOccurrenceOf (" of ", false, false), "4.2 MB");
        EXPECT_EQ (folderNames().size(), folders.size() + 1);

        const auto start = juce::Time::getMillisecondCounter();
        if (close)
        {
            checker.reset();
            // The checker's destructor has to take its card out of the editor, which lives on.
            // From here on access() must not be used in this round.
            EXPECT_EQ (editor.getNumChildComponents(), 0);
        }
        else
        {
            // Calls the button's handler directly, so the cancel runs to its end here and the
            // state can be read at once.
            access().card()->secondaryButton.onClick();
            EXPECT_EQ (access().state(), State::idle);
        }
        // Measures the call itself: neither cancelling nor closing may hold up the message thread
        // until the download has ended.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
        // The job can outlive the cancel, and even the checker, so it gets a second of its own to
        // end. After that its folder must be gone too.
        EXPECT_TRUE (pumpUntil ([]
                                { return Job::alive() == 0; },
                                1000))
            << "the download did not stop";
        pumpFor (200);
        EXPECT_EQ (folderNames(), folders);
    }
}
