#include "chart/AxisTitles.h"

#include <QCoreApplication>

QString AxisTitle(bool f1)
{
    return f1 ? QCoreApplication::translate("AxisTitles", "F1 (Hz)")
              : QCoreApplication::translate("AxisTitles", "F2 (Hz)");
}
