#include "capture/TaskQueue.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

void SignalDescriptor(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

void DrainDescriptor(int fd)
{
    uint64_t count;
    [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
}

} // namespace

TaskQueue::TaskQueue() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TaskQueue::~TaskQueue()
{
    if (fd >= 0)
        close(fd);
}

bool TaskQueue::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex);
        if (!open || fd < 0)
            return false;
        tasks.push_back(std::move(task));
    }
    SignalDescriptor(fd);
    return true;
}

void TaskQueue::RunPending()
{
    DrainDescriptor(fd);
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
    SignalDescriptor(fd);
}

void WakeCounter::Drain() const
{
    DrainDescriptor(fd);
}
