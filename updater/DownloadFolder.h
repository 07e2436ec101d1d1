#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace brennmark::update
{
// Where update downloads live, "Brennmark Updates" in a folder of the user's
// own: on Linux the per-user cache ($XDG_CACHE_HOME, else ~/.cache), because
// the temporary folder there is shared by every user of the machine; on macOS
// and Windows the user's own temporary folder.
juce::File downloadRoot();

// Why folder may not take a download, or empty when it may: it must be a real
// folder, not a link, owned by this user and writable by nobody else. Checked
// without following links.
juce::String refusalOfFolder (const juce::File& folder);

// One download's folder, held while it is in use. The hold is an advisory lock
// on the open folder itself: every instance's clean-up (removeUnusedDownloads)
// leaves a held folder alone, and the hold ends with this object or with the
// process, so a download whose editor has closed is removed by the next one.
class DownloadFolder
{
public:
    struct Made
    {
        std::unique_ptr<DownloadFolder> folder;
        juce::String reason;  // why there is no folder
        bool refused = false;  // the root is not the user's alone, rather than a failure
    };

    // A fresh, empty folder productId-<random hex> under the root, which is made
    // (mode 0700) when missing. It appears under that name only once it is held.
    static Made make (const juce::String& productId);

    ~DownloadFolder();

    const juce::File& getFile() const { return folder; }

    // Deletes what the folder holds and the folder itself: the folder this
    // object made, whatever has been put at its path since.
    void remove();

private:
    DownloadFolder (juce::File folder, int handle);

    juce::File folder;
    int handle = -1;
#if JUCE_WINDOWS
    std::unique_ptr<juce::FileOutputStream> hold;
#endif

    JUCE_DECLARE_NON_COPYABLE (DownloadFolder)
};

// Deletes the download folders of productId under the root that no running
// instance holds, asking stop() between folders.
void removeUnusedDownloads (const juce::String& productId, const std::function<bool()>& stop);

// A file made new for writing: never through a link, never over or onto an
// existing file, and only in a folder that refusalOfFolder accepts.
class NewFile
{
public:
    // Deletes an entry of the target's name first; error says why nothing opened.
    static std::unique_ptr<NewFile> create (const juce::File& target, juce::String& error);

    ~NewFile();

    // False when not all bytes reached the file.
    bool write (const void* data, size_t size);
    // False when the file could not be closed cleanly (a late write error).
    bool close();

private:
    NewFile() = default;

#if JUCE_WINDOWS
    std::unique_ptr<juce::FileOutputStream> stream;
#else
    int handle = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE (NewFile)
};
}  // namespace brennmark::update
