#include "app/Startup.h"

#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/Translations.h"

#include <QApplication>
#include <QStringList>

namespace {

// The sound file named on the command line (`sonagrove FILE`), or empty. Qt has taken its
// own options out already; "--" ends the options, so a file may begin with "-".
QString RecordingArgument(const QStringList& arguments)
{
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && argument.startsWith(QLatin1Char('-')))
            continue;
        return argument;
    }
    return {};
}

} // namespace

int RunSonagrove()
{
    InstallTranslations();
    SingleInstance instance;
    if (!instance.Acquire())
        return 0;
    MainWindow window(&instance);
    const QString recording = RecordingArgument(QCoreApplication::arguments());
    if (!recording.isEmpty())
        window.OpenRecording(recording);
    if (!window.Start())
        return 0;
    CloseOnTerminationSignals(&window);
    return QApplication::exec();
}
