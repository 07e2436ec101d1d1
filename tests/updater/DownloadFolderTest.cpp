// The download folders: where they live, which folders are refused, how the
// installer file is made in them, what removing one deletes, and which folders
// the clean-up leaves to the instances that hold them.

#include "updater/DownloadFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace brennmark::update;

namespace
{
// Tests the download folders on a real file system, inside a scratch base folder made anew for
// each test. SetUp points HOME and XDG_CACHE_HOME into that base, so downloadRoot() and the code
// built on it work there, and TearDown puts both variables back. The tests make folders with
// DownloadFolder::make(), write through NewFile, then swap folders, open them up or give them away
// and look at what the code does next. The environment belongs to the whole process, so these
// tests can't run side by side in one process.
int modeOf (const juce::File& f)
{
    struct stat st
    {
    };
    // lstat() reads a link's own mode and not its target's. The mask drops the file type bits, so
    // a folder's 040700 comes out as 0700. A path that can't be read gives -1, which equals no
    // mode a test expects.
    return lstat (f.getFullPathName().toRawUTF8(), &st) == 0 ? (int) (st.st_mode & 07777) : -1;
}

bool isLink (const juce::File& f)
{
    struct stat st
    {
    };
    return lstat (f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISLNK (st.st_mode);
}

// Counts direct children, names with a leading dot included, which is how a folder left under its
// setting-up name gets noticed. A missing folder gives 0 as well.
int entries (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

// Runs the three steps in order and stops at the first that fails. Only create() is handed the
// error text, so a false from write() or close() comes without a reason of its own.
bool writeNew (const juce::File& target, const juce::String& text, juce::String& error)
{
    auto file = NewFile::create (target, error);
    return file != nullptr && file->write (text.toRawUTF8(), text.getNumBytesAsUTF8()) && file->close();
}

// A home and a cache of the test's own: the machine's ~/.cache is never touched.
class Folders : public ::testing::Test
{
protected:
    // The old values are saved before they are overwritten, and downloadRoot() is asked last
    // because its answer depends on both variables. If an ASSERT fails here the test body is
    // skipped, but TearDown still runs.
    void SetUp() override
    {
        base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvelle-folders-" + juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_TRUE (base.createDirectory());
        ASSERT_EQ (chmod (base.getFullPathName().toRawUTF8(), 0700), 0);
        // A variable that was not set is kept as nullopt, apart from one set to an empty text, so
        // TearDown can unset it again. The value is copied because the setenv() calls below may
        // invalidate what getenv() points at.
        for (const char* name : { "HOME", "XDG_CACHE_HOME" })
            if (const char* value = std::getenv (name))
                saved.emplace_back (name, std::string (value));
            else
                saved.emplace_back (name, std::nullopt);

        setenv ("HOME", base.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CACHE_HOME", base.getChildFile ("cache").getFullPathName().toRawUTF8(), 1);
        root = downloadRoot();
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);

        ASSERT_EQ (system (("chmod -R u+rwx '" + base.getFullPathName() + "'").toRawUTF8()), 0);
        base.deleteRecursively();
    }

    juce::File base, root;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
}  // namespace

TEST_F (Folders, TheRootIsInTheUsersOwnCache)
{
    EXPECT_EQ (root, base.getChildFile ("cache/Brennmark Updates"));

    // Unset, or not an absolute path: the cache folder in the home folder.
    const auto inHome = base.getChildFile ("home/.cache/Brennmark Updates");
    setenv ("XDG_CACHE_HOME", "relative/cache", 1);
    EXPECT_EQ (downloadRoot(), inHome);
    unsetenv ("XDG_CACHE_HOME");
    EXPECT_EQ (downloadRoot(), inHome);

    // Every folder the first download makes is the user's alone, whatever the
    // file mode mask allows.
    const auto mask = umask (0);
    // With the mask cleared, rights asked for too widely would show in the modes below. The mask
    // is put back before the ASSERT can leave the test.
    auto a = DownloadFolder::make ("Corvelle");
    umask (mask);
    ASSERT_NE (a.folder, nullptr) << a.reason;
    for (const auto& f : { base.getChildFile ("home"), base.getChildFile ("home/.cache"), inHome, a.folder->getFile() })
    {
        SCOPED_TRACE (f.getFullPathName());
        EXPECT_EQ (modeOf (f), 0700);
    }

    auto b = DownloadFolder::make ("Corvelle");
    ASSERT_NE (b.folder, nullptr) << b.reason;
    EXPECT_NE (a.folder->getFile(), b.folder->getFile());
    for (const auto* made : { &a, &b })
    {
        const auto& f = made->folder->getFile();
        EXPECT_EQ (f.getParentDirectory(), inHome);
        EXPECT_TRUE (f.getFileName().startsWith ("Corvelle-"));
        EXPECT_EQ (entries (f), 0);
    }
    EXPECT_EQ (entries (inHome), 2) << "a folder was left under its setting-up name";
}

// Each case puts something wrong at the root's path, and the same reason must come back from
// refusalOfFolder(), make() and NewFile::create(). The path is then cleared, because the next case
// builds in the same place.
TEST_F (Folders, ARootThatIsNotTheUsersAloneIsRefusedWithNothingWritten)
{
    const auto elsewhere = base.getChildFile ("elsewhere");
    const auto path = root.getFullPathName();
    ASSERT_TRUE (root.getParentDirectory().createDirectory());

    struct Case
    {
        const char* name;
        std::function<void()> make;
        juce::String reason;
        bool needsRoot;
    };
    const Case cases[] = {
        { "a link to a folder of the user's", [&]
          { ASSERT_TRUE (elsewhere.createDirectory());
            // The link leads to a folder of the user's own, so the link itself is what gets
            // refused and not the place it leads to.
            ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), path.toRawUTF8()), 0); },
          "the folder " + path + " is a symbolic link",
          false },
        { "writable by its group", [&]
          { ASSERT_TRUE (root.createDirectory());
            ASSERT_EQ (chmod (path.toRawUTF8(), 0770), 0); },
          "the folder " + path + " can be changed by other users",
          false },
        { "writable by everyone", [&]
          { ASSERT_TRUE (root.createDirectory());
            ASSERT_EQ (chmod (path.toRawUTF8(), 0777), 0); },
          "the folder " + path + " can be changed by other users",
          false },
        { "another user's", [&]
          { ASSERT_TRUE (root.createDirectory());
            // Closed to others before it is given away, which leaves the owner as the one thing
            // wrong.
            ASSERT_EQ (chmod (path.toRawUTF8(), 0700), 0);
            ASSERT_EQ (chown (path.toRawUTF8(), 12345, 12345), 0); },
          "the folder " + path + " belongs to another user",
          true },
        { "a file", [&]
          { ASSERT_TRUE (root.create().wasOk()); },
          path + " is not a folder",
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.needsRoot && geteuid() != 0)
            continue;  // only root can give a folder away

        c.make();
        EXPECT_EQ (refusalOfFolder (root), c.reason);

        const auto made = DownloadFolder::make ("Corvelle");
        EXPECT_EQ (made.folder, nullptr);
        EXPECT_TRUE (made.refused);
        EXPECT_EQ (made.reason, c.reason);

        // Nor does a file go into it.
        juce::String error;
        EXPECT_FALSE (writeNew (root.getChildFile ("installer"), "x", error));
        EXPECT_EQ (error, c.reason);

        // isDirectory() follows links, so the link case comes in here too, and its count is that
        // of the folder behind the link.
        if (root.isDirectory())
        {
            EXPECT_EQ (entries (root), 0);

            // Nor does the clean-up reach into it.
            const auto planted = root.getChildFile ("Corvelle-0").getChildFile ("kept");
            // The planted folder has a download folder's prefix and nobody holds it, so the state
            // of the root is what must protect it.
            ASSERT_TRUE (planted.create().wasOk());
            removeUnusedDownloads ("Corvelle", []
                                   { return false; });
            EXPECT_TRUE (planted.existsAsFile());
        }

        if (isLink (root))
            ASSERT_TRUE (root.deleteFile());
        else
            ASSERT_TRUE (root.deleteRecursively());
        elsewhere.deleteRecursively();
    }
}

TEST_F (Folders, TheInstallerFileIsMadeNewAndNeverThroughALink)
{
    auto made = DownloadFolder::make ("Corvelle");
    ASSERT_NE (made.folder, nullptr) << made.reason;
    const auto folder = made.folder->getFile();
    const auto target = folder.getChildFile ("Corvelle-1.2.0-Setup.exe");
    const auto precious = base.getChildFile ("precious.txt");
    ASSERT_TRUE (precious.replaceWithText ("precious"));
    juce::String error;

    // An old file of that name is replaced, never appended to.
    ASSERT_TRUE (target.replaceWithText ("an old download "));
    // The old text is the longer one, so a file overwritten in place without being cut would read
    // "newold download ".
    ASSERT_TRUE (writeNew (target, "new", error)) << error;
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (modeOf (target), 0600);

    // A link of that name goes as a link: what it points at stays as it was.
    ASSERT_TRUE (target.deleteFile());
    ASSERT_EQ (symlink (precious.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (writeNew (target, "new", error)) << error;
    EXPECT_FALSE (isLink (target));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (precious.loadFileAsString(), "precious");

    // A folder swapped for a link, or one other users can change, takes nothing.
    const auto decoy = base.getChildFile ("decoy");
    ASSERT_TRUE (decoy.createDirectory());
    const auto moved = base.getChildFile ("moved");
    // made.folder still holds the folder under its new name, while target will lead through the
    // link into the decoy.
    ASSERT_EQ (rename (folder.getFullPathName().toRawUTF8(), moved.getFullPathName().toRawUTF8()), 0) << strerror (errno);
    ASSERT_EQ (symlink (decoy.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (writeNew (target, "new", error));
    EXPECT_EQ (error, "the folder " + folder.getFullPathName() + " is a symbolic link");
    // An empty decoy shows that the refusal came before a file was made.
    EXPECT_EQ (entries (decoy), 0);

    // Reached by its real path, the folder has its mode as the one thing wrong.
    ASSERT_EQ (chmod (moved.getFullPathName().toRawUTF8(), 0777), 0);
    EXPECT_FALSE (writeNew (moved.getChildFile ("other"), "new", error));
    EXPECT_EQ (error, "the folder " + moved.getFullPathName() + " can be changed by other users");
    EXPECT_FALSE (moved.getChildFile ("other").exists());

    const auto missing = base.getChildFile ("missing");
    EXPECT_FALSE (writeNew (missing.getChildFile ("x"), "new", error));
    EXPECT_EQ (error, "could not write to " + missing.getFullPathName());
}

TEST_F (Folders, RemovingAFolderDeletesTheFileItHoldsWhereverTheFolderWent)
{
    auto made = DownloadFolder::make ("Corvelle");
    ASSERT_NE (made.folder, nullptr) << made.reason;
    const auto folder = made.folder->getFile();
    juce::String error;
    ASSERT_TRUE (writeNew (folder.getChildFile ("installer"), "unverified", error)) << error;

    // Moved away and a link to a folder with a file of the same name put in
    // its place: the download's own file goes, the other stays.
    const auto moved = base.getChildFile ("moved");
    const auto decoy = base.getChildFile ("decoy");
    ASSERT_TRUE (decoy.createDirectory());
    ASSERT_TRUE (decoy.getChildFile ("installer").replaceWithText ("someone else's"));
    ASSERT_EQ (rename (folder.getFullPathName().toRawUTF8(), moved.getFullPathName().toRawUTF8()), 0) << strerror (errno);
    ASSERT_EQ (symlink (decoy.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);

    // The old path now leads to the decoy, so a removal that went by path would take someone
    // else's file. remove() has to reach the folder it made, and clear the link from the old path
    // as well.
    made.folder->remove();
    EXPECT_FALSE (moved.getChildFile ("installer").exists());
    // Asked apart from exists(), which follows links and would report on the decoy.
    EXPECT_FALSE (isLink (folder));
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (decoy.getChildFile ("installer").loadFileAsString(), "someone else's");

    // In the ordinary case the folder goes with its file.
    auto again = DownloadFolder::make ("Corvelle");
    ASSERT_NE (again.folder, nullptr);
    ASSERT_TRUE (writeNew (again.folder->getFile().getChildFile ("installer"), "x", error));
    again.folder->remove();
    EXPECT_FALSE (again.folder->getFile().exists());
    EXPECT_EQ (entries (root), 0);
}

// A make() result dropped at the end of its statement lets go of the folder but leaves it on disk,
// which gives folders nobody holds. The clean-up runs three times: told to stop, with two folders
// held, and after both are let go.
TEST_F (Folders, TheCleanUpRemovesOnlyFoldersNoRunningInstanceHolds)
{
    const auto never = []
    { return false; };

    // This instance's earlier download, let go.
    const auto released = DownloadFolder::make ("Corvelle").folder->getFile();

    // Another instance's download in progress: held, with a part of its file.
    auto inProgress = DownloadFolder::make ("Corvelle");
    ASSERT_NE (inProgress.folder, nullptr);
    const auto partial = inProgress.folder->getFile().getChildFile ("Corvelle-1.2.0-Setup.exe");
    juce::String error;
    // Stays open across the clean-up, to be written to again afterwards.
    auto writing = NewFile::create (partial, error);
    ASSERT_NE (writing, nullptr) << error;
    ASSERT_TRUE (writing->write ("part", 4));

    // A verified download shown by an editor in another process.
    const auto otherProcess = DownloadFolder::make ("Corvelle").folder->getFile();
    ASSERT_TRUE (otherProcess.getChildFile ("Corvelle-1.2.0-Setup.exe").create().wasOk());
    int ready[2];
    ASSERT_EQ (pipe (ready), 0);
    // The child takes the lock through a descriptor of its own and reports through the pipe.
    // Without waiting for that byte, the clean-up could run before the folder is held.
    const pid_t holder = fork();
    ASSERT_GE (holder, 0);
    if (holder == 0)
    {
        const int fd = open (otherProcess.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        // A failure is sent as 'n', so the parent's read() returns and doesn't wait for a byte
        // that won't come.
        const char ok = (fd >= 0 && flock (fd, LOCK_EX) == 0) ? 'y' : 'n';
        (void) ! write (ready[1], &ok, 1);
        pause();
        // Should pause() return, _exit() keeps the child from running on into the rest of the test
        // or the parent's exit handlers.
        _exit (0);
    }
    char held = 0;
    ASSERT_EQ (read (ready[0], &held, 1), 1);
    ASSERT_EQ (held, 'y');

    // Another product's, a link and a folder still being set up.
    const auto otherProduct = DownloadFolder::make ("Elsewhere").folder->getFile();
    const auto linkTarget = base.getChildFile ("linked");
    ASSERT_TRUE (linkTarget.getChildFile ("kept").create().wasOk());
    const auto link = root.getChildFile ("Corvelle-link");
    ASSERT_EQ (symlink (linkTarget.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto settingUp = root.getChildFile (".Corvelle-0123");
    ASSERT_TRUE (settingUp.createDirectory());

    // Asked to stop at once, it removes nothing.
    removeUnusedDownloads ("Corvelle", []
                           { return true; });
    // Nobody holds this folder, so its survival shows that the question is asked before the first
    // removal.
    EXPECT_TRUE (released.isDirectory());

    removeUnusedDownloads ("Corvelle", never);
    EXPECT_FALSE (released.exists());
    EXPECT_TRUE (writing->write ("more", 4)) << "the download in progress was disturbed";
    EXPECT_TRUE (writing->close());
    // Read back by path, because writes to a deleted file still succeed on Unix and the two checks
    // above would not notice that it was gone.
    EXPECT_EQ (partial.loadFileAsString(), "partmore");
    EXPECT_TRUE (otherProcess.getChildFile ("Corvelle-1.2.0-Setup.exe").existsAsFile());
    EXPECT_TRUE (otherProduct.isDirectory());
    EXPECT_FALSE (isLink (link));
    EXPECT_TRUE (linkTarget.getChildFile ("kept").existsAsFile());
    EXPECT_TRUE (settingUp.isDirectory());

    // Once the instances let go, their folders go too.
    inProgress.folder.reset();
    kill (holder, SIGKILL);
    // Waiting makes sure the child is gone, and its lock with it, before the clean-up runs. The
    // child also inherited copies of the descriptors this process had open at the fork, which
    // could otherwise keep the other folder's lock alive.
    waitpid (holder, nullptr, 0);
    close (ready[0]);
    close (ready[1]);
    removeUnusedDownloads ("Corvelle", never);
    EXPECT_FALSE (partial.getParentDirectory().exists());
    EXPECT_FALSE (otherProcess.exists());
    EXPECT_TRUE (otherProduct.isDirectory());
}
