#include "capture/MicRecorder.h"

#include "core/Frame.h"
#include "core/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sndfile.h>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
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

// The first of "name.wav", "name (2).wav", ... that is not there, with its ".part" either.
QString FreePath(const QDir& dir, const QString& name)
{
    for (int n = 1;; ++n) {
        const QString file = n == 1 ? name + QStringLiteral(".wav") : QStringLiteral("%1 (%2).wav").arg(name).arg(n);
        const QString path = dir.filePath(file);
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + QStringLiteral(".part")))
            return path;
    }
}

// Renames from to `to` unless something is there already (errno EEXIST then); on file
// systems that cannot tell, a plain rename.
int RenameWithoutReplacing(const QByteArray& from, const QString& to)
{
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    return std::rename(from.constData(), target.constData());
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
    const QString target = FreePath(dir, name);
    const QString part = target + QStringLiteral(".part");
    const QByteArray partName = QFile::encodeName(part);

    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    errno = 0;
    SNDFILE* file = sf_open(partName.constData(), SFM_WRITE, &info);
    if (!file) {
        const int error = errno;
        outcome.error = QCoreApplication::translate("MicRecorder", "\"%1\" could not be written: %2")
                            .arg(QDir::toNativeSeparators(target),
                                 error ? SystemReason(error) : QString::fromUtf8(sf_strerror(nullptr)));
        report();
        return;
    }

    std::vector<int16_t> batch;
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
    QString finished = target;
    int renamed = RenameWithoutReplacing(partName, finished);
    if (renamed != 0 && errno == EEXIST) {
        // A file of that name came while recording (another program): take the next free name.
        finished = FreePath(dir, name);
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
        outcome.path = part;
        if (outcome.error.isEmpty())
            outcome.error = QCoreApplication::translate("MicRecorder", "\"%1\" could not be renamed to \"%2\": %3")
                                .arg(QDir::toNativeSeparators(part), QDir::toNativeSeparators(target), reason);
    }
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

void MicRecorder::Start(const QString& folder, const QString& name, FinishedHandler finished)
{
    Stop();
    auto writer = std::make_shared<Writer>();
    writer->folder = folder;
    writer->name = name;
    writer->handler = std::move(finished);
    appended = 0;
    // The thread holds the writer too, so one left to finish after Finish gave up is safe.
    std::thread([writer] { writer->Run(); }).detach();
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
