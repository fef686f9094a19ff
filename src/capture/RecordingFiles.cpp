#include "capture/RecordingFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

QString FreeRecordingPath(const QDir& dir, const QString& name, const QString& own)
{
    const QString suffix = QStringLiteral(".part");
    for (int n = 1;; ++n) {
        const QString file = n == 1 ? name + QStringLiteral(".wav") : QStringLiteral("%1 (%2).wav").arg(name).arg(n);
        const QString path = dir.filePath(file);
        // Symbolic links count even when they lead nowhere: a file made there would replace them.
        const auto taken = [](const QString& p) { return QFileInfo::exists(p) || QFileInfo(p).isSymLink(); };
        if (!taken(path) && (path + suffix == own || !taken(path + suffix)))
            return path;
    }
}

int RenameWithoutReplacing(const QByteArray& from, const QString& to)
{
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A second name and then the old one gone: the link fails where something is there.
    if (::link(from.constData(), target.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return -1;
    // Neither (some network and foreign file systems): a look just before the rename.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.constData(), target.constData());
}
