#include "app/ProductNames.h"
#include "app/Startup.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display the toolkit would abort with a long diagnostic; say it in one line.
bool HaveDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv)
{
    if (!HaveDisplay()) {
        std::fprintf(stderr, "sonagrove: no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(ProductName));
    QApplication::setDesktopFileName(QStringLiteral("sonagrove"));
    return RunSonagrove();
}
