#include "app/Startup.h"

#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"

#include <QApplication>

int RunSonagrove()
{
    SingleInstance instance;
    if (!instance.Acquire())
        return 0;
    MainWindow window(&instance);
    if (!window.Start())
        return 0;
    CloseOnTerminationSignals(&window);
    return QApplication::exec();
}
