// The real program against a private sound server: it records from the microphone, lives
// through a server that stops for ten seconds (while it records, and while it opens) and a
// recording the server ends, and
// ends with status 0 on SIGTERM with its settings saved. Under ThreadSanitizer (./dev tsan)
// the same runs check the whole program; a report makes it exit with its own status.
#include "support/ProcessWait.h"
#include "support/PrivatePulse.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int SanitizerExitCode = 66;

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string binaryDir = Env("SONAGROVE_BINARY_DIR");
        program = fs::path(binaryDir) / "bin" / "sonagrove";
        if (binaryDir.empty() || !fs::exists(program))
            GTEST_SKIP() << "the program is not built in this build folder";
        std::string error;
        if (!server.Start(&error))
            GTEST_SKIP() << "no private PulseAudio server: " << error;
        std::string fifo;
        ASSERT_GE(server.LoadPipeSource("SgProgramMic", 11025, 1, &fifo, "ProgramMic"), 0);
        feeder = std::make_unique<PipeFeeder>(fifo, 11025, 1, VowelGenerator(11025, 1));
        feeder->Start();

        work = fs::path(server.BaseDir()) / "program";
        for (const char* sub : {"config", "runtime", "home"})
            fs::create_directories(work / sub);
        fs::permissions(work / "runtime", fs::perms::owner_all);
        log = (work / "program.log").string();
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (HasFailure())
            std::cerr << "The program's log:\n" << ReadFile(log) << "\n";
        if (server.Frozen())
            server.Thaw();
        if (feeder)
            feeder->Stop();
        server.Stop();
    }

    // options: the program's arguments; with "-platform" among them the platform is not
    // named in the environment.
    bool Launch(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> environment;
        for (const char* keep : {"PATH", "LANG", "LC_ALL", "TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(keep))
                environment.push_back(std::string(keep) + "=" + value);
        if (std::find(options.begin(), options.end(), "-platform") == options.end())
            environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back("HOME=" + (work / "home").string());
        environment.push_back("XDG_CONFIG_HOME=" + (work / "config").string());
        environment.push_back("XDG_RUNTIME_DIR=" + (work / "runtime").string());
        environment.push_back("PULSE_SERVER=" + server.ServerAddress());
        environment.push_back("PULSE_RUNTIME_PATH=" + server.BaseDir() + "/runtime");
        environment.push_back("PULSE_CLIENTCONFIG=" + server.BaseDir() + "/client.conf");
        // A sanitizer's report must fail the run, not only be printed.
        const std::string tsan = Env("TSAN_OPTIONS");
        environment.push_back("TSAN_OPTIONS=" + tsan + (tsan.empty() ? "" : " ") +
                              "exitcode=" + std::to_string(SanitizerExitCode));
        std::vector<std::string> arguments{program.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        pid = SpawnProcess(arguments, environment, -1, log);
        return pid > 0;
    }

    // Ends the program as a session does and returns its status (-1 when it did not end).
    int Terminate(std::chrono::milliseconds timeout = 20s)
    {
        kill(pid, SIGTERM);
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
        if (!ended)
            return -1;
        pid = -1;
        const std::string printed = ReadFile(log);
        for (const char* report : {"WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "runtime error:"})
            EXPECT_EQ(printed.find(report), std::string::npos) << printed;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool Recording() { return server.CountSourceOutputs("SgProgramMic") == 1; }

    bool Alive() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    std::string StoredSettings() { return ReadFile(work / "config" / "Sonagrove" / "Sonagrove.conf"); }

    fs::path program;
    fs::path work;
    std::string log;
    PrivatePulseServer server;
    std::unique_ptr<PipeFeeder> feeder;
    pid_t pid = -1;
};

TEST_F(ProgramRun, RecordsAndOutlivesAStoppedServer)
{
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(WaitFor([&] { return Recording(); }, 20s)) << "the program did not start recording";
    std::this_thread::sleep_for(2s);

    ASSERT_TRUE(server.Freeze());
    std::this_thread::sleep_for(10s);
    EXPECT_TRUE(Alive());
    ASSERT_TRUE(server.Thaw());
    EXPECT_TRUE(WaitFor([&] { return Recording(); }, 5s));

    // A recording the server ends is noticed once; nothing goes on printing about it.
    ASSERT_TRUE(server.KillSourceOutputs("SgProgramMic"));
    std::this_thread::sleep_for(1s);
    const auto printed = fs::file_size(log);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(fs::file_size(log), printed) << ReadFile(log);
    EXPECT_TRUE(Alive());

    EXPECT_EQ(Terminate(), 0);
    EXPECT_NE(StoredSettings().find("SoundCard=ProgramMic"), std::string::npos)
        << "the card was not chosen and kept:\n" << StoredSettings();
}

// An option the program does not know is named in one line and the program starts; Qt's own
// options still reach Qt, here the platform, with none named in the environment.
TEST_F(ProgramRun, NamesAnUnknownOptionAndStarts)
{
    ASSERT_TRUE(Launch({"--frobnicate", "-platform", "offscreen"}));
    ASSERT_TRUE(WaitFor([&] { return Recording(); }, 20s)) << "the program did not start recording";
    const std::string printed = ReadFile(log);
    const std::string line = "sonagrove: unknown option --frobnicate ignored (sonagrove --help lists the options)\n";
    const auto at = printed.find(line);
    EXPECT_NE(at, std::string::npos) << printed;
    EXPECT_EQ(printed.find(line, at + 1), std::string::npos) << printed;
    EXPECT_EQ(printed.find("-platform"), std::string::npos) << printed;
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(ProgramRun, StartsWhileTheServerIsStoppedAndEndsCleanly)
{
    ASSERT_TRUE(server.Freeze());
    ASSERT_TRUE(Launch());
    std::this_thread::sleep_for(10s);
    EXPECT_TRUE(Alive());
    ASSERT_TRUE(server.Thaw());
    // No card was opened (the open ran out of time); the program still ends at once.
    EXPECT_EQ(Terminate(), 0);
}

} // namespace
