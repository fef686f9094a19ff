#include "capture/MicRecorder.h"

#include "capture/CaptureErrors.h"
#include "capture/ReasonText.h"
#include "capture/RecordingFiles.h"
#include "core/Frame.h"
#include "core/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sndfile.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

struct MicRecorder::Writer {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<int16_t> queued; // guarded by lock
    bool stopping = false;       // guarded by lock
    bool done = false;           // guarded by lock
    std::condition_variable finished;

    QString folder;
    QString name;
    FinishedHandler handler;

    void Run();
};

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file's current path while it is open: empty once it has none (removed, alone or with
// its folder), or when it cannot be told.
QString PathOfOpenFile(int fd)
{
    struct stat own {};
    if (::fstat(fd, &own) != 0 || own.st_nlink == 0)
        return {};
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    struct stat there {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &there) != 0 || there.st_dev != own.st_dev
        || there.st_ino != own.st_ino)
        return {};
    return path;
}

QString DeletedText(const QString& part)
{
    return QCoreApplication::translate("MicRecorder",
                                       "\"%1\" was deleted while recording (alone or with its folder), so what "
                                       "was recorded is lost.")
        .arg(QDir::toNativeSeparators(part));
}

bool Removed(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

} // namespace

void MicRecorder::Writer::Run()
{
    Outcome outcome;
    auto report = [this, &outcome] {
        if (handler)
            handler(outcome);
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        finished.notify_all();
    };

    const QDir dir(folder);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        outcome.error = QCoreApplication::translate("MicRecorder", "The folder \"%1\" could not be made.")
                            .arg(QDir::toNativeSeparators(folder));
        report();
        return;
    }
    // The file is made here rather than by the library: never over another one, and with
    // its writer's lock taken before its first byte.
    QString target;
    QString part;
    QByteArray partName;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        target = FreeRecordingPath(dir, name);
        part = target + QStringLiteral(".part");
        partName = QFile::encodeName(part);
        fd = ::open(partName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0) {
        outcome.error = QCoreApplication::translate("MicRecorder", "\"%1\" could not be written: %2")
                            .arg(QDir::toNativeSeparators(target), SystemReason(errno));
        report();
        return;
    }
    // Held until the file has its final name. Where the file system has no locks, nothing at
    // start-up can lock the file either, and it is left alone there.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }

    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // The library closes a descriptor it fails to open even when told not to: it gets its
    // own copy, and this one keeps the file open until the end.
    errno = 0;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    SNDFILE* file = copy < 0 ? nullptr : sf_open_fd(copy, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        const int error = errno;
        outcome.error = QCoreApplication::translate("MicRecorder", "\"%1\" could not be written: %2")
                            .arg(QDir::toNativeSeparators(target),
                                 error ? SystemReason(error) : QString::fromUtf8(sf_strerror(nullptr)));
        ::unlink(partName.constData());
        ::close(fd);
        report();
        return;
    }

    std::vector<int16_t> batch;
    bool gone = false;
    for (;;) {
        bool last = false;
        {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [this] { return stopping || !queued.empty(); });
            batch.swap(queued);
            queued.clear();
            last = stopping;
        }
        if (!batch.empty()) {
            errno = 0;
            const sf_count_t wrote = sf_write_short(file, batch.data(), static_cast<sf_count_t>(batch.size()));
            const int error = errno;
            if (wrote > 0)
                outcome.frames += wrote;
            if (wrote != static_cast<sf_count_t>(batch.size())) {
                outcome.error = QCoreApplication::translate("MicRecorder", "Writing \"%1\" failed: %2")
                                    .arg(QDir::toNativeSeparators(target),
                                         error ? SystemReason(error) : QString::fromUtf8(sf_strerror(file)));
                break;
            }
            // The header then always matches the samples, whatever ends the program.
            sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
            // Writing goes on into a file that was removed (or whose folder was): what it
            // holds is lost with its last descriptor, so the recording ends at once.
            if (Removed(fd)) {
                gone = true;
                outcome.error = DeletedText(part);
                break;
            }
            if (sf_error(file) != SF_ERR_NO_ERROR) {
                outcome.error = QCoreApplication::translate("MicRecorder", "Writing \"%1\" failed: %2")
                                    .arg(QDir::toNativeSeparators(target), QString::fromUtf8(sf_strerror(file)));
                break;
            }
        }
        if (last)
            break;
    }
    sf_write_sync(file);
    if (sf_close(file) != 0 && outcome.error.isEmpty())
        outcome.error = QCoreApplication::translate("MicRecorder", "Finishing \"%1\" failed: %2")
                            .arg(QDir::toNativeSeparators(target), QString::fromUtf8(sf_strerror(nullptr)));
    if (!gone) {
        QString finished = target;
        int renamed = RenameWithoutReplacing(partName, finished);
        if (renamed != 0 && errno == EEXIST) {
            // A file of that name came while recording (another program): take the next free name.
            finished = FreeRecordingPath(dir, name, part);
            renamed = RenameWithoutReplacing(partName, finished);
        }
        if (renamed == 0) {
            outcome.path = finished;
            // sf_write_sync tells nothing of a flush that failed.
            const int flushed = FlushRegularFile(QFile::encodeName(finished).constData());
            if (flushed > 0 && outcome.error.isEmpty())
                outcome.error = QCoreApplication::translate("MicRecorder", "Finishing \"%1\" failed: %2")
                                    .arg(QDir::toNativeSeparators(finished), SystemReason(flushed));
        } else {
            const QString reason = SystemReason(errno);
            // Only where the file really is now: it may have been moved, or removed with its
            // folder, since the last batch.
            outcome.path = PathOfOpenFile(fd);
            if (outcome.path.isEmpty() && Removed(fd))
                outcome.error = DeletedText(part);
            else if (outcome.error.isEmpty())
                outcome.error = QCoreApplication::translate("MicRecorder", "\"%1\" could not be renamed to \"%2\": %3")
                                    .arg(QDir::toNativeSeparators(part), QDir::toNativeSeparators(target), reason);
        }
    }
    ::close(fd); // and with it the lock, once the file has its final name
    report();
}

MicRecorder::MicRecorder() = default;

MicRecorder::~MicRecorder()
{
    Finish(ExitWaitMs);
}

QString MicRecorder::DefaultFolder()
{
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QDir::home().filePath(QStringLiteral("Music"));
    return QDir(music).filePath(QStringLiteral("Sonagrove"));
}

QString MicRecorder::NameFor(const QDateTime& when)
{
    return QStringLiteral("Sonagrove ") + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

bool MicRecorder::IsRecordingName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Sonagrove \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d( \\([1-9]\\d*\\))?$"));
    return pattern.match(name).hasMatch();
}

void MicRecorder::Start(const QString& folder, const QString& name, FinishedHandler finished)
{
    Stop();
    auto writer = std::make_shared<Writer>();
    writer->folder = folder;
    writer->name = name;
    writer->handler = std::move(finished);
    appended = 0;
    // The thread holds the writer too, so one left to finish after Finish gave up is safe.
    try {
        std::thread([writer] { writer->Run(); }).detach();
    } catch (const std::system_error&) {
        // Nothing was made; told as a failure to start, the way the writer tells its own.
        Outcome outcome;
        outcome.error = CaptureErrorMessage(CaptureThreadFailed);
        writer->handler(outcome);
        return;
    }
    running = std::move(writer);
}

void MicRecorder::Append(const int16_t* samples, int count)
{
    if (!running || count <= 0)
        return;
    {
        std::lock_guard<std::mutex> hold(running->lock);
        if (running->done)
            return;
        running->queued.insert(running->queued.end(), samples, samples + count);
    }
    running->wake.notify_one();
    appended += count;
}

void MicRecorder::Stop()
{
    if (!running)
        return;
    {
        std::lock_guard<std::mutex> hold(running->lock);
        running->stopping = true;
    }
    running->wake.notify_one();
    running.reset();
}

bool MicRecorder::Finish(int timeoutMs)
{
    std::shared_ptr<Writer> writer = running;
    Stop();
    if (!writer)
        return true;
    std::unique_lock<std::mutex> hold(writer->lock);
    return writer->finished.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return writer->done; });
}
