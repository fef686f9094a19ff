#pragma once

#include <QCoreApplication>
#include <QString>

// The product name: window title, single-instance lock name and stem of the start-up captions.
inline constexpr const char* ProductName = "Sonagrove";
inline constexpr const char* ProductLine = "Sonagrove v.1.1";

// "Sonagrove: WARNING" and "Sonagrove: ERROR".
inline QString WarningCaption()
{
    return QCoreApplication::translate("ProductNames", "%1: WARNING").arg(QLatin1String(ProductName));
}
inline QString ErrorCaption()
{
    return QCoreApplication::translate("ProductNames", "%1: ERROR").arg(QLatin1String(ProductName));
}
