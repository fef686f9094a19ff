#include "core/WorkerInbox.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The receiving thread's queue, as an event loop would hold it: tasks run only when the test
// runs them, on the test's thread.
class Receiver {
public:
    WorkerInbox::Post Post()
    {
        return [this](WorkerInbox::Task task) {
            std::lock_guard hold(lock);
            tasks.push_back(std::move(task));
            posted.notify_all();
        };
    }
    // Waits until count tasks were posted, then runs them.
    void RunWhenPosted(size_t count)
    {
        std::vector<WorkerInbox::Task> due;
        {
            std::unique_lock hold(lock);
            posted.wait(hold, [&] { return tasks.size() >= count; });
            due.swap(tasks);
        }
        for (auto& task : due)
            task();
    }
    size_t Pending()
    {
        std::lock_guard hold(lock);
        return tasks.size();
    }

private:
    std::mutex lock;
    std::condition_variable posted;
    std::vector<WorkerInbox::Task> tasks;
};

TEST(WorkerInbox, RunDeliversTheResultOnTheReceivingThread)
{
    Receiver receiver;
    WorkerInbox inbox(receiver.Post());
    std::thread::id workedOn;
    std::thread::id deliveredOn;
    std::string delivered;
    const std::error_code failed = inbox.Run<std::string>(
        [&workedOn] {
            workedOn = std::this_thread::get_id();
            return std::string("bytes");
        },
        [&](std::string result) {
            deliveredOn = std::this_thread::get_id();
            delivered = std::move(result);
        });
    ASSERT_FALSE(failed) << failed.message();
    EXPECT_TRUE(delivered.empty());   // nothing arrives until the receiver's queue runs
    receiver.RunWhenPosted(1);
    EXPECT_EQ(delivered, "bytes");
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_NE(workedOn, std::this_thread::get_id());
}

TEST(WorkerInbox, SenderDeliversEachMessageInOrder)
{
    Receiver receiver;
    WorkerInbox inbox(receiver.Post());
    std::vector<int> got;
    const auto send = inbox.Sender<int>([&got](int n) { got.push_back(n); });
    std::thread writer([send] {
        for (int n = 1; n <= 3; ++n)
            send(n);
    });
    writer.join();
    receiver.RunWhenPosted(3);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}

// A worker that answers after its receiver closed the inbox, or after the inbox itself went
// (a window closed while a file was still being read), posts nothing.
TEST(WorkerInbox, NothingIsPostedOnceClosedOrGone)
{
    for (const bool destroy : {false, true}) {
        Receiver receiver;
        auto inbox = std::make_unique<WorkerInbox>(receiver.Post());
        bool delivered = false;
        const auto send = inbox->Sender<int>([&delivered](int) { delivered = true; });
        if (destroy)
            inbox.reset();
        else
            inbox->Close();
        std::thread late([send] { send(1); });
        late.join();
        EXPECT_EQ(receiver.Pending(), 0u) << (destroy ? "destroyed" : "closed");
        EXPECT_FALSE(delivered);
    }
}

} // namespace
