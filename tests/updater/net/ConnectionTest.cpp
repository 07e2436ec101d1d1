// Runs inside the namespace that run_tls_tests.sh makes, against tls_server.py.

#include "tools/updater/ListSigner.h"
#include "updater/Connection.h"
#include "updater/ListCases.h"
#include "updater/Manifest.h"
#include "updater/UpdateChecker.h"
#include "updater/UpdateSettings.h"
#include "updater/Verdict.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <thread>

using namespace brennmark::update;
namespace signing = brennmark::update::signing;

namespace
{
const juce::String kNoAnswer = "no answer from the update server";
const juce::String kDiskFull = "could not write the download (is the disk full?)";

juce::String env (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

struct Env
{
    juce::String host = env ("CORVELLE_TEST_HOST");
    juce::File serve { env ("CORVELLE_TEST_SERVE_DIR") };
    juce::File small { env ("CORVELLE_TEST_SMALL_DIR") };
    juce::String listKey = env ("CORVELLE_TEST_LIST_KEY");

    juce::String url (const juce::String& path) const { return "https://" + host + path; }
};

// Built on the first call and kept for the whole run. C++ lets one thread build it while others
// wait, which matters as workers below call this too.
const Env& testEnv()
{
    static const Env e;
    return e;
}

// Byte i of every pattern route is i % 251.
::testing::AssertionResult holdsPattern (const void* data, size_t size)
{
    // Read as unsigned because the pattern goes up to 250; a signed char would turn values above
    // 127 negative and never match.
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char> (i % 251))
            return ::testing::AssertionFailure() << "byte " << i << " differs";

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult fileHoldsPattern (const juce::File& file, juce::int64 size)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return ::testing::AssertionFailure() << "cannot read " << file.getFullPathName();

    // Compared before the contents, so a cut-off file is reported by its length instead of passing
    // on the bytes it does have.
    if (static_cast<juce::int64> (data.getSize()) != size)
        return ::testing::AssertionFailure() << "holds " << data.getSize() << " bytes, not " << size;

    return holdsPattern (data.getData(), data.getSize());
}

class Https : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (testEnv().host.isNotEmpty() && testEnv().serve.isDirectory())
            << "run through run_tls_tests.sh, which sets up the server";
        folder = juce::File::createTempFile ("").getSiblingFile ("corvelle-dl-" + juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_TRUE (folder.createDirectory());
        // The user's alone, or downloads into it are refused.
        ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};
}  // namespace

TEST_F (Https, TheProductsOwnListArrivesVerifiesAndLeadsToItsInstaller)
{
    std::array<unsigned char, 32> key {};
    ASSERT_TRUE (signing::fromHex (testEnv().listKey, key.data(), key.size()));

    Connection connection;
    // The real list address is fetched unchanged; in the script's namespace the test server
    // answers for it, with a list signed under the key read above.
    const auto got = fetchUpdateList (connection, kUpdateListUrl);
    ASSERT_EQ (got.error, "");
    ASSERT_EQ (got.status, 200);
    // The stream is dropped once the reply is in, and the same Connection then serves for the
    // download below.
    EXPECT_EQ (connection.stream, nullptr);

    const auto opened = openManifest (got.body.toString(), key);
    ASSERT_EQ (opened.refusal, Refusal::none) << opened.reason;

    // The product's own key did not sign this list.
    EXPECT_EQ (openManifest (got.body.toString(), kUpdatePublicKey).refusal, Refusal::badSignature);

    const auto verdict = evaluate (opened.manifest, "Corvelle", *Version::parse ("1.0.0"), "win-x64", std::nullopt);
    ASSERT_EQ (verdict.kind, Verdict::updateAvailable);
    // download takes no host list, so the caller has to check the installer's address first.
    ASSERT_TRUE (urlAllowed (verdict.installer.url, opened.manifest.allowedHosts));

    const auto target = folder.getChildFile ("Corvelle-1.2.0-Setup.exe");
    const auto done = connection.download (verdict.installer.url, target, verdict.installer.size, nullptr);
    EXPECT_EQ (done.error, "");
    EXPECT_EQ (done.status, 200);
    EXPECT_TRUE (fileHoldsPattern (target, verdict.installer.size));
}

TEST_F (Https, BadListsFetchedFromTheServerAreRefusedWithTheirReasons)
{
    const auto key = signing::KeyPair::generate();
    const auto lists = testEnv().serve.getChildFile ("lists");
    int index = 0;

    for (const auto& bad : updatertest::badLists())
    {
        SCOPED_TRACE (bad.name);
        const auto name = "case" + juce::String (index++) + ".json";
        ASSERT_TRUE (lists.getChildFile (name).replaceWithText (bad.body (key)));

        Connection connection;
        const auto got = connection.get (testEnv().url ("/lists/" + name), kMaxListBytes);
        // The transfer itself has to succeed, so that the refusal below comes from openManifest
        // and not from the network.
        ASSERT_EQ (got.error, "");
        ASSERT_EQ (got.status, 200);

        const auto opened = openManifest (got.body.toString(), key.publicKey);
        EXPECT_EQ (opened.refusal, bad.refusal);
        EXPECT_EQ (opened.reason, bad.reason);
    }
}

TEST_F (Https, StatusesOtherThan200AreReportedAndRedirectsNotFollowed)
{
    // The redirects point at the valid list: following them would give 200.
    for (int code : { 301, 302, 404, 500 })
    {
        SCOPED_TRACE (code);
        Connection connection;
        const auto got = connection.get (testEnv().url ("/status/" + juce::String (code)), kMaxListBytes);
        EXPECT_EQ (got.status, code);
        EXPECT_EQ (got.error, "the update server answered " + juce::String (code));
        EXPECT_EQ (got.body.getSize(), 0u);
        EXPECT_EQ (connection.stream, nullptr);

        // The status is judged before the target is opened, so a reply that is no file leaves
        // nothing on disk.
        const auto file = folder.getChildFile ("x");
        const auto dl = connection.download (testEnv().url ("/status/" + juce::String (code)), file, 10, nullptr);
        EXPECT_EQ (dl.error, "the update server answered " + juce::String (code));
        EXPECT_FALSE (file.exists());
    }
}

TEST_F (Https, TheListLimitIsExact)
{
    Connection connection;
    // The limit is inclusive: 1048576 bytes arrive whole and a single byte more is an error.
    const auto full = connection.get (testEnv().url ("/bytes/1048576"), kMaxListBytes);
    EXPECT_EQ (full.error, "");
    EXPECT_EQ (full.status, 200);
    ASSERT_EQ (full.body.getSize(), 1048576u);
    EXPECT_TRUE (holdsPattern (full.body.getData(), full.body.getSize()));

    const auto over = connection.get (testEnv().url ("/bytes/1048577"), kMaxListBytes);
    EXPECT_EQ (over.error, "the reply was too large");
    EXPECT_EQ (connection.stream, nullptr);
}

TEST_F (Https, AListCutOffByTheServerReportsTheConnection)
{
    Connection connection;
    const auto got = connection.get (testEnv().url ("/short/500/5000"), kMaxListBytes);
    // The status had already come in as 200, so a caller must look at error as well and not go by
    // the status alone.
    EXPECT_EQ (got.status, 200);
    EXPECT_EQ (got.error, kNoAnswer);
}

TEST_F (Https, NoAnswerWithoutATrustedServer)
{
    // A certificate that does not fit and a closed port look alike to the caller: status 0 and the
    // same text.
    const juce::String urls[] = {
        "https://wrong-name.test/updates/manifest.json",  // certificate names another host
        testEnv().url (":444/updates/manifest.json").replace ("/:", ":"),  // nothing listens
    };

    for (const auto& url : urls)
    {
        SCOPED_TRACE (url);
        Connection connection;
        const auto got = connection.get (url, kMaxListBytes);
        EXPECT_EQ (got.status, 0);
        EXPECT_EQ (got.error, kNoAnswer);
    }
}

// A listener that never answers stands in for a server at a refused address.
TEST_F (Https, TheListAddressIsCheckedBeforeAnythingGoesOut)
{
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (8443, "127.0.0.1"));

    for (const auto& scheme : { "https://", "http://" })
    {
        const auto url = scheme + testEnv().host + ":8443/updates/manifest.json";
        SCOPED_TRACE (url);
        Connection connection;
        const auto got = fetchUpdateList (connection, url);
        EXPECT_EQ (got.status, 0);
        EXPECT_EQ (got.error, "the update address is not https");
        // 0 means that nobody tried to connect within 300 ms. The direct fetch further down gets 1
        // from the same listener, which shows that it would have noticed.
        EXPECT_EQ (listener.waitUntilReady (true, 300), 0) << "a connection was made";
    }

    // The same address fetched directly does reach the listener; a cancel that
    // comes while the connection is being made ends it at once. (One that comes
    // once the TLS handshake waits for the server is seen only at the connect
    // timeout: the framework's client does not wake its wait.)
    Connection connection;
    Connection::Got got;
    // get blocks while it waits for the silent listener, so it runs on a worker and is cancelled
    // from here. got belongs to the worker until join returns.
    std::thread worker ([&]
                        { got = connection.get (testEnv().url (":8443/x").replace ("/:", ":"), kMaxListBytes); });
    EXPECT_EQ (listener.waitUntilReady (true, 5000), 1);
    const auto start = juce::Time::getMillisecondCounter();
    connection.cancel();
    worker.join();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
    EXPECT_EQ (got.error, "cancelled");
}

TEST_F (Https, ADownloadOfTheExactSizeReplacesWhateverHadItsName)
{
    const auto target = folder.getChildFile ("installer");
    const auto precious = folder.getSiblingFile (folder.getFileName() + "-precious");
    ASSERT_TRUE (precious.replaceWithText ("precious"));

    // An older download is replaced, not appended to; a link is replaced, not
    // written through.
    for (const bool link : { false, true })
    {
        SCOPED_TRACE (link ? "a link" : "an older file");
        target.deleteFile();
        if (link)
            ASSERT_TRUE (precious.createSymbolicLink (target, false));
        else
            ASSERT_TRUE (target.replaceWithText ("an older download that must go"));

        std::vector<long long> reports;
        Connection connection;
        const auto got = connection.download (testEnv().url ("/bytes/200000"), target, 200000, [&] (long long total)
                                              {
            reports.push_back(total);
            return true; });

        EXPECT_EQ (got.error, "");
        EXPECT_EQ (got.status, 200);
        EXPECT_TRUE (fileHoldsPattern (target, 200000));
        EXPECT_FALSE (target.isSymbolicLink());
        EXPECT_EQ (precious.loadFileAsString(), "precious");
        ASSERT_FALSE (reports.empty());
        EXPECT_TRUE (std::is_sorted (reports.begin(), reports.end()));
        EXPECT_EQ (reports.back(), 200000);
        EXPECT_EQ (connection.stream, nullptr);
    }
    precious.deleteFile();
}

TEST_F (Https, ADownloadLongerThanTheListSaysStopsBeforeTheExtraChunk)
{
    const auto target = folder.getChildFile ("installer");
    Connection connection;
    // Chunks are 65536 bytes: the first fits into 100000, the second would make 131072 and is
    // refused before it is written.
    const auto got = connection.download (testEnv().url ("/bytes/200000"), target, 100000, nullptr);

    EXPECT_EQ (got.error, "the download is larger than the update list says");
    // Only whole chunks that fitted were written.
    EXPECT_TRUE (fileHoldsPattern (target, 65536));
}

TEST_F (Https, ADownloadThatEndsEarlyNamesBothCounts)
{
    // A server that hangs up early, and one that honestly sends less than listed.
    for (const auto* path : { "/short/40000/100000", "/bytes/40000" })
    {
        SCOPED_TRACE (path);
        // Both rounds write to the same path, so the second also has to replace the 40000 bytes
        // left by the first. download leaves a partial file in place; removing it is up to the
        // caller.
        const auto target = folder.getChildFile ("installer");
        Connection connection;
        const auto got = connection.download (testEnv().url (path), target, 100000, nullptr);
        EXPECT_EQ (got.error, "the download stopped part way (40000 of 100000 bytes)");
        EXPECT_TRUE (fileHoldsPattern (target, 40000));
    }
}

TEST_F (Https, CancellingWinsOverEveryOtherOutcome)
{
    const auto target = folder.getChildFile ("installer");
    const auto slow = testEnv().url ("/slow/4194304");

    {
        SCOPED_TRACE ("progress asks to stop");
        Connection connection;
        // A callback that returns false cancels the Connection itself, with the same result as a
        // call of cancel().
        const auto got = connection.download (slow, target, 4194304, [] (long long)
                                              { return false; });
        EXPECT_EQ (got.error, "cancelled");
        EXPECT_TRUE (connection.cancelled);
    }

    {
        // Stopped from another thread while a read is under way: that read comes
        // back with the bytes it had, more than the list allows, and the stream
        // has failed; still the reason is the cancel.
        SCOPED_TRACE ("cancelled from another thread");
        Connection connection;
        std::atomic<long long> seen { 0 };
        Connection::Got got;
        // After the first chunk of 65536 bytes just 100 more are expected, so the size error would
        // apply to the next read as well.
        std::thread worker ([&]
                            { got = connection.download (slow, target, 65536 + 100, [&] (long long total)
                                                         {
                seen = total;
                return true; }); });

        // Waits up to 5 seconds for the first report. seen is atomic because the worker writes it
        // while this loop reads.
        for (int i = 0; i < 500 && seen == 0; ++i)
            juce::Thread::sleep (10);

        EXPECT_EQ (seen.load(), 65536);
        // Gives the worker time to get into its next read, so that the cancel meets a blocked
        // call.
        juce::Thread::sleep (250);
        const auto start = juce::Time::getMillisecondCounter();
        connection.cancel();
        worker.join();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
        EXPECT_EQ (got.error, "cancelled");
        EXPECT_TRUE (fileHoldsPattern (target, 65536));
    }

    {
        SCOPED_TRACE ("list cancelled from another thread");
        Connection connection;
        Connection::Got got;
        // Eight times the limit is 8388608 bytes, above the 4194304 being sent, so the size limit
        // cannot end the transfer before the cancel does.
        std::thread worker ([&]
                            { got = connection.get (slow, kMaxListBytes * 8); });
        juce::Thread::sleep (400);
        connection.cancel();
        worker.join();
        EXPECT_EQ (got.error, "cancelled");
    }

    {
        SCOPED_TRACE ("cancelled before the request");
        Connection connection;
        // A cancel lasts: it is not used up by the first request, so the get at the end of this
        // block is refused too. A cancelled Connection cannot be used again.
        connection.cancel();
        const auto file = folder.getChildFile ("never");
        const auto got = connection.download (testEnv().url ("/bytes/10"), file, 10, nullptr);
        EXPECT_EQ (got.status, 0);
        EXPECT_EQ (got.error, "cancelled");
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (connection.get (testEnv().url ("/bytes/10"), 100).error, "cancelled");
    }
}

TEST_F (Https, ATargetThatCannotBeWrittenNamesItsFolder)
{
    // download does not create missing folders, and the error names the folder instead of the
    // file.
    const auto missing = folder.getChildFile ("no such folder");
    Connection connection;
    const auto got = connection.download (testEnv().url ("/bytes/1000"), missing.getChildFile ("installer"), 1000, nullptr);
    EXPECT_EQ (got.error, "could not write to " + missing.getFullPathName());
    EXPECT_EQ (connection.stream, nullptr);
}

TEST_F (Https, AFullDiskIsReportedEvenWhenOnlyTheLastFlushFails)
{
    const auto& small = testEnv().small;
    ASSERT_TRUE (small.isDirectory());

    // The volume holds exactly one 64 KiB chunk: the first download fails on
    // its short tail, the second on a whole chunk.
    struct Case
    {
        const char* path;
        long long size;
    };
    // 65636 is one chunk plus 100 bytes, and those 100 wait in the buffer until the flush. With
    // 200000 the second full chunk already finds the volume full.
    for (const auto& c : { Case { "/bytes/65636", 65636 }, Case { "/bytes/200000", 200000 } })
    {
        SCOPED_TRACE (c.path);
        // The file left by the first round would take up the space the second relies on, so the
        // volume is emptied and its free bytes are checked each time.
        for (const auto& f : small.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        ASSERT_EQ (small.getBytesFreeOnVolume(), 65536);

        Connection connection;
        const auto got = connection.download (testEnv().url (c.path), small.getChildFile ("installer"), c.size, nullptr);
        EXPECT_EQ (got.error, kDiskFull);
    }
}
