/*
 * Converts Qt paths and byte arrays to the plain arguments of the core file routines, and their
 * integer status back to a success value plus a translated reason.
 */
#include "settings/WholeFile.h"

#include "core/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <string>

// Codes other than the two named ones are taken as errno values, so call this with a failure
// status and not with 0, as both functions below do.
QString FileStatusText(int status)
{
    switch (status) {
    case NotARegularFile:
        return QCoreApplication::translate("WholeFile", "it is not a regular file");
    case FileTooLarge:
        return QCoreApplication::translate("WholeFile", "it is too large");
    default:
        return QString::fromLocal8Bit(std::strerror(status));
    }
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason, unsigned newFileMode)
{
    const int status = WriteRegularFile(QFile::encodeName(path).constData(), bytes.constData(),
                                        static_cast<size_t>(bytes.size()), newFileMode);
    if (status != 0)
        *reason = FileStatusText(status);
    return status == 0;
}

std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxBytes, const QString& tooLarge, QString* reason)
{
    std::string bytes;
    const int status = ReadRegularFile(QFile::encodeName(path).constData(), static_cast<size_t>(maxBytes), &bytes);
    if (status != 0) {
        *reason = status == FileTooLarge ? tooLarge : FileStatusText(status);
        return std::nullopt;
    }
    // The explicit length keeps zero bytes inside the file from ending the copy early.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
