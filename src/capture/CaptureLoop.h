#pragma once

#include <functional>

// The capture thread as the rest of the capture layer sees it: a loop that runs posted
// tasks in order, and on which every capture source starts, stops and delivers.
class CaptureLoop {
public:
    virtual ~CaptureLoop() = default;
    // Any thread; never waits for the loop. False when the loop no longer runs: the task is
    // dropped.
    virtual bool Post(std::function<void()> task) = 0;
};
