#pragma once

#include <deque>
#include <functional>
#include <mutex>

// A counter that wakes another thread's loop without handing it any memory.
class WakeCounter {
public:
    WakeCounter();
    ~WakeCounter();
    WakeCounter(const WakeCounter&) = delete;
    WakeCounter& operator=(const WakeCounter&) = delete;

    bool Valid() const { return fd >= 0; }
    int Descriptor() const { return fd; }
    void Signal() const;
    void Drain() const;

private:
    int fd;
};

// Tasks handed from one thread to another, with an eventfd that the receiving thread's
// loop watches. The hand-off goes through a std::mutex and the descriptor, both of which
// ThreadSanitizer sees, so whatever a task captures is ordered for the receiver.
class TaskQueue {
public:
    TaskQueue() = default;
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    bool Valid() const { return wake.Valid(); }
    int Descriptor() const { return wake.Descriptor(); }

    // Any thread. False once Close() was called: the task is dropped.
    bool Post(std::function<void()> task);
    // The receiving thread, when the descriptor is readable: runs what was posted, in order.
    void RunPending();
    // Refuses later posts; what is queued stays for RunPending.
    void Close();

private:
    WakeCounter wake;
    std::mutex mutex;
    bool open = true;
    std::deque<std::function<void()>> tasks;
};
