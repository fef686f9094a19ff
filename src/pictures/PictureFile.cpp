#include "pictures/PictureFile.h"

#include "core/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>

#include <unistd.h>

namespace {

const char* const NotRegularFile = QT_TRANSLATE_NOOP("PictureFile", "Not a regular file");

QString StatusText(int status)
{
    return status == NotARegularFile ? QCoreApplication::translate("PictureFile", NotRegularFile)
                                     : QString::fromLocal8Bit(std::strerror(status));
}

} // namespace

bool IsPictureFile(const QString& path, QString& reason)
{
    const int status = RegularFileStatus(QFile::encodeName(path).constData());
    if (status != 0)
        reason = StatusText(status);
    return status == 0;
}

QImage ReadPictureFile(const QString& path, QString& reason)
{
    int status = 0;
    const int fd = OpenRegularFile(QFile::encodeName(path).constData(), &status);
    if (fd < 0) {
        reason = StatusText(status);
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
