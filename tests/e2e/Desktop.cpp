#include "e2e/Desktop.h"
#include "support/Spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

Environment CurrentEnvironment()
{
    Environment result;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq)
            result[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    return result;
}

bool HaveProgram(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

namespace {

pid_t Spawn(const std::vector<std::string>& arguments, const Environment& environment, int outFd,
            const std::string& logFile, int extraFd)
{
    std::vector<std::string> pairs;
    for (const auto& [key, value] : environment)
        pairs.push_back(key + "=" + value);
    return SpawnProcess(arguments, pairs, outFd, logFile, extraFd, true);
}

} // namespace

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::vector<std::string>& arguments, const Environment& environment,
                         const std::string& logFile, int extraFd)
{
    Stop();
    exitCode = -1;
    pid = Spawn(arguments, environment, -1, logFile, extraFd);
    return pid > 0;
}

bool ChildProcess::Running()
{
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid = -1;
        return false;
    }
    return true;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return exitCode;
    WaitFor([this] { return !Running(); }, timeout, std::chrono::milliseconds(20));
    return pid > 0 ? -1 : exitCode;
}

void ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (!Running())
        return;
    kill(pid, SIGTERM);
    if (Wait(grace) == -1 && pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
}

bool RunTool(const std::vector<std::string>& arguments, const Environment& environment, std::string* output,
             std::chrono::milliseconds timeout, const std::string& errorLog)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = Spawn(arguments, environment, fds[1], errorLog, -1);
    close(fds[1]);
    std::string text;
    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    if (child > 0) {
        pollfd p{fds[0], POLLIN, 0};
        char chunk[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (child <= 0)
        return false;
    int status = 0;
    if (timedOut) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    waitpid(child, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds interval)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
}

bool XDisplay::Start(const std::string& logFile, std::string* error, int width, int height)
{
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text + " (see " + logFile + ")";
        Stop();
        return false;
    };
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail("cannot make a pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    Environment environment = CurrentEnvironment();
    const bool started = server.Start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                       "-noreset"},
                                      environment, logFile, fds[1]);
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        return fail("cannot start Xvfb");
    }
    // Xvfb writes the display number it took, then a newline, once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    pollfd p{fds[0], POLLIN, 0};
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 200) <= 0) {
            if (!server.Running())
                break;
            continue;
        }
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof c);
        if (n <= 0)
            break;
        number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    const auto newline = number.find('\n');
    if (newline == std::string::npos || newline == 0)
        return fail("Xvfb did not report its display");
    name = ":" + number.substr(0, newline);
    return true;
}

bool WaylandCompositor::Start(const std::string& logFile, std::string* error, bool screenshots, int width,
                              int height)
{
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text + " (see " + logFile + ")";
        Stop();
        return false;
    };
    Stop();
    char folder[] = "/tmp/sonagrove-wayland-XXXXXX";   // made 0700, as a runtime folder must be
    if (!mkdtemp(folder))
        return fail("cannot make a runtime folder");
    runtimeDir = folder;
    socket = "wayland-sonagrove";
    Environment environment = CurrentEnvironment();
    environment.erase("WAYLAND_DISPLAY");
    environment.erase("DISPLAY");
    environment["XDG_RUNTIME_DIR"] = runtimeDir;
    std::vector<std::string> arguments = {"weston", "--backend=headless-backend.so", "--socket=" + socket,
                                          "--idle-time=0", "--no-config", "--width=" + std::to_string(width),
                                          "--height=" + std::to_string(height)};
    if (screenshots) {
        // The default renderer draws nothing, and the kiosk shell shows no window on a headless
        // output; the screenshot protocol is a debugging one.
        arguments.insert(arguments.end(), {"--shell=desktop-shell.so", "--use-pixman", "--debug"});
    } else {
        // The desktop shell's on-screen keyboard offers text input, which Qt's client takes up
        // and then fails on for want of a keyboard: a key pressed in a field crashes it.
        arguments.push_back("--shell=kiosk-shell.so");
    }
    if (!server.Start(arguments, environment, logFile))
        return fail("cannot start weston");
    // Clients may connect once the socket exists: they are answered when its loop runs.
    const std::string path = runtimeDir + "/" + socket;
    if (!WaitFor([&] { return access(path.c_str(), F_OK) == 0 || !server.Running(); }, std::chrono::seconds(15),
                 std::chrono::milliseconds(20)) ||
        !server.Running())
        return fail("weston did not start");
    return true;
}

void WaylandCompositor::Stop()
{
    server.Stop();
    if (!runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
        runtimeDir.clear();
    }
}

void WaylandCompositor::AddTo(Environment& environment) const
{
    environment.erase("DISPLAY");
    environment["WAYLAND_DISPLAY"] = runtimeDir + "/" + socket;
}

QImage WaylandCompositor::Screenshot()
{
    // weston-screenshooter writes its file into its working folder, under a time-stamped name.
    const std::filesystem::path shots = std::filesystem::path(runtimeDir) / "shots";
    std::error_code ignored;
    std::filesystem::remove_all(shots, ignored);
    std::filesystem::create_directories(shots, ignored);
    Environment environment = CurrentEnvironment();
    AddTo(environment);
    const std::filesystem::path here = std::filesystem::current_path(ignored);
    std::filesystem::current_path(shots, ignored);
    const bool taken = RunTool({"weston-screenshooter"}, environment, nullptr, std::chrono::seconds(10));
    std::filesystem::current_path(here, ignored);
    if (!taken)
        return {};
    for (const auto& entry : std::filesystem::directory_iterator(shots, ignored))
        if (entry.path().extension() == ".png")
            return QImage(QString::fromStdString(entry.path().string())).convertToFormat(QImage::Format_RGB32);
    return {};
}

DesktopUser::DesktopUser(std::string display, std::string workDir)
    : environment(CurrentEnvironment()), workDir(std::move(workDir))
{
    environment["DISPLAY"] = display;
}

bool DesktopUser::Xdotool(const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunTool(command, environment, output, std::chrono::seconds(10), workDir + "/xdotool.log");
}

namespace {

std::string Num(int v)
{
    return std::to_string(v);
}

} // namespace

bool DesktopUser::Move(QPoint at)
{
    // Without --sync: that waits for a movement, which never comes when the pointer is
    // already there.
    return Xdotool({"mousemove", Num(at.x()), Num(at.y())});
}

bool DesktopUser::Click(QPoint at, int button)
{
    return Move(at) && Xdotool({"click", Num(button)});
}

bool DesktopUser::DoubleClick(QPoint at)
{
    return Move(at) && Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
}

bool DesktopUser::Drag(QPoint from, const std::vector<QPoint>& through)
{
    if (!Move(from) || !Xdotool({"mousedown", "1"}))
        return false;
    QPoint at = from;
    bool ok = true;
    for (const QPoint& target : through) {
        // Steps of a few pixels, as a hand moves, so that the program sees every corner.
        const QPoint delta = target - at;
        const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 6);
        for (int i = 1; i <= steps && ok; ++i)
            ok = Move(at + delta * i / steps);
        at = target;
    }
    return Xdotool({"mouseup", "1"}) && ok;
}

bool DesktopUser::Key(const std::string& keys)
{
    return Xdotool({"key", "--delay", "40", keys});
}

bool DesktopUser::Type(const std::string& text)
{
    return Xdotool({"type", "--delay", "40", text});
}

QImage DesktopUser::Screenshot()
{
    const std::string file = workDir + "/screen.ppm";
    ::unlink(file.c_str());
    if (!RunTool({"import", "-window", "root", "-depth", "8", file}, environment, nullptr, std::chrono::seconds(20),
                 workDir + "/import.log"))
        return {};
    QImage image(QString::fromStdString(file));
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage DesktopUser::KeepScreenshot(const std::string& name)
{
    QImage image = Screenshot();
    if (!image.isNull())
        image.save(QString::fromStdString(workDir + "/" + name));
    return image;
}

std::vector<std::string> DesktopUser::Windows(const std::string& pattern)
{
    std::string output;
    Xdotool({"search", "--onlyvisible", "--name", pattern}, &output);
    std::vector<std::string> windows;
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            windows.push_back(line);
    return windows;
}

std::optional<std::string> DesktopUser::WaitForWindow(const std::string& pattern, std::chrono::milliseconds timeout)
{
    std::optional<std::string> found;
    WaitFor(
        [&] {
            const auto windows = Windows(pattern);
            if (!windows.empty())
                found = windows.front();
            return found.has_value();
        },
        timeout, std::chrono::milliseconds(150));
    return found;
}

bool DesktopUser::WaitForNoWindow(const std::string& pattern, std::chrono::milliseconds timeout)
{
    return WaitFor([&] { return Windows(pattern).empty(); }, timeout, std::chrono::milliseconds(150));
}

std::optional<QRect> DesktopUser::Geometry(const std::string& window)
{
    std::string output;
    if (!Xdotool({"getwindowgeometry", "--shell", window}, &output))
        return std::nullopt;
    std::map<std::string, int> values;
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    if (!values.count("WIDTH") || !values.count("HEIGHT"))
        return std::nullopt;
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

bool DesktopUser::Resize(const std::string& window, QSize size)
{
    return Xdotool({"windowsize", window, Num(size.width()), Num(size.height())});
}

bool DesktopUser::Focus(const std::string& window)
{
    return Xdotool({"windowfocus", "--sync", window});
}

std::string DesktopUser::FocusedWindow()
{
    std::string output;
    if (!Xdotool({"getwindowfocus", "-f"}, &output))
        return {};
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}
