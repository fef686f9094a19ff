#include "app/Startup.h"

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/Translations.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int RunSonagrove()
{
    InstallTranslations();
    const StartArguments arguments = ParseStartArguments(QCoreApplication::arguments());
    for (const QString& option : arguments.unknownOptions)
        std::fprintf(stderr, "%s\n", UnknownOptionText(option).toLocal8Bit().constData());
    SingleInstance instance;
    if (!instance.Acquire())
        return 0;
    MainWindow window(&instance);
    if (!arguments.recording.isEmpty())
        window.OpenRecording(arguments.recording);
    if (!window.Start())
        return 0;
    if (!arguments.session.isEmpty())
        window.OpenSession(arguments.session);
    CloseOnTerminationSignals(&window);
    return QApplication::exec();
}
