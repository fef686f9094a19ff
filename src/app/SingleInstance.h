#pragma once

#include <QByteArray>
#include <QString>

// Marks a running Sonagrove for the other processes of the same user: a lock file in the
// user's runtime directory that every running instance holds a shared lock on. A start
// that finds it held asks whether to go on, and on Yes holds it too, so that any later
// start is warned while either instance runs. The system drops the lock of a process that
// has ended, however it ended, so a lock file nobody holds (also an empty or unreadable
// one left by a crash) is no instance and is taken over without asking; anything but a
// regular file in its place is no lock and is replaced.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = DefaultLockPath());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock. When a live instance holds it, asks the user whether to start anyway;
    // false when the answer is anything but Yes. A lock that cannot be made at all (no
    // runtime directory, no permission) does not keep the user from starting.
    bool Acquire();
    // Lets go of the lock; the last instance to let go removes the file.
    void Release();
    bool Holds() const { return fd >= 0; }

    // $XDG_RUNTIME_DIR (else Qt's fallback runtime folder)/Sonagrove.lock
    static QString DefaultLockPath();

private:
    bool AskToStartAnyway() const;

    QByteArray path; // in the file system's encoding
    int fd = -1;     // the open lock file while it is held
};
