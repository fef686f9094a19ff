#include "app/SingleInstance.h"

#include "app/Shell.h"
#include "app/Messages.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& lockPath) : lock(lockPath)
{
    // A running instance may hold the lock for days: only a dead owner makes it stale.
    lock.setStaleLockTime(0);
}

bool SingleInstance::Acquire()
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return true;
    const int answer = ShowMessage(nullptr, MsgYesNo | MsgIconWarning, WarningCaption().toUtf8().constData(),
                                   "It seems that another instance of the application is already running.\n"
                                   "Starting a new one may cause malfunction and may screw up the configuration. \n"
                                   "Do you want continue?");
    return answer == AnswerYes;
}

void SingleInstance::Release()
{
    if (lock.isLocked())
        lock.unlock();
}

QString SingleInstance::DefaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("%1.lock").arg(QLatin1String(ProductName)));
}
