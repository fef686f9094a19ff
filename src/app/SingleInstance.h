#pragma once

#include <QLockFile>
#include <QString>

// Marks a running Sonagrove for the other processes of the same user: a lock file in the
// user's runtime directory. The lock of a process that has died is no instance and is taken
// over silently.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = DefaultLockPath());
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock. When a live instance holds it, asks the user whether to start anyway;
    // false when the answer is anything but Yes. A lock that cannot be made at all (no
    // runtime directory, no permission) does not keep the user from starting.
    bool Acquire();
    void Release();
    bool Holds() const { return lock.isLocked(); }

    // $XDG_RUNTIME_DIR (else Qt's fallback runtime folder)/Sonagrove.lock
    static QString DefaultLockPath();

private:
    QLockFile lock;
};
