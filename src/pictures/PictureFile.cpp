#include "pictures/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const NotRegularFile = "Not a regular file";

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool IsPictureFile(const QString& path, QString& reason)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = QString::fromUtf8(NotRegularFile);
        return false;
    }
    return true;
}

QImage ReadPictureFile(const QString& path, QString& reason)
{
    if (!IsPictureFile(path, reason))
        return {};
    // Opened without blocking and checked again through the descriptor: the path may have
    // been replaced by a FIFO since the check.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemErrorText(errno);
        return {};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = QString::fromUtf8(NotRegularFile);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = file.errorString();
        return {};
    }
    // The name's extension is the first guess at the format, as when reading by name; the
    // content decides when it does not fit. The reader keeps its default allocation limit,
    // so an image too large to decode fails here instead of exhausting memory.
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    QImage image = reader.read();
    if (image.isNull())
        reason = reader.errorString();
    return image;
}
