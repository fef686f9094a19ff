#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Notices a FIFO being opened for reading. A writer's non-blocking open succeeds only while a
// reader has the FIFO open, and it releases a reader blocked in its own open, so code that
// opens the FIFO fails the test instead of hanging it.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path) : path(QFile::encodeName(path)), thread([this] { Run(); }) {}
    ~FifoWatch()
    {
        stop = true;
        thread.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Opened() const { return opened; }

private:
    void Run()
    {
        while (!stop) {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Only a FIFO tells of a reader: the path may have been replaced by a
                // regular file meanwhile, which opens at any time.
                struct stat info {};
                if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                    opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const QByteArray path;
    std::atomic<bool> stop{false};
    std::atomic<bool> opened{false};
    std::thread thread;
};
