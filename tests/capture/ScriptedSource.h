#pragma once

#include "capture/CaptureSource.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>
#include <memory>
#include <vector>

// A capture source that plays a script on the capture thread: chunks of samples of given
// sizes, optionally a failure. Sample k of the whole stream has the value SampleValue(k), so
// a test can tell where every sample landed in the ring.
class ScriptedSource final : public CaptureSource {
public:
    struct Step {
        size_t samples = 0; // a chunk of this many samples, or
        int error = 0;      // when not 0, the source fails with this code
    };

    static int16_t SampleValue(uint64_t k) { return static_cast<int16_t>(1 + k % 30000); }

    // When `immediate`, the whole script runs inside Start; otherwise one step per turn of
    // the capture thread's event loop.
    explicit ScriptedSource(std::vector<Step> script, bool immediate = false, int startError = 0)
        : script(std::move(script)), immediate(immediate), startError(startError) {}

    int Start(CaptureSink& target) override
    {
        ++starts;
        if (startError != 0)
            return startError;
        sink = &target;
        next = 0;
        // A server that never answers the open: nothing follows.
        if (!answers)
            return 0;
        target.OnSourceReady();
        if (immediate) {
            while (sink && next < script.size())
                PlayStep();
            finished = true;
            return 0;
        }
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this] {
            if (sink && next < script.size())
                PlayStep();
            if (next >= script.size()) {
                timer->stop();
                finished = true;
            }
        });
        timer->start(0);
        return 0;
    }

    void Stop() override
    {
        if (stopDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(stopDelayMs.exchange(0)));
        timer.reset();
        sink = nullptr;
        ++stops;
        if (stopCounter)
            ++*stopCounter;
    }

    // A device that is slow to stop: the first Stop takes this long.
    std::atomic<int> stopDelayMs{0};
    // False: Start neither becomes ready nor fails.
    std::atomic<bool> answers{true};
    // Counts the stops also after the source is gone (set before Start).
    std::shared_ptr<std::atomic<int>> stopCounter;
    // Observed from the test thread.
    std::atomic<bool> finished{false};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};

private:
    void PlayStep()
    {
        const Step step = script[next++];
        if (step.error != 0) {
            sink->OnSourceError(step.error);
            return;
        }
        chunk.resize(step.samples);
        for (size_t i = 0; i < step.samples; ++i)
            chunk[i] = SampleValue(produced++);
        sink->OnSamples(chunk.data(), chunk.size());
    }

    std::vector<Step> script;
    bool immediate;
    int startError;
    CaptureSink* sink = nullptr;
    size_t next = 0;
    uint64_t produced = 0;
    std::vector<int16_t> chunk;
    std::unique_ptr<QTimer> timer;
};
