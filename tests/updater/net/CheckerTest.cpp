// The update checker end to end over real HTTPS: check, download, verify and
// launch against tls_server.py, inside the namespace of run_tls_tests.sh.

#include "tools/updater/ListSigner.h"
#include "updater/CheckerAccess.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <cstdlib>

using namespace brennmark::update;
namespace signing = brennmark::update::signing;
using updatertest::pumpFor;
using updatertest::pumpUntil;
using State = UpdateChecker::State;
using Job = UpdateChecker::Job;

namespace
{
// An unset variable gives an empty string, which SetUp turns into a message naming the script to
// run.
juce::String env (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

juce::String host() { return env ("CORVELLE_TEST_HOST"); }
juce::File serveDir() { return juce::File (env ("CORVELLE_TEST_SERVE_DIR")); }
juce::File requestLog() { return juce::File (env ("CORVELLE_TEST_REQUEST_LOG")); }
juce::String url (const juce::String& path) { return "https://" + host() + path; }

// Has to be the folder the checker downloads into. If the two drifted apart, folderNames would
// look at an unrelated place and the comparisons before and after a failed download would pass
// without proving a thing.
juce::File updatesRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Brennmark Updates");
}

// The test server's pattern: byte i is i % 251.
juce::MemoryBlock pattern (size_t size)
{
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (i % 251);
    return block;
}

juce::String sha256Hex (const juce::MemoryBlock& data)
{
    unsigned char digest[32];
    crypto_hash_sha256 (digest, (const unsigned char*) data.getData(), data.getSize());
    return juce::String::toHexString (digest, 32, 0);
}

struct Platform
{
    juce::String key, url;
    juce::int64 size;
    juce::String sha256, minOs;
};

// Builds the list's JSON as text, without escaping, so the values passed in must hold no quotes or
// backslashes. The one allowed host is the test server. An empty minOs leaves "min_os" out
// altogether instead of writing an empty value.
juce::String payload (const std::vector<Platform>& platforms)
{
    juce::String items;
    for (const auto& p : platforms)
        items << (items.isEmpty() ? "" : ", ") << "\"" << p.key << "\": {\"url\": \"" << p.url << "\", \"size\": " << p.size
              << ", \"sha256\": \"" << p.sha256 << "\"" << (p.minOs.isEmpty() ? juce::String() : ", \"min_os\": \"" + p.minOs + "\"")
              << "}";

    return "{\"schema\": 1, \"issued\": \"2026-12-21\", \"allowed_hosts\": [\"" + host() + "\"], \"products\": {"
                                                                                           "\"Corvelle\": {\"name\": \"Grovane Corvelle Effect\", \"notes\": \"Served by the test server.\", "
                                                                                           "\"page\": \"https://"
           + host() + "/corvelle\", \"version\": \"1.2.0\", \"platforms\": {" + items + "}}}}";
}

// Reads the server's log afresh on each call, one entry per line that is not blank, so counts
// taken before and after an action tell whether it reached the server.
std::vector<juce::String> requests()
{
    juce::StringArray lines;
    lines.addLines (requestLog().loadFileAsString());
    lines.removeEmptyStrings();
    return { lines.begin(), lines.end() };
}

// Sorted, so that two snapshots compare equal whatever order the file system lists the folders in.
juce::StringArray folderNames()
{
    juce::StringArray names;
    for (const auto& f : updatesRoot().findChildFiles (juce::File::findDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// Has the proper form of 64 hex digits, so a list with it is accepted and the mismatch only comes
// out once the file has been downloaded.
const juce::String kWrongSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Gives each test a checker that trusts the test's own key, reads lists written into the server's
// folder and records launches instead of running anything. Tests drive it through access() and
// wait with pumpUntil, since results arrive while messages are being pumped.
class CheckerOverHttps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host().isNotEmpty() && serveDir().isDirectory()) << "run through run_tls_tests.sh";
        editor.setSize (960, 600);
        // The hash is worked out here from the same i % 251 pattern that the server sends, so the
        // download verifies without a stored file.
        good = { "win-x64", url ("/bytes/200000"), 200000, sha256Hex (pattern (200000)), {} };
        make ("Corvelle", "1.0.0");
    }

    void TearDown() override
    {
        // The checker goes first and its jobs are waited for next, because a job can outlive its
        // checker and might still be writing to the folders deleted below. The count is static, so
        // it also takes in jobs of checkers that make() replaced.
        checker.reset();
        EXPECT_TRUE (pumpUntil ([]
                                { return Job::alive() == 0; },
                                3000))
            << "a job did not end";
        for (const auto& f : made)
            f.deleteRecursively();
    }

    // Can be called again within a test: the new checker is built before the assignment destroys
    // the old one, so both briefly share the editor. The seams belong to the checker and are
    // therefore set anew each time, with serveList last because it writes the list address into
    // them.
    void make (const juce::String& product, const juce::String& version)
    {
        checker = std::make_unique<UpdateChecker> (product, version, editor, nullptr);
        auto& s = access().seams();
        s.publicKey = key.publicKey;
        s.platformKey = "win-x64";
        s.osName = "Windows 10.0";
        // Hashes the file at the moment of the launch, so the record shows what the installer
        // would have been at that point, not what lies on disk later. The empty result stands for
        // a launch that worked.
        s.launch = [this] (const juce::File& file)
        {
            launched.add (file);
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            launchedSha.add (sha256Hex (data));
            return juce::String();
        };
        s.openPage = [] (const juce::String&) {};
        serveList ({ good });
    }

    UpdateCheckerTestAccess access() { return { *checker }; }

    // Puts a list signed under the test's key on the server and points the checker at it.
    void serveList (const std::vector<Platform>& platforms, const signing::KeyPair* signer = nullptr)
    {
        const auto name = "checker" + juce::String (++lists) + ".json";
        ASSERT_TRUE (serveDir().getChildFile ("lists").getChildFile (name).replaceWithText (signing::envelope (payload (platforms), signer != nullptr ? *signer : key)));
        access().seams().listUrl = url ("/lists/" + name);
    }

    bool waitFor (int state, int ms = 10000)
    {
        return pumpUntil ([this, state]
                          { return access().state() == state; },
                          ms);
    }

    // A check that finds 1.2.0 and the download of its installer.
    void checkAndDownload()
    {
        checker->checkNow();
        ASSERT_TRUE (waitFor (State::updateAvailable)) << access().failBody();
        access().primaryClicked();
        ASSERT_EQ (access().state(), State::downloading);
        ASSERT_TRUE (waitFor (State::readyToInstall)) << access().failTitle() << ": " << access().failBody();
        // A finished download stays on disk, so its folder is noted for TearDown to remove.
        made.add (access().downloadedFile().getParentDirectory());
    }

    // Members are destroyed in reverse order: JUCE has to be up before the editor and the checker
    // exist and stay up until both are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component editor;
    signing::KeyPair key = signing::KeyPair::generate();
    Platform good;
    std::unique_ptr<UpdateChecker> checker;
    juce::Array<juce::File> launched;
    juce::StringArray launchedSha;
    juce::Array<juce::File> made;
    int lists = 0;
};
}  // namespace

TEST_F (CheckerOverHttps, EveryOutcomeOfACheckOnTheCard)
{
    const auto other = signing::KeyPair::generate();
    // Its minimum of 12.0 is above the 11.6 of that row, so the check ends before the wrong hash
    // could matter.
    const Platform mac { "mac-universal", url ("/bytes/200000"), 200000, kWrongSha, "12.0" };

    struct Case
    {
        const char* name;
        juce::String product, version, platformKey, osName;
        std::function<void()> serve;
        int state;
        juce::String title, body;
    };
    const juce::String noAnswer = "No answer from the update server (the update server answered 404). Check your internet "
                                  "connection and try again, or get the latest version from the download page.";
    // Rows without a serve function use the list that make() published. A product the list does
    // not name ends as upToDate, not as a failure. Title and body are the failure texts and stay
    // empty in the other states.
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
        { "no answer", "Corvelle", "1.0.0", "win-x64", "Windows 10.0", [this]
          { access().seams().listUrl = url ("/status/404"); },
          State::failed,
          "Couldn't check for updates",
          noAnswer },
        { "list under another key", "Corvelle", "1.0.0", "win-x64", "Windows 10.0", [other, this]
          { serveList ({ good }, &other); },
          State::failed,
          "Couldn't check for updates",
          "The update information could not be verified (the update list's signature does not verify), so nothing was downloaded. Please get the latest version from the download page." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The order matters: make() replaces the checker and with it the seams, and serve then
        // overrides the list address that make() set. The address is read last so that it is the
        // one really fetched.
        make (c.product, c.version);
        access().seams().platformKey = c.platformKey;
        access().seams().osName = c.osName;
        if (c.serve)
            c.serve();
        const auto listUrl = access().seams().listUrl;

        checker->checkNow();
        EXPECT_EQ (access().state(), State::checking);
        ASSERT_TRUE (pumpUntil ([this]
                                { return access().state() != State::checking; },
                                10000));
        EXPECT_EQ (access().state(), c.state);
        EXPECT_EQ (access().failTitle(), c.title);
        EXPECT_EQ (access().failBody(), c.body);
        ASSERT_NE (access().card(), nullptr);
        EXPECT_TRUE (access().card()->isVisible());
        // What follows the host is the path as logged, such as "/lists/checker2.json". Being the
        // last entry, it also shows that the check fetched no installer.
        EXPECT_EQ (requests().back(), listUrl.fromFirstOccurrenceOf (host(), false, false));
        if (c.state == State::updateAvailable)
        {
            EXPECT_EQ (access().card()->titleLabel.getText(), "Version 1.2.0 is available");
            EXPECT_EQ (access().allowedHosts(), juce::StringArray (host()));
            EXPECT_EQ (access().installer().size, 200000);
        }
    }
}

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
    access().seams().listUrl = url ("/delay/2");
    checker->checkNow();
    auto* first = access().job();
    // Compared as well as the pointer, since a new job could be given the address of a freed one.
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
    // Gives the delayed answer of the cancelled check time to come in while the newer result is
    // showing.
    pumpFor (2500);
    EXPECT_EQ (access().state(), State::updateAvailable);
}

TEST_F (CheckerOverHttps, TheLauncherGetsTheVerifiedFile)
{
    checkAndDownload();
    const auto file = access().downloadedFile();
    EXPECT_EQ (file.getFileName(), "Corvelle-1.2.0-Setup.exe");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), updatesRoot());
    EXPECT_EQ (access().bytesDone(), 200000);
    EXPECT_DOUBLE_EQ (access().progress(), 1.0);
    EXPECT_EQ (access().card()->primaryButton.getButtonText(), "Open the installer");

    access().primaryClicked();
    // The file is verified again at the click, after having been verified once on download,
    // because it may have changed in between.
    EXPECT_EQ (access().state(), State::verifying);
    ASSERT_TRUE (waitFor (State::installerOpen)) << access().failBody();
    ASSERT_EQ (launched.size(), 1);
    EXPECT_EQ (launched[0], file);
    EXPECT_EQ (launched[0].getSize(), good.size);
    EXPECT_EQ (launchedSha[0], good.sha256);
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (CheckerOverHttps, ASecondDownloadRemovesOnlyThisCheckersFirst)
{
    // Another instance's download, of the same product, that must stay.
    const auto foreign = updatesRoot().getChildFile ("Corvelle-0123456789abcdef");
    ASSERT_TRUE (foreign.getChildFile ("Corvelle-1.2.0-Setup.exe").create().wasOk());
    made.add (foreign);

    // Both downloads are of the same product and version, so a cleanup that went by folder name
    // would take the foreign folder along with the first one.
    checkAndDownload();
    const auto first = access().downloadedFile().getParentDirectory();
    checkAndDownload();
    const auto second = access().downloadedFile().getParentDirectory();

    EXPECT_NE (first, second);
    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (access().downloadedFile().existsAsFile());
    EXPECT_TRUE (foreign.getChildFile ("Corvelle-1.2.0-Setup.exe").existsAsFile());
}

TEST_F (CheckerOverHttps, ARefusedInstallerHostMakesNoFolderAndNoRequest)
{
    checker->checkNow();
    ASSERT_TRUE (waitFor (State::updateAvailable));
    const auto folders = folderNames();
    const auto before = requests().size();

    // Replaced behind the checker's back, since the lists served here name the server's own host
    // as allowed and would not lead to a refusal.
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
    // The first row delivers the listed 200000 bytes and fails on the hash alone. The other two
    // fail earlier, on a byte count of 40000 out of 100000 and on the status, so their hash plays
    // no part.
    const Case cases[] = {
        { "wrong hash", { "win-x64", url ("/bytes/200000"), 200000, kWrongSha, {} }, "The download could not be verified", unverified },
        { "cut off", { "win-x64", url ("/short/40000/100000"), 100000, kWrongSha, {} }, "The download didn't finish", "The update could not be downloaded (the download stopped part way (40000 of 100000 bytes)). Nothing was installed. Try again, or get the installer from the download page." },
        { "not found", { "win-x64", url ("/status/404"), 100, kWrongSha, {} }, "The download didn't finish", "The update could not be downloaded (the update server answered 404). Nothing was installed. Try again, or get the installer from the download page." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        make ("Corvelle", "1.0.0");
        serveList ({ c.platform });
        const auto folders = folderNames();
        checker->checkNow();
        ASSERT_TRUE (waitFor (State::updateAvailable));
        access().primaryClicked();
        ASSERT_TRUE (waitFor (State::failed));
        EXPECT_EQ (access().failTitle(), c.title);
        EXPECT_EQ (access().failBody(), c.body);
        EXPECT_EQ (folderNames(), folders);
        EXPECT_EQ (access().downloadedFile(), juce::File());
    }
}

TEST_F (CheckerOverHttps, AFileSwappedBeforeOpeningIsRefusedAndNotLaunched)
{
    checkAndDownload();
    const auto file = access().downloadedFile();
    // Zeros of the same length as the real file: the size still matches, so the hash has to catch
    // the swap.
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
    // Replaces the recording stub with the real launcher. The file has passed verification by the
    // time this fails, so it is kept and its path is shown, unlike a file with a wrong hash.
    access().seams().launch = launchInstaller;  // on Linux: never opens
    checkAndDownload();
    const auto file = access().downloadedFile();

    access().primaryClicked();
    ASSERT_TRUE (waitFor (State::failed));
    EXPECT_EQ (access().failTitle(), "The installer didn't open");
    EXPECT_EQ (access().failBody(), "Linux cannot open this installer. It is saved at " + file.getFullPathName() + " -- you can open it from there, or get it from the download page.");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (access().card()->primaryButton.getButtonText(), "Open download page");
}

TEST_F (CheckerOverHttps, CancellingOrClosingMidDownloadStopsWithinASecond)
{
    // Slow enough to be caught part way. The hash is right but is never reached, because both
    // rounds stop the transfer.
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
        // Waits for the first bytes, so that the folder exists and a transfer is really under way
        // when it is stopped.
        ASSERT_TRUE (pumpUntil ([this]
                                { return access().bytesDone() > 0; },
                                10000));
        EXPECT_LT (access().bytesDone(), slow.size);
        // Megabytes are decimal here: 4194304 / 1000000 rounds to 4.2, where binary ones would
        // give 4.0.
        EXPECT_EQ (access().card()->progressLabel.getText().fromFirstOccurrenceOf (" of ", false, false), "4.2 MB");
        EXPECT_EQ (folderNames().size(), folders.size() + 1);

        // Times the click or the destructor itself, neither of which may wait for the rest of the
        // transfer. The unsigned difference stays right if the counter wraps.
        const auto start = juce::Time::getMillisecondCounter();
        if (close)
        {
            // access() dereferences the checker, so it must not be used from here on in this
            // round. The card was the editor's one child and goes with it.
            checker.reset();
            EXPECT_EQ (editor.getNumChildComponents(), 0);
        }
        else
        {
            access().card()->secondaryButton.onClick();
            EXPECT_EQ (access().state(), State::idle);
        }
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
        EXPECT_TRUE (pumpUntil ([]
                                { return Job::alive() == 0; },
                                1000))
            << "the download did not stop";
        pumpFor (200);
        EXPECT_EQ (folderNames(), folders);
    }
}
