#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace brennmark::update
{
// Every network access of the updater. Used by one worker thread; any other
// thread may cancel it at any moment, which is why the stream sits behind a lock
// and the flag is atomic.
class Connection
{
public:
    struct Got
    {
        int status = 0;  // HTTP status; 0 when no connection was made
        juce::MemoryBlock body;  // get only
        juce::String error;  // empty on success, else a lower-case reason
    };

    // Opens a GET request; true when it is open with status 200.
    bool open (const juce::String& url, const juce::String& extraHeaders, Got& got);

    // The whole body in memory, refused beyond maxBytes.
    Got get (const juce::String& url, int maxBytes);

    // The body into target, which must come to exactly expectedSize bytes. The
    // file is made new (see NewFile); a target folder that is not this user's
    // alone is refused. progress gets the running byte count and returns false
    // to stop.
    Got download (const juce::String& url, const juce::File& target, long long expectedSize, const std::function<bool (long long)>& progress);

    // Stops the connection from another thread: sets the flag, then interrupts a
    // blocking connect or read of the open stream.
    void cancel();

    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
    std::atomic<bool> cancelled { false };

private:
    void dropStream();
};

// Whether an installer address may be used: https, a host of allowedHosts, the
// default port, no user part.
bool urlAllowed (const juce::String& url, const juce::StringArray& allowedHosts);
}  // namespace brennmark::update
