/*
 * Gives each installer download a folder of its own and a newly made file in it, and deletes
 * download folders that no instance holds any more. Outside Windows the work goes through open
 * folder descriptors: openChecked vets a folder while opening it, and entries are then named
 * relative to that descriptor, so a path swapped later does not redirect them. A lock on the
 * folder's own descriptor marks it as in use: make takes it, remove or the destructor ends it by
 * closing, and removeUnusedDownloads deletes a folder only after getting that lock itself. On
 * Windows an open file inside the folder plays the lock's part.
 */
#include "updater/DownloadFolder.h"

#if ! JUCE_WINDOWS
    #include <dirent.h>
    #include <fcntl.h>
    #include <sys/file.h>
    #include <sys/stat.h>
    #include <unistd.h>

    #include <cerrno>
    #include <cstdio>
    #include <cstdlib>
    #include <string>
    #include <vector>
#endif

namespace brennmark::update
{
namespace
{
const char* const kRootFolderName = "Brennmark Updates";

// The product id and dash come first because removeUnusedDownloads finds a product's folders by
// that prefix. The 64 random bits make a clash unlikely, not impossible, so both versions of make
// still insist on a name that does not exist yet.
juce::String randomFolderName (const juce::String& productId)
{
    return productId + "-" + juce::String::toHexString (juce::Random().nextInt64());
}

#if ! JUCE_WINDOWS
constexpr int kNameAttempts = 4;

// Expects a stat taken without following links; one that followed them would describe the link's
// target, and the first test could never hit. An empty result means the folder passed.
juce::String refusalOf (const struct stat& st, const juce::File& path)
{
    const auto name = path.getFullPathName();

    if (S_ISLNK (st.st_mode))
        return "the folder " + name + " is a symbolic link";
    if (! S_ISDIR (st.st_mode))
        return name + " is not a folder";
    if (st.st_uid != geteuid())
        return "the folder " + name + " belongs to another user";
    // Only write access counts, since others may read the folder without changing the download.
    // Mode 0755 has neither bit and passes; 0775 has the group bit and is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "the folder " + name + " can be changed by other users";

    return {};
}

// Opens the folder `name` (relative to `at`) without following a link at its
// last step. -1 when it cannot be opened, with refusal set when it opened (or
// was seen) but is not a folder of this user's alone.
int openChecked (int at, const char* name, const juce::File& path, juce::String& refusal)
{
    refusal.clear();
    struct stat seen
    {
    };

    // A missing entry ends here with refusal still empty. Callers tell the two outcomes apart by
    // that: empty text is a plain failure, any text is a folder that must not be used.
    if (fstatat (at, name, &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;

    refusal = refusalOf (seen, path);

    if (refusal.isNotEmpty())
        return -1;

    // O_NOFOLLOW makes the open fail if a link took the name after the check above. O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = openat (at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return -1;

    // What was opened must be what was checked, and still pass.
    struct stat st
    {
    };

    // Device and inode together identify the folder, so a different one under the same name is
    // noticed. Owner and mode are tested again on the open descriptor because they may have
    // changed between the two calls.
    if (fstat (fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)
        refusal = "the folder " + path.getFullPathName() + " was replaced while it was opened";
    else
        refusal = refusalOf (st, path);

    if (refusal.isEmpty())
        return fd;

    ::close (fd);
    return -1;
}

// Collects the names first, so callers can delete entries without disturbing a running readdir. A
// folder that cannot be read gives an empty list, just like an empty one.
std::vector<std::string> entriesOf (int folder)
{
    std::vector<std::string> names;
    // closedir also closes the descriptor given to fdopendir. Working on a copy keeps the caller's
    // descriptor open, and with it any lock on the folder.
    const int copy = dup (folder);

    if (copy < 0)
        return names;

    DIR* dir = fdopendir (copy);

    if (dir == nullptr)
    {
        ::close (copy);
        return names;
    }

    // The copy shares the folder's read position.
    rewinddir (dir);

    while (const auto* entry = readdir (dir))
    {
        const std::string name (entry->d_name);

        // Without this test clearFolder would open "." as a subfolder and descend into the same
        // folder again and again, or climb out through "..".
        if (name != "." && name != "..")
            names.push_back (name);
    }

    closedir (dir);
    return names;
}

// Deletes everything inside the open folder; links are deleted, never followed.
void clearFolder (int folder)
{
    for (const auto& name : entriesOf (folder))
    {
        // With no flag this removes files and links but fails on a folder, which is how folders
        // reach the steps below.
        if (unlinkat (folder, name.c_str(), 0) == 0)
            continue;

        const int sub = openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (sub >= 0)
        {
            clearFolder (sub);
            ::close (sub);
            // Works only on an empty folder, so anything that could not be deleted inside keeps
            // its parent folders too.
            unlinkat (folder, name.c_str(), AT_REMOVEDIR);
        }
    }
}

// Moves a folder to a name that must not exist yet.
bool renameToNew (int dir, const char* from, const char* to)
{
    #if JUCE_LINUX
    // The flag has the kernel refuse an existing target in the same step as the rename; a plain
    // rename would silently replace an empty folder of that name.
    return renameat2 (dir, from, dir, to, RENAME_NOREPLACE) == 0;
    #elif JUCE_MAC
    return renameatx_np (dir, from, dir, to, RENAME_EXCL) == 0;
    #else
    struct stat st
    {
    };
    return fstatat (dir, to, &st, AT_SYMLINK_NOFOLLOW) != 0 && renameat (dir, from, dir, to) == 0;
    #endif
}

// Makes the missing folders of a path, each readable by this user only.
void makeMissingFolders (const juce::File& folder)
{
    // Recurses upwards until something exists, then creates on the way back down. With only
    // /home/u present, a call for /home/u/.cache/x makes .cache first and x second.
    struct stat st
    {
    };

    if (lstat (folder.getFullPathName().toRawUTF8(), &st) == 0)
        return;

    const auto parent = folder.getParentDirectory();

    // The topmost folder is its own parent, which ends the recursion there.
    if (parent != folder)
        makeMissingFolders (parent);

    // The result is not needed here: if a folder could not be made, opening the root in make fails
    // and reports it.
    mkdir (folder.getFullPathName().toRawUTF8(), 0700);
}
#endif
}  // namespace

juce::File downloadRoot()
{
#if JUCE_LINUX || JUCE_BSD
    // The base directory rules ignore a cache path that is empty or relative.
    const char* cache = std::getenv ("XDG_CACHE_HOME");
    const auto base = cache != nullptr && juce::File::isAbsolutePath (cache)
                          ? juce::File (cache)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return base.getChildFile (kRootFolderName);
#else
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (kRootFolderName);
#endif
}

#if JUCE_WINDOWS
// The user's temporary folder is the user's own; a hold is an open file in the
// folder, which the system keeps from being deleted.
namespace
{
const char* const kHoldFileName = ".in-use";
}

juce::String refusalOfFolder (const juce::File& folder)
{
    return folder.isDirectory() ? juce::String() : folder.getFullPathName() + " is not a folder";
}

DownloadFolder::DownloadFolder (juce::File f, int h) : folder (std::move (f)),
                                                       handle (h) {}

// Destroying the hold stream closes its file and so ends the hold. The folder itself stays on disk
// until a later clean-up.
DownloadFolder::~DownloadFolder() = default;

DownloadFolder::Made DownloadFolder::make (const juce::String& productId)
{
    Made made;
    const auto root = downloadRoot();
    root.createDirectory();
    const auto folder = root.getNonexistentChildFile (randomFolderName (productId), "", false);

    if (! folder.createDirectory())
    {
        made.reason = "could not write to " + root.getFullPathName();
        return made;
    }

    // The handle is not read on Windows, where the hold stream keeps the folder in use.
    made.folder.reset (new DownloadFolder (folder, 0));
    made.folder->hold = std::make_unique<juce::FileOutputStream> (folder.getChildFile (kHoldFileName));
    return made;
}

void DownloadFolder::remove()
{
    // The hold file has to be closed first, as an open file cannot be deleted and would keep its
    // folder in place.
    hold.reset();
    folder.deleteRecursively (false);
}

void removeUnusedDownloads (const juce::String& productId, const std::function<bool()>& stop)
{
    for (const auto& entry : downloadRoot().findChildFiles (juce::File::findDirectories, false, productId + "-*", juce::File::FollowSymlinks::no))
    {
        if (stop())
            return;

        const auto holdFile = entry.getChildFile (kHoldFileName);

        // Deleting the hold file is itself the test: it fails while another instance has the file
        // open, and that folder is then left alone.
        if (! holdFile.exists() || holdFile.deleteFile())
            entry.deleteRecursively (false);
    }
}

std::unique_ptr<NewFile> NewFile::create (const juce::File& target, juce::String& error)
{
    const auto parent = target.getParentDirectory();

    // FileOutputStream opens an existing file and carries on at its end, so the old file must go
    // first. If it could not be deleted and had content, the position below is not 0 and the call
    // fails instead of appending.
    if (target.exists())
        target.deleteFile();

    std::unique_ptr<NewFile> file (new NewFile());
    file->stream = std::make_unique<juce::FileOutputStream> (target, 16384);

    if (file->stream->failedToOpen() || file->stream->getPosition() != 0)
    {
        error = "could not write to " + parent.getFullPathName();
        return {};
    }

    return file;
}

NewFile::~NewFile() = default;

bool NewFile::write (const void* data, size_t size)
{
    return stream != nullptr && stream->write (data, size);
}

bool NewFile::close()
{
    if (stream == nullptr)
        return true;

    // Writes are buffered, so an error may show only once the rest is flushed; the status has to
    // be read after that and before the stream goes.
    stream->flush();
    const bool ok = stream->getStatus().wasOk();
    stream.reset();
    return ok;
}
#else
juce::String refusalOfFolder (const juce::File& folder)
{
    struct stat st
    {
    };

    if (lstat (folder.getFullPathName().toRawUTF8(), &st) != 0)
        return "the folder " + folder.getFullPathName() + " does not exist";

    return refusalOf (st, folder);
}

DownloadFolder::DownloadFolder (juce::File f, int h) : folder (std::move (f)),
                                                       handle (h) {}

// Closing the descriptor releases the lock but deletes nothing: the folder becomes unused, and a
// later removeUnusedDownloads takes it.
DownloadFolder::~DownloadFolder()
{
    if (handle >= 0)
        ::close (handle);
}

DownloadFolder::Made DownloadFolder::make (const juce::String& productId)
{
    Made made;
    const auto root = downloadRoot();
    makeMissingFolders (root.getParentDirectory());
    // Fails when the root already exists, which is the usual case. Whether the root may be used is
    // decided by openChecked, not by this result.
    mkdir (root.getFullPathName().toRawUTF8(), 0700);

    const int rootFd = openChecked (AT_FDCWD, root.getFullPathName().toRawUTF8(), root, made.reason);

    if (rootFd < 0)
    {
        // A text from openChecked means the root was there but did not pass; with no text it could
        // not be opened, and that is reported as a failed write.
        made.refused = made.reason.isNotEmpty();

        if (! made.refused)
            made.reason = "could not write to " + root.getFullPathName();

        return made;
    }

    // Each turn draws a new random name, so a clash or a failed step costs one of the attempts and
    // leaves no descriptor open.
    for (int attempt = 0; attempt < kNameAttempts && made.folder == nullptr; ++attempt)
    {
        // Made under a name no clean-up looks at, and given its own name only
        // once it is held: no other instance can take it for an unused one.
        const auto name = randomFolderName (productId);
        const auto staging = ("." + name).toStdString();

        if (mkdirat (rootFd, staging.c_str(), 0700) != 0)
            continue;

        // This descriptor becomes the hold. O_CLOEXEC matters here because a started program that
        // inherited it would keep the lock alive after this process ends.
        const int fd = openat (rootFd, staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
        {
            unlinkat (rootFd, staging.c_str(), AT_REMOVEDIR);
            continue;
        }

        // Where the file system has no locks, nobody else can lock the folder
        // either, and every clean-up leaves it alone.
        juce::ignoreUnused (flock (fd, LOCK_EX | LOCK_NB));

        // The lock belongs to the open folder, not to its name, so it outlasts the rename.
        if (renameToNew (rootFd, staging.c_str(), name.toRawUTF8()))
        {
            // The new object takes over fd and closes it later; in the other branch it is closed
            // here.
            made.folder.reset (new DownloadFolder (root.getChildFile (name), fd));
        }
        else
        {
            ::close (fd);
            unlinkat (rootFd, staging.c_str(), AT_REMOVEDIR);
        }
    }

    ::close (rootFd);

    if (made.folder == nullptr)
        made.reason = "could not write to " + root.getFullPathName();

    return made;
}

// May be called twice: the first call sets handle to -1, and the second returns at once.
void DownloadFolder::remove()
{
    if (handle < 0)
        return;

    // Empties the folder through its descriptor, so the right one is cleared even if its path now
    // leads elsewhere.
    clearFolder (handle);

    struct stat mine
    {
    }, there {};
    const auto path = folder.getFullPathName().toRawUTF8();

    if (fstat (handle, &mine) == 0 && lstat (path, &there) == 0)
    {
        // A folder can only be removed by name, so the path must still lead to the folder that was
        // emptied. A link found there is removed itself; anything else is left.
        if (S_ISDIR (there.st_mode) && there.st_dev == mine.st_dev && there.st_ino == mine.st_ino)
            rmdir (path);
        else if (S_ISLNK (there.st_mode))
            unlink (path);
    }

    ::close (handle);
    // Keeps the destructor from closing a descriptor number that may belong to another file by
    // then.
    handle = -1;
}

void removeUnusedDownloads (const juce::String& productId, const std::function<bool()>& stop)
{
    const auto root = downloadRoot();
    juce::String refusal;
    const int rootFd = openChecked (AT_FDCWD, root.getFullPathName().toRawUTF8(), root, refusal);

    // No root simply means there is nothing to delete. A root that was refused is not touched
    // either.
    if (rootFd < 0)
        return;

    const auto prefix = (productId + "-").toStdString();

    for (const auto& name : entriesOf (rootFd))
    {
        // Leaves the loop instead of returning, so that the root's descriptor is still closed.
        if (stop())
            break;

        // For the product id "abc" this accepts "abc-5e" and passes over ".abc-5e", a folder that
        // make has not finished holding.
        if (name.compare (0, prefix.size(), prefix) != 0)
            continue;

        struct stat st
        {
        };

        if (fstatat (rootFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        // A link in the root is removed, never followed.
        if (S_ISLNK (st.st_mode))
        {
            unlinkat (rootFd, name.c_str(), 0);
            continue;
        }

        if (! S_ISDIR (st.st_mode) || st.st_uid != geteuid())
            continue;

        const int fd = openat (rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            continue;

        // Held by a running instance (or unlockable here): left alone.
        if (flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            // The lock is kept until the folder is emptied and removed.
            clearFolder (fd);
            unlinkat (rootFd, name.c_str(), AT_REMOVEDIR);
        }

        ::close (fd);
    }

    ::close (rootFd);
}

std::unique_ptr<NewFile> NewFile::create (const juce::File& target, juce::String& error)
{
    const auto parent = target.getParentDirectory();
    juce::String refusal;
    const int dir = openChecked (AT_FDCWD, parent.getFullPathName().toRawUTF8(), parent, refusal);

    if (dir < 0)
    {
        error = refusal.isNotEmpty() ? refusal : "could not write to " + parent.getFullPathName();
        return {};
    }

    // Whatever has the name goes first, a link as a link; the file is then made
    // new, so nothing is written through a link or appended to an old file.
    const auto name = target.getFileName().toStdString();
    unlinkat (dir, name.c_str(), 0);
    const int fd = openat (dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close (dir);

    if (fd < 0)
    {
        error = "could not write to " + parent.getFullPathName();
        return {};
    }

    std::unique_ptr<NewFile> file (new NewFile());
    file->handle = fd;
    return file;
}

// The result of this close is lost, so a caller that needs to know of a late write error must call
// close itself first.
NewFile::~NewFile()
{
    close();
}

bool NewFile::write (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        // The system may take fewer bytes than offered: of 10000 it may write 6000, and the next
        // turn offers the remaining 4000. An interrupted call wrote nothing and is repeated.
        const auto n = ::write (handle, bytes, size);

        if (n < 0 && errno == EINTR)
            continue;

        // Zero counts as a failure too, otherwise the loop could turn forever without progress.
        if (n <= 0)
            return false;

        bytes += n;
        size -= static_cast<size_t> (n);
    }

    return true;
}

bool NewFile::close()
{
    if (handle < 0)
        return true;

    const int result = ::close (handle);
    // Cleared even when closing failed, because the number may already be in use for another file
    // and must not be closed twice.
    handle = -1;
    return result == 0;
}
#endif
}  // namespace brennmark::update
