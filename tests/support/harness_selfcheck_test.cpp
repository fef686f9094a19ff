// The test harness against a real private server: what capture tests build on must do what
// it says, or their failures would point at the capture instead.
#include "support/PrivatePulse.h"
#include "support/StreamHog.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Reaped(pid_t pid)
{
    return kill(pid, 0) == -1 && errno == ESRCH;
}

class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!server.Start(&error))
            GTEST_SKIP() << "no private PulseAudio server: " << error;
        server.ExportEnvironment();
        ASSERT_GE(server.LoadPipeSource("mic", 11025, 1, &micFifo), 0);
        ASSERT_GE(server.LoadPipeSource("other", 11025, 1, nullptr), 0);
    }

    // The state column of the source in the short listing ("IDLE", "SUSPENDED", ...).
    std::string SourceState(const std::string& name) const
    {
        std::string text;
        if (!server.Pactl({"list", "short", "sources"}, &text))
            return "(no answer)";
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.find('\t' + name + '\t') != std::string::npos)
                return line.substr(line.rfind('\t') + 1);
        }
        return "(no such source)";
    }

    std::string DefaultSource() const
    {
        std::string text;
        if (!server.Pactl({"info"}, &text))
            return "(no answer)";
        const std::string key = "Default Source: ";
        const size_t at = text.find(key);
        return at == std::string::npos ? "" : text.substr(at + key.size(), text.find('\n', at) - at - key.size());
    }

    PrivatePulseServer server;
    std::string micFifo;
};

TEST_F(HarnessTest, SourceTakesItsLimitOfStreamsFromOneClientAndCountsThemBySource)
{
    // Fed, so that the streams' reading is exercised too.
    PipeFeeder feeder(micFifo, 11025, 1, VowelGenerator(11025, 1));
    feeder.Start();

    StreamHog hog;
    ASSERT_EQ(hog.Fill("mic", 256), 256) << hog.LastError();
    EXPECT_EQ(server.CountSourceOutputs("mic"), 256);
    StreamHog late;
    EXPECT_EQ(late.Fill("mic", 1, 5000), 0) << "the source took a stream past its limit";

    StreamHog neighbour;
    ASSERT_EQ(neighbour.Fill("other", 2), 2) << neighbour.LastError();
    EXPECT_EQ(server.CountSourceOutputs("other"), 2);
    EXPECT_EQ(server.CountSourceOutputs("missing"), -1);

    EXPECT_TRUE(server.KillSourceOutputs("mic"));
    EXPECT_EQ(server.CountSourceOutputs("mic"), 0);
    EXPECT_EQ(server.CountSourceOutputs("other"), 2) << "streams of another source were killed";
    EXPECT_FALSE(server.KillSourceOutputs("mic")) << "nothing was left to kill";

    // The connection outlives its killed streams, and a release is seen at once.
    ASSERT_EQ(hog.Fill("mic", 3), 3) << hog.LastError();
    EXPECT_EQ(server.CountSourceOutputs("mic"), 3);
    hog.Release();
    EXPECT_EQ(server.CountSourceOutputs("mic"), 0);
    EXPECT_EQ(server.CountSourceOutputs("other"), 2);
}

TEST_F(HarnessTest, ServerMisbehavesOnRequest)
{
    // Source commands, each followed by what the server then reports.
    struct Command {
        const char* what;
        std::function<bool()> run;
        bool accepted;
        std::function<std::string()> observe;
        std::string seen;
    };
    const auto defaultSource = [this] { return DefaultSource(); };
    const auto micState = [this] { return SourceState("mic"); };
    const Command commands[] = {
        {"default to other", [this] { return server.SetDefaultSource("other"); }, true, defaultSource, "other"},
        {"default to mic", [this] { return server.SetDefaultSource("mic"); }, true, defaultSource, "mic"},
        {"default to a missing source", [this] { return server.SetDefaultSource("missing"); }, false,
         defaultSource, "mic"},
        {"suspend", [this] { return server.SuspendSource("mic", true); }, true, micState, "SUSPENDED"},
        {"resume", [this] { return server.SuspendSource("mic", false); }, true, micState, "IDLE"},
        {"suspend a missing source", [this] { return server.SuspendSource("missing", true); }, false, micState,
         "IDLE"},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.accepted);
        EXPECT_EQ(c.observe(), c.seen);
    }

    // Frozen: requests go unanswered, and every wait on the server still ends.
    StreamHog held;
    ASSERT_EQ(held.Fill("mic", 2), 2) << held.LastError();
    ASSERT_TRUE(server.Freeze());
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(server.Pactl({"info"}, nullptr, 1000));
    EXPECT_LT(SecondsSince(start), 2.5) << "pactl outlived its timeout";
    start = Clock::now();
    StreamHog stuck;
    EXPECT_EQ(stuck.Fill("mic", 1, 1000), 0);
    EXPECT_LT(SecondsSince(start), 2.5);
    start = Clock::now();
    held.Release();
    EXPECT_LT(SecondsSince(start), 3.5);
    ASSERT_TRUE(server.Thaw());
    EXPECT_TRUE(server.Pactl({"info"})) << "the server did not come back";

    // Restarted, even from frozen: a new process on the same address, without modules.
    PipeFeeder feeder(micFifo, 11025, 1, SineGenerator(11025, 1, 440.0, 0.3));
    feeder.Start();
    StreamHog survivor;
    ASSERT_EQ(survivor.Fill("mic", 1), 1) << survivor.LastError();
    const pid_t before = server.Pid();
    const std::string address = server.ServerAddress();
    ASSERT_TRUE(server.Freeze());
    std::string error;
    ASSERT_TRUE(server.Restart(&error)) << error;
    EXPECT_TRUE(Reaped(before));
    EXPECT_NE(server.Pid(), before);
    EXPECT_EQ(server.ServerAddress(), address);
    std::string modules;
    ASSERT_TRUE(server.Pactl({"list", "short", "modules"}, &modules));
    EXPECT_EQ(modules.find("module-pipe-source"), std::string::npos) << modules;
    EXPECT_EQ(server.CountSourceOutputs("mic"), -1);
    std::string fifo;
    ASSERT_GE(server.LoadPipeSource("mic", 11025, 1, &fifo), 0);
    EXPECT_EQ(fifo, micFifo);
    EXPECT_EQ(survivor.Fill("mic", 1), 1) << "the exported address no longer leads to the server: "
                                          << survivor.LastError();
    const uint64_t written = feeder.FramesWritten();
    start = Clock::now();
    while (feeder.FramesWritten() == written && SecondsSince(start) < 3.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(feeder.FramesWritten(), written) << "the feeder did not find the reloaded source's pipe";
    feeder.Stop();

    // Stopped while frozen: it is continued so that it ends on SIGTERM, not after the grace.
    const pid_t last = server.Pid();
    const std::string folder = server.BaseDir();
    ASSERT_TRUE(server.Freeze());
    start = Clock::now();
    server.Stop();
    EXPECT_LT(SecondsSince(start), 2.5) << "the frozen server was left to the SIGKILL";
    EXPECT_TRUE(Reaped(last));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
