#pragma once

// What an end-to-end test needs to drive the real program as a user would: child processes
// started without a shell and ended by their own process id, a private X server or Wayland
// compositor, and the user's hands and eyes on the X server (xdotool for the pointer and the
// keyboard, ImageMagick's import for screenshots).

#include <sys/types.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using Environment = std::map<std::string, std::string>;

// This process's environment as a map, to be adjusted for a child.
Environment CurrentEnvironment();

// True when `program` is found in PATH.
bool HaveProgram(const std::string& program);

// A child process started with exactly the given arguments and environment; standard
// output and error are appended to a log file. Ended by its process id only.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // extraFd, when not -1, is handed to the child as its file descriptor 3.
    bool Start(const std::vector<std::string>& arguments, const Environment& environment,
               const std::string& logFile, int extraFd = -1);
    bool Running();
    pid_t Pid() const { return pid; }
    // Waits for the child to end; its exit code, or -1 when it was killed by a signal or is
    // still running at the deadline.
    int Wait(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL after `grace`; safe to call when not running.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    pid_t pid = -1;
    int exitCode = -1;
};

// Runs a tool to its end (at most `timeout`); true when it exits with 0. *output receives
// its standard output.
bool RunTool(const std::vector<std::string>& arguments, const Environment& environment,
             std::string* output = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(20),
             const std::string& errorLog = "/dev/null");

// Polls `condition` every `interval` until it holds or `timeout` has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// A private X server (Xvfb) on a display it chooses itself (-displayfd), with a 24-bit
// screen and no network listener. No window manager runs on it.
class XDisplay {
public:
    ~XDisplay() { Stop(); }
    bool Start(const std::string& logFile, std::string* error, int width = 1280, int height = 1024);
    void Stop() { server.Stop(); }
    // ":N"
    const std::string& Name() const { return name; }
    pid_t Pid() const { return server.Pid(); }

private:
    ChildProcess server;
    std::string name;
};

// A private Wayland compositor: weston's headless backend on a socket of its own, in a
// runtime folder of its own (made here, removed by Stop). It has no keyboard or pointer and
// nothing can send it input from outside, so a program under it is watched, not driven:
// in-process tests send their own events. With `screenshots` it renders (the CPU renderer)
// and lets weston-screenshooter read the output.
class WaylandCompositor {
public:
    ~WaylandCompositor() { Stop(); }
    bool Start(const std::string& logFile, std::string* error, bool screenshots = false, int width = 1280,
               int height = 1024);
    void Stop();
    // Points a client's environment at this compositor (WAYLAND_DISPLAY as the socket's
    // full path, so the client keeps its own XDG_RUNTIME_DIR) and away from any X server.
    void AddTo(Environment& environment) const;
    // The whole output, taken with weston-screenshooter; a null image when it cannot be.
    QImage Screenshot();
    pid_t Pid() const { return server.Pid(); }

private:
    ChildProcess server;
    std::string runtimeDir;
    std::string socket;
};

// The user at the private display: pointer, keyboard and eyes.
class DesktopUser {
public:
    DesktopUser(std::string display, std::string workDir);

    bool Move(QPoint at);
    bool Click(QPoint at, int button = 1);
    bool DoubleClick(QPoint at);
    // Presses at `from`, moves through `through` in small steps and releases at the last point.
    bool Drag(QPoint from, const std::vector<QPoint>& through);
    // Key names as xdotool spells them: "ctrl+z", "Return", "Tab", "alt+g".
    bool Key(const std::string& keys);
    bool Type(const std::string& text);

    // The whole screen; a null image when it could not be taken.
    QImage Screenshot();
    // Takes a screenshot and keeps it as `name` (PNG) in the work folder as well.
    QImage KeepScreenshot(const std::string& name);

    // Visible top-level windows whose title matches `pattern` (a regular expression).
    std::vector<std::string> Windows(const std::string& pattern);
    // The first such window, waited for.
    std::optional<std::string> WaitForWindow(const std::string& pattern, std::chrono::milliseconds timeout);
    bool WaitForNoWindow(const std::string& pattern, std::chrono::milliseconds timeout);
    // The window's outer rectangle on the screen.
    std::optional<QRect> Geometry(const std::string& window);
    // Resizes a top-level window as a window manager would on the user's behalf.
    bool Resize(const std::string& window, QSize size);
    // Gives the window the keyboard focus (there is no window manager to do it).
    bool Focus(const std::string& window);
    // The window that has the keyboard focus; empty when none has.
    std::string FocusedWindow();

    const std::string& WorkDir() const { return workDir; }

private:
    bool Xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr);

    Environment environment;
    std::string workDir;
    int shotNumber = 0;
};
