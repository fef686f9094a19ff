#include "pictures/PictureFile.h"

#include "core/RegularFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>
#include <string>

namespace {

const char* const NotRegularFile = QT_TRANSLATE_NOOP("PictureFile", "Not a regular file");

// The decoder's default allocation limit (256 MiB) with room for a file's headers: a larger
// file would hardly decode within it, so it is refused before it is read.
constexpr size_t MaxPictureFileBytes = size_t(257) << 20;

QString StatusText(int status)
{
    if (status == FileTooLarge)
        return QCoreApplication::translate("PictureFile", "Larger than any picture that can be shown");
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
    std::string bytes;
    const int status = ReadRegularFile(QFile::encodeName(path).constData(), MaxPictureFileBytes, &bytes);
    if (status != 0) {
        reason = StatusText(status);
        return {};
    }
    QByteArray data = QByteArray::fromStdString(bytes);
    bytes = std::string();
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    // The name's extension is the first guess at the format, as when reading by name; the
    // content decides when it does not fit. The reader keeps its default allocation limit,
    // so an image too large to decode fails here instead of exhausting memory.
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    QImage image = reader.read();
    if (image.isNull())
        reason = reader.errorString();
    return image;
}
