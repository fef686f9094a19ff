#include "capture/TaskQueue.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

bool TaskQueue::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex);
        if (!open || !wake.Valid())
            return false;
        tasks.push_back(std::move(task));
    }
    wake.Signal();
    return true;
}

void TaskQueue::RunPending()
{
    wake.Drain();
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(tasks);
        }
        if (batch.empty())
            return;
        for (auto& task : batch)
            task();
    }
}

void TaskQueue::Close()
{
    std::lock_guard lock(mutex);
    open = false;
}

WakeCounter::WakeCounter() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeCounter::~WakeCounter()
{
    if (fd >= 0)
        close(fd);
}

void WakeCounter::Signal() const
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

void WakeCounter::Drain() const
{
    uint64_t count;
    [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
}
