#pragma once

// A capture loop for scripted sources: a thread with a Qt event loop (so sources may use
// timers) that runs posted tasks in order. Stands in for the sound server's loop thread.

#include "capture/CaptureLoop.h"
#include "capture/TaskQueue.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <condition_variable>
#include <mutex>

class TaskThreadLoop final : public CaptureLoop {
public:
    TaskThreadLoop()
    {
        thread.start();
        std::unique_lock lock(mutex);
        started.wait(lock, [this] { return ready; });
    }
    ~TaskThreadLoop() override
    {
        // What is still queued (releases of sources) runs before the thread ends.
        tasks.Post([this] { thread.quit(); });
        thread.wait();
        tasks.Close();
        tasks.RunPending();
    }
    TaskThreadLoop(const TaskThreadLoop&) = delete;
    TaskThreadLoop& operator=(const TaskThreadLoop&) = delete;

    bool Post(std::function<void()> task) override { return tasks.Post(std::move(task)); }
    bool Running() const { return thread.isRunning(); }

private:
    class Thread final : public QThread {
    public:
        explicit Thread(TaskThreadLoop& owner) : owner(owner) {}
        void run() override
        {
            QSocketNotifier notifier(owner.tasks.Descriptor(), QSocketNotifier::Read);
            QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [this] { owner.tasks.RunPending(); });
            {
                std::lock_guard lock(owner.mutex);
                owner.ready = true;
            }
            owner.started.notify_all();
            exec();
        }

    private:
        TaskThreadLoop& owner;
    };

    TaskQueue tasks;
    std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    Thread thread{*this};
};
