#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The program's one way to write and to read a whole file, for Qt callers: the bytes go
// through core/RegularFile (only regular files, a temporary file flushed and renamed over the
// old one, every failure with its reason), the reasons in the user's language.

// Why a status of core/RegularFile is not 0, in words for the user.
QString FileStatusText(int status);

// Replaces the file at path with bytes, or leaves it whole and gives the reason.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason, unsigned newFileMode = 0666);

// The bytes of the regular file at path when it holds at most maxBytes; none with *reason
// otherwise, `tooLarge` when it holds more.
std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxBytes, const QString& tooLarge,
                                        QString* reason);
