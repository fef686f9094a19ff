#pragma once

#include <QImage>
#include <QString>

// Reading user picture files from the user-interface thread. Only regular files are opened:
// a FIFO would block the open until a writer appears, and a device may never stop
// delivering. Either function leaves in reason, on failure, a short text saying why.

// True when path names a regular file (after symbolic links). Never opens it.
bool IsPictureFile(const QString& path, QString& reason);

// The decoded picture, or a null image.
QImage ReadPictureFile(const QString& path, QString& reason);
