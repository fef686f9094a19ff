#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Run by hand, outside CTest's private home, a test of the whole program keeps away from the
// user's real settings by taking `home` for its configuration and runtime folders. Qt wants a
// private runtime folder, and the one CTest makes is world-readable, so it is made private.
inline void UsePrivateHome(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("SONAGROVE_BINARY_DIR")) {
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit() + "/config");
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit() + "/runtime");
        QDir().mkpath(home.path() + "/runtime");
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
