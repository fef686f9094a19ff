#include "app/SingleInstance.h"

#include "app/ProductNames.h"
#include "messages/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// How long a lock held exclusively is waited for: an instance holds it so only between
// finding it free and sharing it, or while removing the file as the last one ends.
constexpr int ExclusiveWaitSteps = 50;
constexpr long ExclusiveWaitStepNs = 10'000'000;

// The lock file, opened without following a link and without waiting, so that nothing in
// its place (a pipe, a device, a link to either) can block the start-up; what is not a
// regular file there, or a file that cannot be opened, is no lock and is removed to make
// room. -1 when no lock file can be had.
int OpenLockFile(const QByteArray& path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            if (::unlink(path.constData()) != 0)
                return -1;
            continue;
        }
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                return fd;
            ::close(fd);
        } else if (errno == ENOENT || errno == ENOTDIR) {
            return -1; // no runtime folder
        }
        if (::unlink(path.constData()) != 0)
            return -1;
    }
    return -1;
}

// The open file is still the one at the path: the last instance to end removes the file,
// and one opened just before that is no longer the lock.
bool StillInPlace(int fd, const QByteArray& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// Who took the lock, in the lines a QLockFile writes (process id, program, host), for people
// and for earlier builds of Sonagrove, which locked with QLockFile.
void WriteOwner(int fd)
{
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                            + QCoreApplication::applicationName().toUtf8() + '\n'
                            + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0);
}

} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : path(QFile::encodeName(lockPath)) {}

SingleInstance::~SingleInstance()
{
    Release();
}

bool SingleInstance::Acquire()
{
    Release();
    for (int step = 0; step < ExclusiveWaitSteps; ++step) {
        const int file = OpenLockFile(path);
        if (file < 0)
            return true;
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            if (!StillInPlace(file, path)) {
                ::close(file);
                continue;
            }
            // Nobody holds it: the first instance, or every earlier one has ended. Shared from
            // now on, so that a second instance started with Yes holds it too. (Going from
            // exclusive to shared never waits.)
            WriteOwner(file);
            ::flock(file, LOCK_SH | LOCK_NB);
            fd = file;
            return true;
        }
        if (::flock(file, LOCK_SH | LOCK_NB) == 0) {
            if (!StillInPlace(file, path)) {
                ::close(file);
                continue;
            }
            // Another instance runs. Held while asking, and kept on Yes.
            fd = file;
            if (AskToStartAnyway())
                return true;
            Release();
            return false;
        }
        ::close(file);
        const timespec pause{0, ExclusiveWaitStepNs};
        ::nanosleep(&pause, nullptr);
    }
    // Held exclusively all along: an instance of an earlier build, whose lock cannot be shared.
    return AskToStartAnyway();
}

bool SingleInstance::AskToStartAnyway() const
{
    const int answer = ShowMessage(nullptr, MsgYesNo | MsgIconWarning, WarningCaption(),
                                   QCoreApplication::translate(
                                       "SingleInstance",
                                       "It seems that another instance of the application is already running.\n"
                                       "Starting a new one may cause malfunction and may damage the settings. \n"
                                       "Do you want to continue?"));
    return answer == AnswerYes;
}

void SingleInstance::Release()
{
    if (fd < 0)
        return;
    // The last one out removes the file; while another instance holds it, it stays. (A
    // failed try to hold it alone gives up this instance's share, as closing does.)
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillInPlace(fd, path))
        ::unlink(path.constData());
    ::close(fd);
    fd = -1;
}

QString SingleInstance::DefaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("%1.lock").arg(QLatin1String(ProductName)));
}
