#include "app/MainWindow.h"
#include "app/Shell.h"
#include "app/SingleInstance.h"

#include <QApplication>

int RunSonagrove()
{
    SingleInstance instance;
    if (!instance.Acquire())
        return 0;
    MainWindow window(&instance);
    if (!window.Start())
        return 0;
    return QApplication::exec();
}
