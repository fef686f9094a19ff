// The installed program as a user meets it: installed with cmake --install, started in a
// private X server with a private sound server whose only microphone is a pipe fed with
// synthetic vowels, and driven with the pointer and the keyboard. Everything is checked on
// the screen, in the saved bitmap and in the settings file. A shorter pass watches it under
// a private Wayland compositor.

#include "e2e/Desktop.h"
#include "e2e/ScreenReader.h"
#include "e2e/SpokenVowels.h"

#include "core/FrequencyMapping.h"
#include "settings/AppSettings.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const QColor CrosshairGrey(70, 70, 70);
const QColor VoiceBlue(80, 60, 255);

QColor ToQColor(Colour c)
{
    return QColor(ColourRed(c), ColourGreen(c), ColourBlue(c));
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Tail(const fs::path& path, size_t bytes = 3000)
{
    const std::string text = ReadText(path);
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

std::string Describe(QPoint p)
{
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

// The build folder this test belongs to, and a folder in it for what the run leaves behind.
fs::path BinaryDir()
{
    const std::string dir = Env("SONAGROVE_BINARY_DIR");
    return dir.empty() ? fs::current_path() : fs::path(dir);
}

// Installs the build into prefix; *log gets cmake's output.
bool InstallTo(const fs::path& prefix, std::string* log)
{
    std::error_code ignored;
    fs::remove_all(prefix, ignored);
    return RunTool({SONAGROVE_CMAKE_COMMAND, "--install", BinaryDir().string(), "--prefix", prefix.string()},
                   CurrentEnvironment(), log, 120s);
}

std::vector<std::string> MissingTools(bool wayland)
{
    std::vector<std::string> missing;
    const auto tools = wayland ? std::vector<const char*>{"weston", "weston-screenshooter", "pulseaudio", "pactl"}
                               : std::vector<const char*>{"Xvfb", "xdotool", "import", "pulseaudio", "pactl"};
    for (const char* tool : tools)
        if (!HaveProgram(tool))
            missing.push_back(tool);
    return missing;
}

} // namespace

TEST(Installation, PutsBothProgramsTheLauncherEntryAndTheIcon)
{
    const fs::path prefix = BinaryDir() / "e2e" / "install-check";
    std::string log;
    ASSERT_TRUE(InstallTo(prefix, &log)) << log;

    for (const char* program : {"bin/sonagrove", "bin/sonagrove-analyse"}) {
        const fs::path path = prefix / program;
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(access(path.c_str(), X_OK), 0) << path << " is not executable";
    }
    const fs::path desktop = prefix / "share/applications/sonagrove.desktop";
    const fs::path icon = prefix / "share/icons/hicolor/scalable/apps/sonagrove.svg";
    ASSERT_TRUE(fs::exists(desktop));
    ASSERT_TRUE(fs::exists(icon));

    // The entry starts the installed program by its name, with the files a file manager hands
    // it, for the sound files it plays and the sessions it opens, and names the installed icon.
    const std::string entry = ReadText(desktop);
    EXPECT_NE(entry.find("\nExec=sonagrove %F\n"), std::string::npos) << entry;
    for (const char* type : {"audio/x-wav", "audio/flac", "audio/mpeg", "application/x-sonagrove-session"})
        EXPECT_NE(entry.find(type), std::string::npos) << type;
    EXPECT_TRUE(fs::exists(prefix / "share/mime/packages/sonagrove.xml"));
    EXPECT_NE(entry.find("\nIcon=sonagrove\n"), std::string::npos) << entry;
    EXPECT_NE(ReadText(icon).find("<svg"), std::string::npos);
    if (HaveProgram("desktop-file-validate")) {
        std::string report;
        EXPECT_TRUE(RunTool({"desktop-file-validate", desktop.string()}, CurrentEnvironment(), &report)) << report;
        EXPECT_EQ(report, "") << report;
    }

    // The batch analyzer runs from the prefix.
    std::string usage;
    EXPECT_TRUE(RunTool({(prefix / "bin/sonagrove-analyse").string(), "--help"}, CurrentEnvironment(), &usage));
    EXPECT_NE(usage.find("Usage: sonagrove-analyse"), std::string::npos) << usage;

    // Both manual pages are installed compressed where man finds them.
    const struct {
        const char* file;
        const char* title;
        const char* mentions;
    } manuals[] = {
        {"sonagrove-analyse.1.gz", ".TH SONAGROVE-ANALYSE 1", "--method"},
        {"sonagrove.1.gz", ".TH SONAGROVE 1", "EXIT STATUS"},
    };
    for (const auto& m : manuals) {
        SCOPED_TRACE(m.file);
        const fs::path manual = prefix / "share/man/man1" / m.file;
        ASSERT_TRUE(fs::exists(manual));
        std::string source;
        EXPECT_TRUE(RunTool({"gzip", "-dc", manual.string()}, CurrentEnvironment(), &source));
        EXPECT_EQ(source.rfind(m.title, 0), 0u);
        if (HaveProgram("man")) {
            std::string page;
            EXPECT_TRUE(RunTool({"man", "-l", "-P", "cat", manual.string()}, CurrentEnvironment(), &page));
            EXPECT_NE(page.find(m.mentions), std::string::npos) << page;
        }
    }
    EXPECT_TRUE(fs::exists(prefix / "share/doc/sonagrove/LICENSE"));

    // Both programs tell their version and usage from a terminal without a display.
    Environment terminal = CurrentEnvironment();
    terminal.erase("DISPLAY");
    terminal.erase("WAYLAND_DISPLAY");
    terminal.erase("QT_QPA_PLATFORM");
    for (const std::string name : {"sonagrove", "sonagrove-analyse"}) {
        const std::string program = (prefix / "bin" / name).string();
        std::string version;
        EXPECT_TRUE(RunTool({program, "--version"}, terminal, &version)) << name;
        EXPECT_EQ(version.rfind(name + " ", 0), 0u) << version;
        EXPECT_TRUE(version.size() > name.size() + 2 && std::isdigit(static_cast<unsigned char>(version[name.size() + 1])))
            << version;
        std::string help;
        EXPECT_TRUE(RunTool({program, "--help"}, terminal, &help)) << name;
        EXPECT_EQ(help.rfind("Usage: " + name, 0), 0u) << help;
    }
}

// The whole scenario shares one desktop, one sound server and one settings folder; each
// step leaves the program where the next one starts.
class InstalledProgram : public ::testing::Test {
protected:
    // The desktop: a private X server driven by a user, or a private Wayland compositor that
    // can only be watched.
    virtual bool OnWayland() const { return false; }

    void SetUp() override
    {
        if (const auto missing = MissingTools(OnWayland()); !missing.empty()) {
            std::string names;
            for (const auto& m : missing)
                names += " " + m;
            GTEST_SKIP() << "tools not available:" << names;
        }
        work = BinaryDir() / "e2e";
        std::error_code ignored;
        for (const char* sub : {"config", "home", "runtime", "shots"})
            fs::remove_all(work / sub, ignored);
        for (const char* sub : {"config", "home", "runtime", "shots"})
            fs::create_directories(work / sub);
        chmod((work / "runtime").c_str(), 0700);
        for (const char* log : {"program.log", "xvfb.log", "xdotool.log", "import.log", "weston.log"})
            fs::remove(work / log, ignored);

        std::string log;
        prefix = work / "prefix";
        ASSERT_TRUE(InstallTo(prefix, &log)) << log;
        ASSERT_TRUE(fs::exists(prefix / "bin/sonagrove"));

        std::string error;
        if (OnWayland()) {
            ASSERT_TRUE(compositor.Start((work / "weston.log").string(), &error, true, ScreenSize.width(),
                                         ScreenSize.height()))
                << error;
        } else {
            ASSERT_TRUE(display.Start((work / "xvfb.log").string(), &error, ScreenSize.width(), ScreenSize.height()))
                << error;
            user = std::make_unique<DesktopUser>(display.Name(), (work / "shots").string());
        }

        ASSERT_TRUE(pulse.Start(&error)) << error;
        std::string fifo;
        ASSERT_GE(pulse.LoadPipeSource("microphone", SampleRate, 1, &fifo, "Microphone"), 0);
        speaker = std::make_unique<Speaker>(vowels);
        feeder = std::make_unique<PipeFeeder>(fifo, SampleRate, 1, speaker->Generator());
        feeder->Start();

        // The program's settings file, read by this process too.
        setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    }

    void TearDown() override
    {
        if (HasFailure() && !work.empty())
            std::cerr << "Screenshots and logs: " << work << "\nEnd of the program's log:\n"
                      << Tail(work / "program.log") << "\n";
        program.Stop();
        if (feeder)
            feeder->Stop();
        pulse.Stop();
        display.Stop();
        compositor.Stop();
    }

    Environment ProgramEnvironment() const
    {
        Environment env = CurrentEnvironment();
        for (const char* drop : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"})
            env.erase(drop);
        if (OnWayland()) {
            env["QT_QPA_PLATFORM"] = "wayland";
            compositor.AddTo(env);
        } else {
            env["QT_QPA_PLATFORM"] = "xcb";
            env["DISPLAY"] = display.Name();
        }
        env["HOME"] = (work / "home").string();
        env["XDG_CONFIG_HOME"] = (work / "config").string();
        env["XDG_RUNTIME_DIR"] = (work / "runtime").string();
        env["PULSE_SERVER"] = pulse.ServerAddress();
        env["PULSE_RUNTIME_PATH"] = pulse.BaseDir() + "/runtime";
        env["PULSE_CLIENTCONFIG"] = pulse.BaseDir() + "/client.conf";
        env["QT_SCALE_FACTOR"] = "1";
        env["QT_AUTO_SCREEN_SCALE_FACTOR"] = "0";
        env["NO_AT_BRIDGE"] = "1";
        return env;
    }

    // Starts the installed program and waits for its main window; records its geometry.
    ::testing::AssertionResult StartProgram()
    {
        if (!program.Start({(prefix / "bin/sonagrove").string()}, ProgramEnvironment(), (work / "program.log").string()))
            return ::testing::AssertionFailure() << "cannot start " << prefix / "bin/sonagrove";
        const auto window = user->WaitForWindow("^Sonagrove$", 20s);
        if (!window)
            return ::testing::AssertionFailure() << "no main window appeared; program log:\n"
                                                 << Tail(work / "program.log");
        mainWindow = *window;
        if (const std::string boxes = MessageBoxesShown(); !boxes.empty())
            return ::testing::AssertionFailure() << "start-up showed" << boxes;
        const auto geometry = user->Geometry(mainWindow);
        if (!geometry)
            return ::testing::AssertionFailure() << "cannot read the main window's geometry";
        windowRect = *geometry;
        user->Focus(mainWindow);
        return ::testing::AssertionSuccess();
    }

    // The captions of the message boxes that may stand in a step's way (no sound card, a
    // failed operation), each in quotes after a space; empty when none is shown.
    std::string MessageBoxesShown()
    {
        std::string shown;
        for (const char* caption : {"Problem with capturing voice", "Sonagrove: WARNING", "Sonagrove: ERROR", "Error",
                                    "Internal Error", "CRITICAL"})
            if (!user->Windows(std::string("^") + caption + "$").empty())
                shown += std::string(" \"") + caption + "\"";
        return shown;
    }

    // Quits as a user does, through General > Exit, and waits for the process to end.
    ::testing::AssertionResult QuitProgram()
    {
        user->Focus(mainWindow);
        user->Key("alt+g");
        user->Key("x");
        int code = program.Wait(3s);
        if (code == -1 && program.Running()) {
            // Asked whether to save the drawings as a session first: Don't Save.
            user->Key("alt+d");
            code = program.Wait(15s);
        }
        if (code != 0)
            return ::testing::AssertionFailure() << "the program did not end with code 0 after General > Exit (code "
                                                 << code << ")";
        return ::testing::AssertionSuccess();
    }

    // The chart's client rectangle on the screen, read from the cross-hair with the pointer
    // over the right part of the window; the pointer is then taken off the chart.
    ::testing::AssertionResult FindChart()
    {
        const QPoint probe(windowRect.left() + windowRect.width() * 7 / 10,
                           windowRect.top() + windowRect.height() * 11 / 20);
        std::optional<QRect> found;
        WaitFor(
            [&] {
                user->Move(probe + QPoint(1, 1));
                user->Move(probe);
                found = ChartFromCrosshair(user->Screenshot(), probe, CrosshairGrey);
                return found.has_value();
            },
            10s, 200ms);
        ParkPointer();
        if (!found)
            return ::testing::AssertionFailure() << "no cross-hair under the pointer at " << Describe(probe);
        chart = *found;
        canvasWidth = chart.width() + 2;
        canvasHeight = chart.height() + 2;
        return ::testing::AssertionSuccess();
    }

    // The pointer rests over the panel's empty lower part, away from the chart.
    void ParkPointer() { user->Move(QPoint(windowRect.left() + 20, windowRect.bottom() - 20)); }

    // Where the marker of a steady vowel must stand on the screen under a view area.
    QPoint ExpectedMarker(int vowel, const Rect& view) const
    {
        const VoiceResult expected = AnalyseLoop(speaker->Loop(vowel), view);
        const HzPoint px = HzToPixel(expected.candidates[0].point, view, canvasWidth, canvasHeight);
        return chart.topLeft() + QPoint(px.x, px.y);
    }

    // Below the voice read-out, which is written in the marker's colour.
    QRect MarkerRegion() const { return chart.adjusted(0, 40, 0, 0); }

    std::optional<QPoint> MarkerOn(const QImage& shot) const
    {
        return ColourCentre(shot, MarkerRegion(), VoiceBlue, 6, 12);
    }

    // Says the vowel and waits until the marker stands within `tolerance` pixels of where
    // the analysis puts it. Returns the marker's place and keeps the screenshot.
    std::optional<QPoint> SayAndFindMarker(int vowel, const Rect& view, const std::string& shotName,
                                           std::string* failure)
    {
        speaker->Say(vowel);
        const QPoint expected = ExpectedMarker(vowel, view);
        std::optional<QPoint> seen;
        QImage shot;
        const bool ok = WaitFor(
            [&] {
                shot = user->Screenshot();
                seen = MarkerOn(shot);
                return seen && (*seen - expected).manhattanLength() <= MarkerTolerance;
            },
            15s, 150ms);
        if (!shot.isNull())
            shot.save(QString::fromStdString((work / "shots" / shotName).string()));
        if (!ok) {
            *failure = "the marker of /" + vowels[static_cast<size_t>(vowel)].name + "/ was expected at " +
                       Describe(expected) + " but " +
                       (seen ? "stood at " + Describe(*seen) : std::string("was not seen")) + "; screenshot " +
                       (work / "shots" / shotName).string();
            if (const std::string boxes = MessageBoxesShown(); !boxes.empty())
                *failure += "; message boxes shown:" + boxes;
            return std::nullopt;
        }
        return seen;
    }

    // The panel: everything left of the left ruler.
    QRect PanelRegion() const
    {
        return QRect(QPoint(windowRect.left(), windowRect.top()), QPoint(chart.left() - 50, windowRect.bottom()));
    }

    // The show box of a layer: the first white face left of the layer's colour swatch, on
    // the swatch's row.
    std::optional<QPoint> ShowBoxOf(const QImage& shot, int layer) const
    {
        const QRect swatch = LargestBlob(shot, PanelRegion(), ToQColor(DefaultPicColours[static_cast<size_t>(layer)]));
        if (swatch.width() < 5 || swatch.height() < 5)
            return std::nullopt;
        const int y = swatch.center().y();
        const auto runs = WhiteRuns(shot, y, PanelRegion().left(), swatch.left() - 1, 6);
        if (runs.empty() || runs.front().second - runs.front().first > 24)
            return std::nullopt;
        return QPoint((runs.front().first + runs.front().second) / 2, y);
    }

    // Pixels of the drawing colour on the chart; text is smoothed, so its pixels come near
    // the colour rather than on it.
    int DrawingPixels(const QImage& shot, const QRect& region, int tolerance = 0) const
    {
        return CountColour(shot, region, ToQColor(AppSettings().DrawColour), tolerance);
    }

    static constexpr QSize ScreenSize{1280, 1024};
    static constexpr int MarkerTolerance = 8;
    static constexpr int TextTolerance = 40;
    // A recording's frames need not line up with the microphone's buffers, and a formant
    // estimate moves a little with the frame's phase.
    static constexpr int RecordingTolerance = 30;
    const std::vector<VowelFormants> vowels = {
        {"i", 280, 2250, 2900},
        {"a", 700, 1200, 2500},
        {"u", 320, 850, 2300},
        {"ae", 560, 1720, 2500},
    };
    static constexpr int VowelI = 0, VowelA = 1, VowelU = 2, VowelAe = 3;

    fs::path work;
    fs::path prefix;
    XDisplay display;
    WaylandCompositor compositor;
    PrivatePulseServer pulse;
    std::unique_ptr<DesktopUser> user;
    std::unique_ptr<Speaker> speaker;
    std::unique_ptr<PipeFeeder> feeder;
    ChildProcess program;
    std::string mainWindow;
    QRect windowRect;
    QRect chart;
    int canvasWidth = 0;
    int canvasHeight = 0;
};

TEST_F(InstalledProgram, AUserSpeaksDrawsSavesChangesTheViewAndFindsItAgainAfterARestart)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(FindChart());
    const Rect defaultView = DefaultViewArea;

    // On X11 the program needs nothing of the Wayland platform plugin, which the package only
    // recommends: no part of it is loaded.
    {
        std::ifstream maps("/proc/" + std::to_string(program.Pid()) + "/maps");
        std::string line;
        bool read = false;
        while (std::getline(maps, line)) {
            read = true;
            EXPECT_EQ(line.find("wayland"), std::string::npos) << line;
        }
        EXPECT_TRUE(read) << "cannot read the program's mappings";
    }

    // Desktops match a window to its launcher entry by the window's class.
    if (HaveProgram("xprop")) {
        Environment env = CurrentEnvironment();
        env["DISPLAY"] = display.Name();
        std::string wmClass;
        EXPECT_TRUE(RunTool({"xprop", "-id", mainWindow, "WM_CLASS"}, env, &wmClass));
        EXPECT_NE(wmClass.find("\"sonagrove\""), std::string::npos) << wmClass;
    }

    // Speaking: the marker visits each vowel's place, and the places lie as on a vowel
    // chart: /i/ high and front (top left), /a/ low (bottom), /u/ high and back (right).
    std::map<int, QPoint> places;
    for (int vowel : {VowelI, VowelA, VowelU}) {
        std::string failure;
        const auto at = SayAndFindMarker(vowel, defaultView, "voice-" + vowels[static_cast<size_t>(vowel)].name + ".png",
                                         &failure);
        ASSERT_TRUE(at) << failure;
        places[vowel] = *at;
    }
    EXPECT_LT(places[VowelI].x(), places[VowelA].x());
    EXPECT_LT(places[VowelA].x(), places[VowelU].x());
    EXPECT_GT(places[VowelA].y(), places[VowelI].y() + 100);
    EXPECT_GT(places[VowelA].y(), places[VowelU].y() + 100);

    // The picture for the documentation: the main window with the voice beside the
    // reference picture's /æ/, cut from the screenshot in which the marker was found.
    {
        std::string failure;
        ASSERT_TRUE(SayAndFindMarker(VowelAe, defaultView, "voice-ae.png", &failure)) << failure;
        const QImage shot(QString::fromStdString((work / "shots" / "voice-ae.png").string()));
        EXPECT_TRUE(shot.copy(windowRect).save(QString::fromStdString((work / "screenshot-chart.png").string())));
    }

    // Silence takes the marker away.
    speaker->Say(-1);
    EXPECT_TRUE(WaitFor([&] { return !MarkerOn(user->Screenshot()); }, 10s, 200ms))
        << "the marker stayed on the chart in silence";

    // Showing and hiding a picture: with a second picture shown each is tinted in its
    // layer's colour; hiding it again leaves none of its colour on the chart.
    {
        const QColor frenchColour = ToQColor(DefaultPicColours[BuiltinFrenchSpeak]);
        QImage shot = user->Screenshot();
        const auto box = ShowBoxOf(shot, BuiltinFrenchSpeak);
        ASSERT_TRUE(box) << "cannot find the show box of \"French (speak)\" in the panel";
        EXPECT_EQ(CountColour(shot, chart, frenchColour), 0);
        user->Click(*box);
        // Its vowel symbols' strokes, in its colour (the pictures have no frame of their own;
        // the strokes are smoothed, so their cores are counted).
        int drawn = 0;
        EXPECT_TRUE(WaitFor([&] { return (drawn = CountColour(user->Screenshot(), chart, frenchColour, 60)) > 40; }, 10s, 200ms))
            << "showing \"French (speak)\" drew " << drawn << " pixels in its colour";
        user->KeepScreenshot("pictures-shown.png");
        user->Click(*box);
        EXPECT_TRUE(WaitFor([&] { return CountColour(user->Screenshot(), chart, frenchColour) == 0; }, 10s, 200ms))
            << "hiding \"French (speak)\" left its colour on the chart";
        ParkPointer();
    }

    // A stroke across an empty part of the chart, then Ctrl+Z takes it away.
    const QRect strokeArea(chart.left() + chart.width() / 4, chart.top() + chart.height() * 3 / 4,
                           chart.width() / 3, 40);
    {
        const int before = DrawingPixels(user->Screenshot(), strokeArea);
        user->Drag(strokeArea.topLeft() + QPoint(5, 20),
                   {strokeArea.topLeft() + QPoint(strokeArea.width() / 2, 5),
                    strokeArea.topLeft() + QPoint(strokeArea.width() - 5, 30)});
        ParkPointer();
        EXPECT_TRUE(WaitFor([&] { return DrawingPixels(user->Screenshot(), strokeArea) > before + 60; }, 10s, 200ms))
            << "the stroke did not appear in the drawing colour";
        user->KeepScreenshot("stroke.png");
        user->Focus(mainWindow);
        user->Key("ctrl+z");
        EXPECT_TRUE(WaitFor([&] { return DrawingPixels(user->Screenshot(), strokeArea) <= before; }, 10s, 200ms))
            << "Ctrl+Z did not take the stroke away";
    }

    // A text placed with the "Text" button: the button is the one right of the drawing
    // colour's swatch, and the dark stem of its "T" lies on the swatch's row.
    const QPoint textAt(chart.left() + chart.width() / 3, chart.top() + chart.height() * 3 / 5);
    const QRect textArea(textAt.x() - 60, textAt.y() - 25, 120, 30);
    {
        QImage shot = user->Screenshot();
        const QRect swatch = LargestBlob(shot, PanelRegion(), ToQColor(AppSettings().DrawColour));
        ASSERT_GE(swatch.width(), 5) << "cannot find the drawing colour's swatch";
        std::optional<QPoint> textButton;
        for (int x = swatch.right() + 6; x < swatch.right() + 60 && !textButton; ++x)
            if (Near(shot.pixel(x, swatch.center().y()), QColor(32, 32, 32), 30))
                textButton = QPoint(x + 1, swatch.center().y());
        ASSERT_TRUE(textButton) << "cannot find the \"Text\" button right of the colour swatch";
        const int before = DrawingPixels(shot, textArea, TextTolerance);

        user->Click(*textButton);
        const auto putText = user->WaitForWindow("^Put Text$", 10s);
        ASSERT_TRUE(putText) << "\"Text\" did not open the \"Put Text\" window";
        user->Click(textAt);
        EXPECT_TRUE(user->WaitForNoWindow("^Put Text$", 10s)) << "the chart click did not close \"Put Text\"";
        // The entry box opens inside the main window, which takes the keyboard back from
        // "Put Text"; a user just types.
        EXPECT_TRUE(WaitFor([&] { return user->FocusedWindow() == mainWindow; }, 10s))
            << "the main window did not take the keyboard for the text entry box";
        user->Type("vowel");
        user->Key("Return");
        ParkPointer();
        EXPECT_TRUE(WaitFor([&] { return DrawingPixels(user->Screenshot(), textArea, TextTolerance) > before + 10; }, 10s, 200ms))
            << "the typed text did not appear at the clicked place";
        user->KeepScreenshot("text.png");
    }

    // Saving the combined picture: the button below the picture rows. The file holds the
    // canvas as the chart shows it, the text included.
    {
        QImage shot = user->Screenshot();
        const auto gridBox = ShowBoxOf(shot, GridLevel2);
        ASSERT_TRUE(gridBox) << "cannot find the show box of \"Grid level 2\"";
        // Down from the last show box: past its face and the background to the button's edge.
        int y = gridBox->y();
        while (y < windowRect.bottom() && Near(shot.pixel(gridBox->x(), y), Qt::white, 0))
            ++y;
        const QRgb background = shot.pixel(gridBox->x(), y + 3);
        y += 3;
        while (y < windowRect.bottom() && Near(shot.pixel(gridBox->x(), y), QColor(background), 6))
            ++y;
        ASSERT_LT(y, gridBox->y() + 80) << "cannot find \"Save current combined picture as...\"";
        const QPoint saveButton(gridBox->x() + 40, y + 8);

        const fs::path saved = work / "shots" / "combined.bmp";
        user->Click(saveButton);
        const auto dialog = user->WaitForWindow("^Save picture as", 10s);
        ASSERT_TRUE(dialog) << "the save button did not open \"Save picture as ...\"";
        user->Focus(*dialog);
        user->Type(saved.string());
        user->Key("Return");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(saved) && fs::file_size(saved) > 54; }, 10s))
            << "no bitmap was written to " << saved;
        EXPECT_TRUE(user->WaitForNoWindow("^Save picture as", 10s));

        const QImage bitmap(QString::fromStdString(saved.string()), "BMP");
        ASSERT_FALSE(bitmap.isNull()) << "the saved file is not a readable bitmap";
        EXPECT_EQ(bitmap.width(), canvasWidth);
        EXPECT_EQ(bitmap.height(), canvasHeight);
        // The chart shows canvas pixel (x + 1, y + 1) at its client pixel (x, y). Below the
        // read-outs, the meter and the keyboard the screen shows exactly the canvas.
        ParkPointer();
        const QImage now = user->Screenshot();
        const QRect below(chart.left(), chart.top() + 80, chart.width(), chart.height() - 80);
        const double share = MatchingShare(now, below, bitmap, QPoint(1, 81));
        EXPECT_GT(share, 0.99) << "the saved picture differs from the chart";
        const QRect textInBitmap = textArea.translated(-chart.topLeft() + QPoint(1, 1));
        EXPECT_GT(DrawingPixels(bitmap.convertToFormat(QImage::Format_RGB32), textInBitmap, TextTolerance), 10)
            << "the saved picture lacks the text";
        EXPECT_EQ(DrawingPixels(bitmap.convertToFormat(QImage::Format_RGB32),
                                strokeArea.translated(-chart.topLeft() + QPoint(1, 1))),
                  0)
            << "the saved picture holds the undone stroke";
    }

    // A new view area in the settings dialog, opened by double-clicking the left ruler.
    const Rect newView{2600, 150, 600, 950};
    {
        user->DoubleClick(QPoint(chart.left() - 25, chart.center().y()));
        auto dialog = user->WaitForWindow("^Sonagrove Settings$", 5s);
        EXPECT_TRUE(dialog) << "double-clicking the left ruler did not open the settings";
        if (!dialog) {
            // The menu way: General > Settings..., then the second page.
            user->Focus(mainWindow);
            user->Key("alt+g");
            user->Key("Return");
            dialog = user->WaitForWindow("^Sonagrove Settings$", 10s);
            ASSERT_TRUE(dialog) << "neither a double click on the ruler nor General > Settings... opened the settings";
            user->Focus(*dialog);
            user->Key("ctrl+Tab");
        }
        const auto where = user->Geometry(*dialog);
        ASSERT_TRUE(where);
        std::vector<QRect> fields;
        WaitFor(
            [&] {
                fields.clear();
                for (const QRect& box : WhiteBoxes(user->Screenshot(), *where, 6, 12))
                    if (box.width() >= 25 && box.width() < 120 && box.height() < 40)
                        fields.push_back(box);
                return fields.size() == 4;
            },
            5s, 200ms);
        user->KeepScreenshot("settings.png");
        std::string seen;
        for (const QRect& f : fields)
            seen += " " + Describe(f.topLeft()) + " " + std::to_string(f.width()) + "x" + std::to_string(f.height());
        ASSERT_EQ(fields.size(), 4u) << "the \"Frequency ranges\" page does not show four fields; found" << seen;
        // Top-most is the top edge, then the bottom edge; the last two are left and right.
        const QRect top = fields[0], bottom = fields[1];
        QRect left = fields[2], right = fields[3];
        if (left.left() > right.left())
            std::swap(left, right);
        for (const auto& [field, value] : std::vector<std::pair<QRect, int>>{
                 {top, newView.top}, {bottom, newView.bottom}, {left, newView.left}, {right, newView.right}}) {
            user->Click(field.center());
            user->Key("ctrl+a");
            user->Type(std::to_string(value));
        }
        user->KeepScreenshot("settings-typed.png");
        user->Key("Return");
        EXPECT_TRUE(user->WaitForNoWindow("^Sonagrove Settings$", 10s)) << "OK did not close the settings";
        ParkPointer();

        std::string failure;
        EXPECT_TRUE(SayAndFindMarker(VowelA, newView, "voice-a-new-view.png", &failure)) << failure;
    }

    // Resizing the window resizes the chart by as much, and the marker follows the new scale.
    {
        const QSize change = windowRect.right() + 200 < ScreenSize.width() && windowRect.bottom() + 150 < ScreenSize.height()
                                 ? QSize(200, 150)
                                 : QSize(-200, -150);
        const QSize wanted = windowRect.size() + change;
        ASSERT_TRUE(user->Resize(mainWindow, wanted));
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto now = user->Geometry(mainWindow);
                return now && now->size() == wanted;
            },
            10s))
            << "the window did not take the new size";
        windowRect = *user->Geometry(mainWindow);
        const QSize before = chart.size();
        ASSERT_TRUE(WaitFor([&] { return FindChart() && chart.size() != before; }, 10s, 300ms))
            << "the chart kept its size in a resized window";
        EXPECT_EQ(chart.size() - before, change);
        std::string failure;
        EXPECT_TRUE(SayAndFindMarker(VowelU, newView, "voice-u-larger.png", &failure)) << failure;
        speaker->Say(-1);
    }

    ASSERT_TRUE(QuitProgram());

    // The settings file holds what the user left.
    ASSERT_TRUE(fs::exists(SettingsFilePath())) << SettingsFilePath();
    Settings() = AppSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Settings().ViewArea, newView);
    EXPECT_TRUE(Settings().ShowPicture[BuiltinAustralianSpeak]);
    EXPECT_FALSE(Settings().ShowPicture[BuiltinFrenchSpeak]);
    EXPECT_TRUE(Settings().ShowPicture[GridLevel1]);

    // Started again, the program shows the chart under the view area it was left with.
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(FindChart());
    {
        std::string failure;
        EXPECT_TRUE(SayAndFindMarker(VowelI, newView, "voice-i-restarted.png", &failure)) << failure;
        EXPECT_EQ(CountColour(user->Screenshot(), chart, ToQColor(DefaultPicColours[BuiltinFrenchSpeak])), 0);
        speaker->Say(-1);
    }

    // A second start while this one runs asks first; No ends it and leaves the first alone.
    {
        ChildProcess second;
        ASSERT_TRUE(second.Start({(prefix / "bin/sonagrove").string()}, ProgramEnvironment(),
                                 (work / "second.log").string()));
        const auto warning = user->WaitForWindow("^Sonagrove: WARNING$", 20s);
        EXPECT_TRUE(warning) << "a second start did not warn about the running instance";
        if (warning) {
            user->Focus(*warning);
            user->Key("Escape");
        }
        EXPECT_EQ(second.Wait(15s), 0) << "the second start did not end with code 0 after No";
        EXPECT_TRUE(program.Running());
        EXPECT_FALSE(user->Windows("^Sonagrove$").empty());
    }
    ASSERT_TRUE(QuitProgram());
}

namespace {

// A mono 16-bit WAV file at SampleRate, written by hand: the test links no sound library.
bool WriteWav(const fs::path& path, const std::vector<int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        const char b[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
        out.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {char(v & 0xFF), char(v >> 8 & 0xFF)};
        out.write(b, 2);
    };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(SampleRate);
    u32(SampleRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

} // namespace

// A recording takes the microphone's place: opened with Ctrl+O through the file dialog, it
// moves the marker to the same places as the same sound from the microphone, pauses with the
// space bar, seeks with the slider, and closes back to the microphone; the microphone is then
// recorded into the music folder and the new file played.
TEST_F(InstalledProgram, AUserOpensARecordingPausesSeeksRecordsAndPlaysTheRecording)
{
    // A speaker to hear the recording on: its stream shows that it plays.
    ASSERT_TRUE(pulse.Pactl({"load-module", "module-null-sink", "sink_name=speakers"}));
    ASSERT_TRUE(pulse.Pactl({"set-default-sink", "speakers"}));
    // Four seconds of /a/, then four of /i/.
    const fs::path teacher = work / "home" / "teacher.wav";
    {
        std::vector<int16_t> samples;
        for (int vowel : {VowelA, VowelI})
            for (int second = 0; second < 4; ++second)
                samples.insert(samples.end(), speaker->Loop(vowel).begin(), speaker->Loop(vowel).end());
        ASSERT_TRUE(WriteWav(teacher, samples));
    }
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(FindChart());
    // Where the microphone puts each vowel, this run.
    std::map<int, QPoint> live;
    for (int vowel : {VowelA, VowelI, VowelU}) {
        std::string failure;
        const auto at = SayAndFindMarker(vowel, DefaultViewArea, "live-" + vowels[size_t(vowel)].name + ".png", &failure);
        ASSERT_TRUE(at) << failure;
        live[vowel] = *at;
    }
    speaker->Say(-1);
    std::string lastSeen; // for the failure messages
    auto markerNear = [&](int vowel) {
        const auto seen = MarkerOn(user->Screenshot());
        lastSeen = "the microphone's at " + Describe(live[vowel]) + ", " +
                   (seen ? "the recording's at " + Describe(*seen) : "none seen");
        return seen && (*seen - live[vowel]).manhattanLength() <= RecordingTolerance;
    };

    user->Focus(mainWindow);
    user->Key("ctrl+o");
    const auto dialog = user->WaitForWindow("^Open recording$", 10s);
    ASSERT_TRUE(dialog) << "Ctrl+O showed no \"Open recording\" dialog";
    // The file name box has the focus.
    user->Type(teacher.string());
    user->Key("Return");
    ASSERT_TRUE(user->WaitForNoWindow("^Open recording$", 10s));

    // It plays: the marker goes where the microphone's /a/ puts it, and the sound goes out.
    EXPECT_TRUE(WaitFor([&] { return markerNear(VowelA); }, 10s, 100ms))
        << "the recording's /a/ did not bring the marker to the microphone's place for it: " << lastSeen;
    std::string streams;
    EXPECT_TRUE(pulse.Pactl({"list", "short", "sink-inputs"}, &streams));
    EXPECT_FALSE(streams.empty()) << "no stream to the output while the recording plays";
    const QImage playing = user->KeepScreenshot("recording-playing.png");
    EXPECT_TRUE(playing.copy(windowRect).save(QString::fromStdString((work / "screenshot-recording.png").string())));

    // Space pauses: past the time when /i/ would have come, the marker still shows /a/. The
    // chart has the focus since the recording opened (the desktop has no window manager to
    // give the window back its focus after the dialog).
    user->Focus(mainWindow);
    user->Key("space");
    std::this_thread::sleep_for(5s);
    EXPECT_TRUE(markerNear(VowelA)) << "after the pause the marker left /a/ (" << lastSeen << "); screenshot "
                                    << (work / "shots" / "recording-paused.png").string();
    user->KeepScreenshot("recording-paused.png");

    // The slider: a click right of its handle jumps five seconds on, into the /i/, at once
    // while paused. The bar lies under the chart, which it made lower (the status line is
    // under the bar), the slider from its left end onwards: past the chart's edge, the 45
    // rows of its scale and a 4-pixel gap, about 14 rows into the bar.
    const QRect fullChart = chart;
    ASSERT_TRUE(FindChart());
    const int barY = chart.bottom() + 1 + 45 + 4 + 14;
    chart = fullChart;
    canvasWidth = chart.width() + 2;
    canvasHeight = chart.height() + 2;
    const int barLeft = chart.left() - 46;
    const int barRight = windowRect.right() - 12;
    user->Click(QPoint(barLeft + (barRight - barLeft) * 45 / 100, barY));
    EXPECT_TRUE(WaitFor([&] { return markerNear(VowelI); }, 5s, 100ms))
        << "a click on the slider did not bring the marker to /i/ (" << lastSeen << "); screenshot "
        << (work / "shots" / "recording-seek.png").string();
    user->KeepScreenshot("recording-seek.png");

    // Close (the bar's right end): back to the microphone, which is then recorded.
    user->Click(QPoint(barRight - 12, barY));
    ParkPointer();
    speaker->Say(VowelU);
    EXPECT_TRUE(WaitFor([&] { return markerNear(VowelU); }, 10s, 100ms))
        << "after closing the recording the microphone's /u/ did not reach the chart: " << lastSeen;
    user->Focus(mainWindow);
    user->Key("ctrl+r");
    std::this_thread::sleep_for(3s);
    user->Key("ctrl+r");
    speaker->Say(-1);
    const auto saved = user->WaitForWindow("^Recording saved$", 10s);
    ASSERT_TRUE(saved) << "stopping the recording did not offer to play it";
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(work / "home" / "Music" / "Sonagrove"))
        made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].extension(), ".wav");
    EXPECT_GT(fs::file_size(made[0]), 44u + 2u * SampleRate * 2);
    // "Yes" plays it: the recorded /u/ is back on the chart while the microphone is silent.
    user->Focus(*saved);
    user->Key("Return");
    EXPECT_TRUE(WaitFor([&] { return markerNear(VowelU); }, 10s, 100ms))
        << "the new recording's /u/ did not reach the chart: " << lastSeen;
    ASSERT_TRUE(QuitProgram());
}

// The same installed program on a Wayland desktop. Input cannot be sent to a compositor from
// outside, so the program is watched: it shows its window with the chart, the voice moves
// the marker as on X, and the session's end (SIGTERM) closes it cleanly, saving settings.
class InstalledProgramOnWayland : public InstalledProgram {
protected:
    bool OnWayland() const override { return true; }

    // The voice marker on the whole output once it stays put away from `before` (where the
    // previous sound left it): its solid cross in the voice colour, larger than any piece of
    // the read-out written in that colour.
    std::optional<QPoint> SettledMarker(QImage* shot, std::optional<QPoint> before)
    {
        std::optional<QPoint> last;
        std::optional<QPoint> settled;
        WaitFor(
            [&] {
                *shot = compositor.Screenshot();
                const QRect cross = shot->isNull() ? QRect() : LargestBlob(*shot, shot->rect(), VoiceBlue);
                const std::optional<QPoint> now =
                    cross.width() >= 9 && cross.height() >= 9 ? std::optional(cross.center()) : std::nullopt;
                if (now && last && (*now - *last).manhattanLength() <= 4 &&
                    (!before || (*now - *before).manhattanLength() > 30))
                    settled = now;
                last = now;
                return settled.has_value();
            },
            15s, 150ms);
        return settled;
    }
};

TEST_F(InstalledProgramOnWayland, ShowsTheVoiceAndEndsOnTheSessionsSignal)
{
    ASSERT_TRUE(program.Start({(prefix / "bin/sonagrove").string()}, ProgramEnvironment(), (work / "program.log").string()));

    // The main window is up: its panel shows the colour swatch of the picture shown by default.
    const QColor pictureColour = ToQColor(DefaultPicColours[0]);
    int drawn = 0;
    QImage shot;
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = compositor.Screenshot();
            return !shot.isNull() && (drawn = CountColour(shot, shot.rect(), pictureColour, 60)) > 40;
        },
        20s, 200ms))
        << "no main window appeared (" << drawn << " pixels of the first picture's colour); program log:\n"
        << Tail(work / "program.log");
    ASSERT_TRUE(program.Running()) << Tail(work / "program.log");
    if (!shot.isNull())
        shot.save(QString::fromStdString((work / "shots" / "wayland-start.png").string()));

    // Each vowel brings the marker to its own place, placed as on a vowel chart.
    std::map<int, QPoint> places;
    std::optional<QPoint> previous;
    for (int vowel : {VowelI, VowelA, VowelU}) {
        speaker->Say(vowel);
        const auto at = SettledMarker(&shot, previous);
        const std::string name = "wayland-voice-" + vowels[static_cast<size_t>(vowel)].name + ".png";
        if (!shot.isNull())
            shot.save(QString::fromStdString((work / "shots" / name).string()));
        ASSERT_TRUE(at) << "no marker settled for /" << vowels[static_cast<size_t>(vowel)].name << "/; screenshot "
                        << (work / "shots" / name).string();
        places[vowel] = *at;
        previous = at;
    }
    EXPECT_LT(places[VowelI].x(), places[VowelA].x());
    EXPECT_LT(places[VowelA].x(), places[VowelU].x());
    EXPECT_GT(places[VowelA].y(), places[VowelI].y() + 100);
    EXPECT_GT(places[VowelA].y(), places[VowelU].y() + 100);
    speaker->Say(-1);

    ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
    EXPECT_EQ(program.Wait(15s), 0) << "SIGTERM did not end the program cleanly; program log:\n"
                                    << Tail(work / "program.log");
    EXPECT_TRUE(fs::exists(SettingsFilePath())) << "no settings were saved at the end";
}
