#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

// How the microphone's recordings sit in their folder. A recording is written as
// "NAME.wav.part" and renamed to "NAME.wav" at the end; its writer holds an exclusive flock
// on the open file from its creation until it has its final name. The kernel drops that lock
// when the writer's process ends, however it ends, so a ".part" that can be locked has no
// writer anywhere (LeftoverRecordings.h).

// The first of "name.wav", "name (2).wav", ... that is not there, with its ".part" either;
// `own` is a ".part" that does not count as taking its name (the one being renamed).
QString FreeRecordingPath(const QDir& dir, const QString& name, const QString& own = {});

// Renames from to `to` unless something is there already (errno EEXIST then), also where
// the file system cannot rename without replacing.
int RenameWithoutReplacing(const QByteArray& from, const QString& to);
