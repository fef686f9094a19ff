#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

// What worker threads hand back to one receiving thread (the user-interface thread). The
// receiver gives `post`, which queues a task on its own thread; a worker's message goes through
// it unless the inbox was closed first. Posting and closing take one lock, so once Close()
// has returned nothing more is posted: a worker that outlives its receiver (a file that
// answers late, a program that ends) never reaches a destroyed one. Tasks already posted are
// the receiver's queue's to drop (a Qt context object drops its own when destroyed), so the
// inbox is closed or destroyed before that context goes.
class WorkerInbox {
public:
    using Task = std::function<void()>;
    using Post = std::function<void(Task)>;

    explicit WorkerInbox(Post post) : shared(std::make_shared<Shared>()) { shared->post = std::move(post); }
    ~WorkerInbox() { Close(); }
    WorkerInbox(const WorkerInbox&) = delete;
    WorkerInbox& operator=(const WorkerInbox&) = delete;

    void Close()
    {
        std::lock_guard hold(shared->lock);
        shared->post = nullptr;
    }

    // For a thread started elsewhere: each call, on any thread, hands its message to deliver
    // on the receiving thread.
    template <class Message>
    std::function<void(Message)> Sender(std::function<void(Message)> deliver) const
    {
        auto to = std::make_shared<std::function<void(Message)>>(std::move(deliver));
        return [shared = shared, to](Message message) {
            std::lock_guard hold(shared->lock);
            if (shared->post)
                shared->post([to, message = std::move(message)]() mutable { (*to)(std::move(message)); });
        };
    }

    // Runs work on a thread of its own and hands what it returns to deliver. When the system
    // cannot start a thread, nothing runs, nothing is delivered and the reason is returned.
    template <class Result>
    [[nodiscard]] std::error_code Run(std::function<Result()> work, std::function<void(Result)> deliver) const
    {
        std::function<void(Result)> send = Sender<Result>(std::move(deliver));
        try {
            std::thread([work = std::move(work), send = std::move(send)] { send(work()); }).detach();
        } catch (const std::system_error& e) {
            return e.code();
        }
        return {};
    }

private:
    struct Shared {
        std::mutex lock;
        Post post;   // empty once closed; guarded by lock
    };
    std::shared_ptr<Shared> shared;
};
