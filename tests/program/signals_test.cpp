// A session that ends (SIGTERM, SIGINT, SIGHUP) while a dialog or box is open: the program
// ends each one as Escape would, then itself, with status 0 and its settings saved, as on
// General > Exit. The program runs against a private sound server, so the card it holds is
// real; the first action is scripted by sonagrove-signal-driver.
#include "support/ProcessWait.h"
#include "support/PrivatePulse.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Starts the scripted driver once per test against a sound server the tests of a suite share,
// waits until its log says the wanted window is up, then sends a signal and checks the exit
// status. The suite set-up starts server and microphone feeder; each test then gets its own
// folder, which holds the log, the settings and the driver's files. Launch, Shown and EndWith must
// be called in that order, with the process id as the state that passes between them and TearDown.
// The parameterised tests also look in the settings file for a value the driver set only in
// memory, which proves that the end saved it.
struct OpenDialog {
    const char* name;    // what the driver opens
    const char* shown;   // the class of the window that is then up
    int signal;
};

// GoogleTest prints a parameter through this operator, so a failure names the case instead of
// dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const OpenDialog& open)
{
    return out << open.name << " (signal " << open.signal << ")";
}

class SignalRun : public ::testing::Test {
protected:
    // GoogleTest calls this once for each suite, so the parameterised tests and the plain one each
    // get a server of their own. A failure here is kept in serverError, which makes SetUp skip
    // every test.
    static void SetUpTestSuite()
    {
        server = std::make_unique<PrivatePulseServer>();
        std::string error;
        if (!server->Start(&error)) {
            serverError = error.empty() ? "it did not start" : error;
            server.reset();
            return;
        }
        std::string fifo;
        if (server->LoadPipeSource("SgSignalsMic", 11025, 1, &fifo, "SignalsMic") < 0) {
            serverError = "no pipe source";
            return;
        }
        feeder = std::make_unique<PipeFeeder>(fifo, 11025, 1, VowelGenerator(11025, 1));
        feeder->Start();
    }

    static void TearDownTestSuite()
    {
        // The feeder goes first, as it writes into the server's pipe. Either pointer may be null
        // after a set-up that stopped halfway.
        if (feeder)
            feeder->Stop();
        feeder.reset();
        if (server)
            server->Stop();
        server.reset();
    }

    void SetUp() override
    {
        const std::string binaryDir = Env("SONAGROVE_BINARY_DIR");
        driver = fs::path(binaryDir) / "bin" / "sonagrove-signal-driver";
        // An empty variable is tested on its own, because the path would then be the relative
        // bin/sonagrove-signal-driver and could exist by chance.
        if (binaryDir.empty() || !fs::exists(driver))
            GTEST_SKIP() << "the driver is not built in this build folder";
        if (!server || !serverError.empty())
            GTEST_SKIP() << "no private PulseAudio server: " << serverError;
        // Numbered folders (signals-1, signals-2) keep an earlier test's "shown" line or saved
        // settings from satisfying this one.
        work = fs::path(server->BaseDir()) / ("signals-" + std::to_string(++runs));
        for (const char* sub : {"config/Sonagrove", "runtime", "home", "files"})
            fs::create_directories(work / sub);
        fs::permissions(work / "runtime", fs::perms::owner_all);
        log = (work / "program.log").string();
    }

    void TearDown() override
    {
        // Still positive only when EndWith did not reap the process. The guard matters: kill with
        // -1 would signal every process the user may reach.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (HasFailure())
            std::cerr << "The program's log:\n" << ReadFile(log) << "\n";
    }

    // The environment is built from nothing but the listed variables, so the user's own settings
    // and sound server stay out of the run.
    bool Launch(const OpenDialog& open)
    {
        std::vector<std::string> environment;
        for (const char* keep : {"PATH", "LANG", "LC_ALL", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* value = std::getenv(keep))
                environment.push_back(std::string(keep) + "=" + value);
        // Offscreen, unless the test runs under a Wayland compositor (wayland_run).
        const std::string platform = Env("QT_QPA_PLATFORM");
        // Tests for a prefix: "wayland-egl" keeps its platform, while "xcb" or an unset variable
        // falls to offscreen.
        if (platform.rfind("wayland", 0) == 0) {
            environment.push_back("QT_QPA_PLATFORM=" + platform);
            environment.push_back("WAYLAND_DISPLAY=" + Env("WAYLAND_DISPLAY"));
        } else {
            environment.push_back("QT_QPA_PLATFORM=offscreen");
        }
        environment.push_back("HOME=" + (work / "home").string());
        environment.push_back("XDG_CONFIG_HOME=" + (work / "config").string());
        environment.push_back("XDG_RUNTIME_DIR=" + (work / "runtime").string());
        environment.push_back("PULSE_SERVER=" + server->ServerAddress());
        environment.push_back("PULSE_RUNTIME_PATH=" + server->BaseDir() + "/runtime");
        environment.push_back("PULSE_CLIENTCONFIG=" + server->BaseDir() + "/client.conf");
        pid = SpawnProcess({driver.string(), open.name, open.shown, Files()}, environment, -1, log);
        return pid > 0;
    }

    // The driver flushes this line, since output to a file would otherwise sit in its buffer until
    // exit.
    bool Shown() { return ReadFile(log).find("shown\n") != std::string::npos; }

    // Sends `signal` and returns the exit status (-1 when it did not end or was killed).
    int EndWith(int signal)
    {
        kill(pid, signal);
        int status = 0;
        // waitpid gives 0 while the process runs and its id once it has ended. On a timeout pid
        // stays set, so TearDown kills the process.
        if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 15s))
            return -1;
        pid = -1;
        const std::string printed = ReadFile(log);
        for (const char* report : {"ERROR: AddressSanitizer", "runtime error:", "WARNING: ThreadSanitizer"})
            EXPECT_EQ(printed.find(report), std::string::npos) << printed;
        // A process killed by the signal itself has no exit status and gives -1, so dying by
        // SIGTERM's default action cannot pass for a clean end.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Files() const { return (work / "files").string(); }
    fs::path SettingsFile() const { return work / "config" / "Sonagrove" / "Sonagrove.conf"; }

    static inline std::unique_ptr<PrivatePulseServer> server;
    static inline std::unique_ptr<PipeFeeder> feeder;
    static inline std::string serverError;
    // Not reset between suites, so folder numbers do not repeat within a run.
    static inline int runs = 0;
    fs::path driver;
    fs::path work;
    std::string log;
    pid_t pid = -1;
};

// A class apart from SignalRun, as GoogleTest does not let TEST_F and TEST_P share one suite name.
class EndedBySignal : public SignalRun, public ::testing::WithParamInterface<OpenDialog> {};

TEST_P(EndedBySignal, EndsTheDialogThenSavesAndExits)
{
    const OpenDialog& open = GetParam();
    ASSERT_TRUE(Launch(open));
    ASSERT_TRUE(WaitFor([&] { return Shown(); }, 20s)) << open.name << " did not open";
    EXPECT_EQ(EndWith(open.signal), 0);
    // Set by the driver in the session only.
    EXPECT_NE(ReadFile(SettingsFile()).find("LastFolder=" + Files() + "\n"), std::string::npos)
        << "the settings were not saved:\n" << ReadFile(SettingsFile());
}

INSTANTIATE_TEST_SUITE_P(EachDialog, EndedBySignal,
                         ::testing::Values(OpenDialog{"settings", "SettingsDialog", SIGTERM},
                                           OpenDialog{"settings", "SettingsDialog", SIGINT},
                                           OpenDialog{"settings", "SettingsDialog", SIGHUP},
                                           OpenDialog{"soundCardTest", "SoundCardTestDialog", SIGTERM},
                                           OpenDialog{"about", "AboutDialog", SIGTERM},
                                           OpenDialog{"rescaleWizard", "RescaleWizard", SIGTERM},
                                           OpenDialog{"putText", "PutTextDialog", SIGTERM},
                                           OpenDialog{"colourChooser", "QColorDialog", SIGTERM},
                                           OpenDialog{"saveSession", "QFileDialog", SIGTERM},
                                           OpenDialog{"openRecording", "QFileDialog", SIGTERM},
                                           OpenDialog{"export", "ChartExportDialog", SIGTERM},
                                           OpenDialog{"targetsLoad", "QFileDialog", SIGTERM},
                                           OpenDialog{"messageBox", "QMessageBox", SIGTERM},
                                           OpenDialog{"exitQuestion", "QMessageBox", SIGTERM}),
                         [](const ::testing::TestParamInfo<OpenDialog>& info) {
                             // The signal number keeps the three settings cases apart, as names
                             // must be unique: SIGTERM gives settings_15, SIGINT settings_2.
                             return std::string(info.param.name) + "_" + std::to_string(info.param.signal);
                         });

// The settings file is a pipe, so General > Exit says they could not be saved; a signal
// while that box is up ends the program at once, and the text goes to standard error.
TEST_F(SignalRun, EndsTheExitBoxAndPrintsItsText)
{
    // Made before the launch, because the driver saves its settings at the start and could
    // otherwise create a regular file here. SetUp has already made the parent folder.
    ASSERT_EQ(mkfifo(SettingsFile().c_str(), 0600), 0);
    ASSERT_TRUE(Launch({"exitBox", "QMessageBox", SIGTERM}));
    ASSERT_TRUE(WaitFor([&] { return Shown(); }, 20s)) << "the exit box did not open";
    EXPECT_EQ(EndWith(SIGTERM), 0);
    EXPECT_NE(ReadFile(log).find("the settings could not be saved"), std::string::npos) << ReadFile(log);
}

} // namespace
