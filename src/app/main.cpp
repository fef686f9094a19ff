#include "app/ProductNames.h"
#include "app/Startup.h"
#include "decode/SoundDecoder.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Without a display the toolkit would abort with a long diagnostic; say it in one line. A
// platform named on the command line (Qt's -platform, also spelt --platform) needs none.
bool HaveDisplay(int argc, char** argv)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "-platform" || arg == "--platform")
            return true;
    }
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The formats named are those the decoder reads.
std::string Usage()
{
    return "Usage: sonagrove [FILE]\n"
           "\n"
           "Shows your voice on a vowel chart as you speak into the microphone. With FILE\n"
           "(" + SoundFileKindNames() + "), plays that recording on the chart in the\n"
           "microphone's place; with a FILE.sonagrove-session, opens that session.\n"
           "\n"
           "  --help       show this text\n"
           "  --version    show the version\n"
           "\n"
           "The user guide is under Help > Help... in the program. Settings are kept in\n"
           "$XDG_CONFIG_HOME/Sonagrove/Sonagrove.conf (usually ~/.config/Sonagrove/Sonagrove.conf).\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before any display is needed, so that they work from any terminal.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (arg == "--version") {
            std::printf("sonagrove %s\n", SONAGROVE_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    if (!HaveDisplay(argc, argv)) {
        std::fprintf(stderr, "sonagrove: no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(ProductName));
    QApplication::setDesktopFileName(QStringLiteral("sonagrove"));
    return RunSonagrove();
}
