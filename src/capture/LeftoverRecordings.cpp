#include "capture/LeftoverRecordings.h"

#include "capture/MicRecorder.h"
#include "capture/RecordingFiles.h"
#include "core/Frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

const QString PartSuffix = QStringLiteral(".wav.part");

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool ReadAt(int fd, off_t at, unsigned char* buffer, size_t count)
{
    return ::pread(fd, buffer, count, at) == static_cast<ssize_t>(count);
}

bool WriteAt(int fd, off_t at, const unsigned char* buffer, size_t count)
{
    return ::pwrite(fd, buffer, count, at) == static_cast<ssize_t>(count);
}

// Where the data chunk's header starts, in a file headed as the recorder heads its files:
// RIFF WAVE, 16-bit PCM, one channel at the capture rate. Nothing for anything else.
std::optional<off_t> OwnDataChunk(int fd, off_t size)
{
    unsigned char head[12];
    if (!ReadAt(fd, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    bool formatOk = false;
    for (off_t at = 12; at + 8 <= size;) {
        unsigned char chunk[8];
        if (!ReadAt(fd, at, chunk, sizeof chunk))
            return std::nullopt;
        const uint32_t length = Le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0)
            return formatOk ? std::optional<off_t>(at) : std::nullopt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char f[16];
            if (length < 16 || !ReadAt(fd, at + 8, f, sizeof f))
                return std::nullopt;
            formatOk = (f[0] | f[1] << 8) == 1 && (f[2] | f[3] << 8) == 1 && Le32(f + 4) == uint32_t(SampleRate)
                       && (f[14] | f[15] << 8) == 16;
            if (!formatOk)
                return std::nullopt;
        }
        at += 8 + static_cast<off_t>(length) + (length & 1);
    }
    return std::nullopt;
}

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString CouldNotFinish(int error)
{
    return QCoreApplication::translate("LeftoverRecordings", "it could not be finished: %1").arg(Reason(error));
}

// Finishes one ".part"; nothing when it is not a leftover of ours.
std::optional<LeftoverRecording> Finish(const QDir& dir, const QString& fileName)
{
    const QString part = dir.filePath(fileName);
    const QByteArray partName = QFile::encodeName(part);
    // Not a link, not a FIFO or a device: only a regular file is opened, and never waited for.
    struct stat seen {};
    if (::lstat(partName.constData(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return std::nullopt;
    Descriptor file(::open(partName.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    const int fd = file.Get();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Its writer holds the lock for as long as it lives; a file system without locks cannot
    // tell, and the file stays as it is.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // The writer may have renamed it, and another taken the name, before the lock was had.
    struct stat now {};
    if (::stat(partName.constData(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return std::nullopt;
    const std::optional<off_t> dataAt = OwnDataChunk(fd, st.st_size);
    if (!dataAt)
        return std::nullopt;

    LeftoverRecording found;
    found.path = part;
    const off_t dataStart = *dataAt + 8;
    if (st.st_size < dataStart)
        return std::nullopt;
    // Whole samples only: half of one at the end is no sound.
    const uint64_t dataBytes = static_cast<uint64_t>(st.st_size - dataStart) & ~uint64_t{1};
    found.seconds = static_cast<double>(dataBytes / 2) / SampleRate;
    if (static_cast<uint64_t>(dataStart) - 8 + dataBytes > UINT32_MAX) {
        found.error = QCoreApplication::translate("LeftoverRecordings", "it is too long for a WAV file");
        return found;
    }

    unsigned char riff[4];
    unsigned char data[4];
    PutLe32(riff, static_cast<uint32_t>(static_cast<uint64_t>(dataStart) - 8 + dataBytes));
    PutLe32(data, static_cast<uint32_t>(dataBytes));
    unsigned char oldRiff[4];
    unsigned char oldData[4];
    const bool stale = !ReadAt(fd, 4, oldRiff, 4) || !ReadAt(fd, *dataAt + 4, oldData, 4)
                       || std::memcmp(riff, oldRiff, 4) != 0 || std::memcmp(data, oldData, 4) != 0
                       || static_cast<uint64_t>(st.st_size - dataStart) != dataBytes;
    if (stale) {
        errno = 0;
        if (!WriteAt(fd, 4, riff, 4) || !WriteAt(fd, *dataAt + 4, data, 4)
            || (static_cast<uint64_t>(st.st_size - dataStart) != dataBytes
                && ::ftruncate(fd, dataStart + static_cast<off_t>(dataBytes)) != 0)
            || ::fsync(fd) != 0) {
            found.error = CouldNotFinish(errno ? errno : EIO);
            return found;
        }
    }

    const QString name = fileName.chopped(PartSuffix.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = FreeRecordingPath(dir, name, part);
        if (RenameWithoutReplacing(partName, target) == 0) {
            found.path = target;
            return found;
        }
        if (errno != EEXIST)
            break;
    }
    found.error = CouldNotFinish(errno);
    return found;
}

} // namespace

std::vector<LeftoverRecording> FinishLeftoverRecordings(const QString& folder)
{
    std::vector<LeftoverRecording> finished;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*") + PartSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& fileName : names) {
        if (!MicRecorder::IsRecordingName(fileName.chopped(PartSuffix.size())))
            continue;
        if (std::optional<LeftoverRecording> one = Finish(dir, fileName))
            finished.push_back(std::move(*one));
    }
    return finished;
}
