#pragma once

// Occupies recording streams on a source of a (test) server, so that tests can see what a
// client is told when the source takes no more, or when its stream is taken away.
//
//   server.ExportEnvironment();
//   StreamHog hog;
//   ASSERT_EQ(hog.Fill("mic", 256), 256);   // the source's limit; the next stream is refused
//   ...
//   hog.Release();                          // the server has dropped them when this returns
//
// All streams share one client connection, so the server's limit on clients does not
// matter. Every wait is bounded, also against a frozen or vanished server. Use from one
// thread.

#include <string>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

class StreamHog {
public:
    StreamHog();
    ~StreamHog(); // as Release
    StreamHog(const StreamHog&) = delete;
    StreamHog& operator=(const StreamHog&) = delete;

    // Connects, unless connected, to the server in PULSE_SERVER (or the default) and opens
    // `count` record streams (s16le mono 11025 Hz, small buffers) on source `sourceName`,
    // pinned there (PA_STREAM_DONT_MOVE). Returns how many became ready within timeoutMs.
    // Refused streams are dropped; unanswered ones are kept until Release, since the server
    // may still open them. Streams read and discard what they get. A connection the server
    // has dropped (killed, restarted) is replaced.
    int Fill(const std::string& sourceName, int count, int timeoutMs = 10000);
    // Closes every stream and the connection. Waits (at most 2 s) until the server has
    // confirmed the streams' end, so that a count taken afterwards no longer sees them.
    void Release();
    // The server's reason for the latest failure, for test messages.
    std::string LastError() const { return lastError; }

private:
    bool Connect(int timeoutMs);
    template <typename Done>
    bool WaitLocked(int timeoutMs, Done done);

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::vector<pa_stream*> streams;
    std::string lastError;
};
