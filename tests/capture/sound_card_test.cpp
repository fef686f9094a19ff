// The ring and report discipline of SoundCard, driven by scripted sources.
#include "capture/CaptureErrors.h"
#include "capture/SoundCard.h"

#include "CaptureTestSupport.h"
#include "ScriptedSource.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <numeric>

namespace {

constexpr int Buffers = 12;
constexpr int BufferSamplesHere = 1212;
constexpr int16_t Sentinel = -7;

using Step = ScriptedSource::Step;

struct Ring {
    std::array<int16_t, Buffers * BufferSamplesHere> samples;
    std::array<int16_t*, Buffers> buffers;
    Ring()
    {
        for (int i = 0; i < Buffers; ++i)
            buffers[i] = samples.data() + i * BufferSamplesHere;
        Reset();
    }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    void Reset() { samples.fill(Sentinel); }
};

class SoundCardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    // A started card playing `script`; the source stays observable through `source`.
    std::unique_ptr<SoundCard> StartCard(std::vector<Step> script, bool immediate = false, int depth = 4)
    {
        auto owned = std::make_unique<ScriptedSource>(std::move(script), immediate);
        source = owned.get();
        int error = -1;
        auto card = SoundCard::Create(std::move(owned), 3, &error);
        EXPECT_EQ(error, CaptureOk);
        if (!card)
            return nullptr;
        card->SetReportWindow(&recorder);
        EXPECT_EQ(card->Start(ring.buffers.data(), Buffers, BufferSamplesHere * 2, depth), CaptureOk);
        return card;
    }

    Ring ring;
    ReportRecorder recorder;
    ScriptedSource* source = nullptr;
};

struct ChunkCase {
    const char* name;
    std::vector<size_t> chunks;
};

// Chunks that do not line up with buffers, a partial buffer at the end, and enough sound
// to wrap the ring: every full buffer is reported once, in order, from position 0 after
// the twelfth; every sample lands at its place in the stream; nothing else is touched.
TEST_F(SoundCardTest, WritesTheStreamInOrderAndReportsEachFullBuffer)
{
    const std::vector<ChunkCase> cases = {
        {"whole buffers", {1212, 1212, 1212}},
        {"single samples across a boundary", std::vector<size_t>(1215, 1)},
        {"odd chunks with a partial tail", {7, 1000, 1213, 5, 333, 1}},
        {"one chunk of several buffers", {1212 * 3 + 17}},
        {"wrapping past twelve buffers", {5000, 5000, 5000, 1212 * 2 + 100}},
        {"the exact ring then one more", {14544, 1212}},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ring.Reset();
        recorder.positions.clear();
        auto card = StartCard([&] {
            std::vector<Step> s;
            for (size_t n : c.chunks)
                s.push_back({n, 0});
            return s;
        }());
        ASSERT_TRUE(card);
        ASSERT_TRUE(WaitUntil([&] { return source->finished.load(); }, 5000));
        const uint64_t total = std::accumulate(c.chunks.begin(), c.chunks.end(), uint64_t{0});
        const size_t full = total / BufferSamplesHere;
        ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() >= full; }, 5000));
        EXPECT_EQ(card->Stop(), CaptureOk);
        QCoreApplication::processEvents();

        ASSERT_EQ(recorder.positions.size(), full) << "a partial buffer must not be reported";
        for (size_t i = 0; i < full; ++i)
            EXPECT_EQ(recorder.positions[i], static_cast<int>(i % Buffers)) << "report " << i;
        EXPECT_EQ(card->Reported(), full);
        EXPECT_EQ(card->RingIndex(), static_cast<int>(full % Buffers));

        // The last write into each ring sample is the stream sample that maps onto it.
        std::array<int16_t, Buffers * BufferSamplesHere> expected;
        expected.fill(Sentinel);
        for (uint64_t k = 0; k < total; ++k)
            expected[k % expected.size()] = ScriptedSource::SampleValue(k);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(ring.samples[i], expected[i]) << "ring sample " << i;
    }
}

TEST_F(SoundCardTest, StartRejectsUnusableBuffersAndLeavesTheCardIdle)
{
    struct Case {
        const char* name;
        int count;
        int bytes;
        int depth;
    };
    const Case cases[] = {
        {"queue depth 0", Buffers, 2424, 0},
        {"queue depth equal to the buffer count", Buffers, 2424, Buffers},
        {"queue depth above the buffer count", Buffers, 2424, Buffers + 1},
        {"no buffers", 0, 2424, 4},
        {"half a sample per buffer", Buffers, 2423, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<ScriptedSource>(std::vector<Step>{{5000, 0}}, true);
        ScriptedSource* s = owned.get();
        int error = -1;
        auto card = SoundCard::Create(std::move(owned), 0, &error);
        ASSERT_TRUE(card);
        card->SetReportWindow(&recorder);
        EXPECT_EQ(card->Start(ring.buffers.data(), c.count, c.bytes, c.depth), CaptureInvalidParam);
        EXPECT_FALSE(card->Started());
        EXPECT_EQ(s->starts.load(), 0);
        EXPECT_EQ(card->Stop(), CaptureOk);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.positions.empty());
}

TEST_F(SoundCardTest, SecondStartIsRefusedWhileCapturing)
{
    auto card = StartCard({{100, 0}});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Start(ring.buffers.data(), Buffers, 2424, 4), CaptureAlreadyStarted);
    EXPECT_TRUE(card->Started());
    EXPECT_EQ(source->starts.load(), 1);
}

// A failure mid-capture stops the capture by itself: later sound is ignored, the error
// stays in LastError, the report window hears of the stop, and a later Stop is harmless.
TEST_F(SoundCardTest, SourceFailureStopsCaptureAndStaysInLastError)
{
    auto card = StartCard({{1212 * 3, 0}, {600, 0}, {0, CaptureIoError}, {1212 * 4, 0}});
    ASSERT_TRUE(card);
    ASSERT_TRUE(WaitUntil([&] { return !card->Started() && !recorder.stopCodes.empty(); }, 5000));
    EXPECT_EQ(card->LastError(), CaptureIoError);
    EXPECT_EQ(recorder.stopCodes.front(), CaptureIoError);
    EXPECT_EQ(source->stops.load(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.positions, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ring.samples[1212 * 3 + 600], Sentinel) << "sound after the failure was written";

    EXPECT_EQ(card->Stop(), CaptureOk);
    EXPECT_EQ(card->LastError(), CaptureIoError);
    EXPECT_EQ(card->Close(), CaptureOk);
}

TEST_F(SoundCardTest, SourceThatCannotStartGivesItsCodeAndLeavesTheCardStopped)
{
    auto owned = std::make_unique<ScriptedSource>(std::vector<Step>{}, false, CaptureOpenFailed);
    int error = -1;
    auto card = SoundCard::Create(std::move(owned), 0, &error);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Start(ring.buffers.data(), Buffers, 2424, 4), CaptureOpenFailed);
    EXPECT_FALSE(card->Started());
}

// A device that does not stop in time does not hold up the caller for long: the stop gives
// up within its bound and records the time-out, and the card can still be closed.
TEST_F(SoundCardTest, StopIsBoundedAndRecordsATimeOut)
{
    auto card = StartCard({{1212, 0}});
    ASSERT_TRUE(card);
    ASSERT_TRUE(WaitUntil([&] { return source->finished.load(); }, 5000));
    source->stopDelayMs = 2600;
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(card->Stop(), CaptureStopTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(2600));
    EXPECT_FALSE(card->Started());
    EXPECT_EQ(card->LastError(), CaptureStopTimedOut);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.stopCodes.empty(); }, 1000));
    EXPECT_EQ(recorder.stopCodes.back(), CaptureStopTimedOut);
    card.reset();
    EXPECT_FALSE(SoundCard::CaptureThreadRunning());
}

// The thread comes with the first card and goes with the last; a card made afterwards
// brings up a new one.
TEST_F(SoundCardTest, CaptureThreadLivesAsLongAsCards)
{
    EXPECT_FALSE(SoundCard::CaptureThreadRunning());
    {
        auto card = StartCard({{1212, 0}});
        ASSERT_TRUE(card);
        EXPECT_TRUE(SoundCard::CaptureThreadRunning());
        ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() == 1; }, 5000));
    }
    EXPECT_FALSE(SoundCard::CaptureThreadRunning());
    recorder.positions.clear();
    auto again = StartCard({{1212, 0}});
    ASSERT_TRUE(again);
    EXPECT_TRUE(SoundCard::CaptureThreadRunning());
    EXPECT_TRUE(WaitUntil([&] { return recorder.positions.size() == 1; }, 5000));
}

} // namespace
