#include "updater/Connection.h"

#include "updater/DownloadFolder.h"

namespace brennmark::update
{
namespace
{
// The card adds what to do, so the reason only says what happened.
const char* const kNoAnswer = "no answer from the update server";
constexpr int kConnectTimeoutMs = 20000;
constexpr int kListChunk = 16384;
constexpr int kDownloadChunk = 65536;
}  // namespace

void Connection::dropStream()
{
    // The lock keeps a cancel on another thread from using the stream while it is destroyed. The
    // worker reads without the lock, since only its own calls replace or drop the stream.
    const juce::ScopedLock lock (streamLock);
    stream.reset();
}

void Connection::cancel()
{
    // The flag goes up before the lock is taken. If open has not created its stream yet, it will
    // see the flag; if it has, the stream is cancelled below.
    cancelled.exchange (true);

    const juce::ScopedLock lock (streamLock);

    if (stream != nullptr)
        stream->cancel();
}

bool Connection::open (const juce::String& url, const juce::String& extraHeaders, Got& got)
{
    if (cancelled)
    {
        got.error = "cancelled";
        return false;
    }

    juce::WebInputStream* request = nullptr;

    {
        const juce::ScopedLock lock (streamLock);
        stream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
        // Redirects are not followed, so a reply that points elsewhere cannot lead to a host that
        // was never checked.
        stream->withConnectionTimeout (kConnectTimeoutMs).withNumRedirectsToFollow (0);

        if (extraHeaders.isNotEmpty())
            stream->withExtraHeaders (extraHeaders);

        // A cancel that came after the test above must still reach this stream.
        if (cancelled)
            stream->cancel();

        request = stream.get();
    }

    // Outside the lock, so a cancel is never blocked by a slow connect.
    if (request->connect (nullptr))
    {
        got.status = request->getStatusCode();

        // Tested first, because an interrupted stream may also report an error and would then read
        // as a missing answer.
        if (cancelled)
            got.error = "cancelled";
        else if (request->isError())
            got.error = kNoAnswer;
        else if (got.status != 200)
            got.error = "the update server answered " + juce::String (got.status);
    }
    else
    {
        got.status = 0;
        got.error = cancelled ? "cancelled" : kNoAnswer;
    }

    if (got.error.isEmpty())
        return true;

    // A failed open leaves no stream behind; after a successful one the caller has to drop it.
    dropStream();
    return false;
}

Connection::Got Connection::get (const juce::String& url, int maxBytes)
{
    Got got;

    if (! open (url, "Cache-Control: no-cache\r\n", got))
        return got;

    bool streamFailed = false;

    {
        juce::MemoryOutputStream body (got.body, false);
        juce::HeapBlock<char> buffer (kListChunk);

        while (! cancelled)
        {
            const int n = stream->read (buffer.get(), kListChunk);

            if (n <= 0)
                break;

            body.write (buffer.get(), static_cast<size_t> (n));

            // Tested after the write, so the body can pass the limit by part of one chunk: with
            // maxBytes 100000, the seventh full chunk brings it to 114688 and ends the loop.
            // Exactly maxBytes is accepted.
            if (body.getDataSize() > static_cast<size_t> (maxBytes))
            {
                got.error = "the reply was too large";
                break;
            }
        }

        body.flush();
        // A reply cut off by the server reads like a short one; only the
        // stream's state tells them apart.
        streamFailed = stream->isError();
    }

    dropStream();

    if (cancelled)
        got.error = "cancelled";
    else if (got.error.isEmpty() && streamFailed)
        got.error = kNoAnswer;

    return got;
}

Connection::Got Connection::download (const juce::String& url, const juce::File& target, long long expectedSize, const std::function<bool (long long)>& progress)
{
    Got got;

    if (! open (url, "", got))
        return got;

    long long total = 0;
    bool writeFailed = false;

    {
        // Made new, never through a link or onto an existing file, in a folder
        // of this user's alone: checked now, when the request is answered, as
        // the folder may have been swapped while it was pending.
        juce::String refusal;
        auto file = NewFile::create (target, refusal);

        if (file == nullptr)
        {
            dropStream();
            got.error = refusal;
            return got;
        }

        juce::HeapBlock<char> buffer (kDownloadChunk);

        while (! cancelled)
        {
            const int n = stream->read (buffer.get(), kDownloadChunk);

            if (n <= 0)
                break;

            total += n;

            if (total > expectedSize)
            {
                got.error = "the download is larger than the update list says";
                break;
            }

            if (! file->write (buffer.get(), static_cast<size_t> (n)))
            {
                got.error = "could not write the download (is the disk full?)";
                break;
            }

            if (progress && ! progress (total))
                cancelled = true;
        }

        // Some file systems report a failed write only when the file closes.
        writeFailed = ! file->close();
    }

    dropStream();

    if (cancelled)
        got.error = "cancelled";
    else if (got.error.isEmpty())
    {
        if (writeFailed)
            got.error = "could not write the download (is the disk full?)";
        else if (total != expectedSize)
            got.error = "the download stopped part way (" + juce::String (total) + " of "
                        + juce::String (expectedSize) + " bytes)";
    }

    return got;
}

bool urlAllowed (const juce::String& url, const juce::StringArray& allowedHosts)
{
    if (! url.startsWith ("https://"))
        return false;

    const auto authority = url.fromFirstOccurrenceOf ("://", false, false)
                               .upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);

    // An @ could put a user part in front of the real host, and a backslash or percent sign may be
    // read differently by another URL parser.
    if (authority.isEmpty() || authority.containsAnyOf ("@\\ %"))
        return false;

    if (url.containsAnyOf ("\r\n\t "))
        return false;

    auto host = authority.toLowerCase();
    juce::String port;
    bool hasPort = false;

    if (host.containsChar (':'))
    {
        hasPort = true;
        port = host.fromLastOccurrenceOf (":", false, false);
        host = host.upToLastOccurrenceOf (":", false, false);

        if (port.isEmpty() || ! port.containsOnly ("0123456789"))
            return false;
    }

    // The port is compared as text and the host as a whole, ignoring case, so a subdomain of a
    // listed host does not pass.
    return (! hasPort || port == "443") && host.isNotEmpty()
           && allowedHosts.contains (host, false);
}
}  // namespace brennmark::update
