// wayland_run PROGRAM [ARGS...]: runs a test program on the Wayland platform under a private
// headless compositor, started here and stopped by its process id, and exits with the
// program's code. Where weston is not installed it says so in a line that CTest reads as a
// skip.

#include "e2e/Desktop.h"
#include "support/Spawn.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::atomic<bool> stopping{false};

void OnSignal(int)
{
    stopping = true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: wayland_run PROGRAM [ARGS...]\n");
        return 2;
    }
    if (!HaveProgram("weston")) {
        std::printf("[  SKIPPED  ] weston is not installed; the run on Wayland is left out\n");
        return 0;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string log = std::string(runtime && *runtime ? runtime : "/tmp") + "/weston.log";
    WaylandCompositor compositor;
    std::string error;
    if (!compositor.Start(log, &error)) {
        std::fprintf(stderr, "wayland_run: %s\n", error.c_str());
        return 1;
    }
    // A timed-out test is ended with a signal; the program and the compositor go with it.
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);

    Environment environment = CurrentEnvironment();
    compositor.AddTo(environment);
    environment["QT_QPA_PLATFORM"] = "wayland";
    std::vector<std::string> pairs;
    for (const auto& [key, value] : environment)
        pairs.push_back(key + "=" + value);
    // The program writes to this process's own standard output and error.
    const std::string errors = "/proc/" + std::to_string(getpid()) + "/fd/2";
    const pid_t child = SpawnProcess(std::vector<std::string>(argv + 1, argv + argc), pairs, 1, errors);
    if (child <= 0) {
        std::fprintf(stderr, "wayland_run: cannot start %s\n", argv[1]);
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (stopping) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    compositor.Stop();
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "wayland_run: %s ended by signal %d\n", argv[1], WTERMSIG(status));
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
