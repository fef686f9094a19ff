// The ring and report discipline of SoundCard, driven by scripted sources.
#include "capture/CaptureErrors.h"
#include "capture/SoundCard.h"

#include "CaptureTestSupport.h"
#include "ScriptedSource.h"
#include "support/TaskThreadLoop.h"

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
        auto card = SoundCard::Create(loop, std::move(owned), 3, &error);
        EXPECT_EQ(error, CaptureOk);
        if (!card)
            return nullptr;
        card->SetReportWindow(&recorder);
        EXPECT_EQ(card->Start(ring.buffers.data(), Buffers, BufferSamplesHere * 2, depth,
                              [this](int code) { startCodes.push_back(code); }),
                  CaptureOk);
        return card;
    }

    TaskThreadLoop loop;
    std::vector<int> startCodes;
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
        auto card = SoundCard::Create(loop, std::move(owned), 0, &error);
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
    EXPECT_TRUE(WaitUntil([&] { return source->starts.load() == 1; }, 2000));
    WaitUntil([] { return false; }, 50);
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

// The outcome of a start arrives from the event loop: success once the source records, its
// code when it refuses, and a time-out when it never answers; a failed start leaves the
// card stopped with the code and the source stopped.
TEST_F(SoundCardTest, StartOutcomeArrivesLater)
{
    struct Case {
        const char* name;
        int startError;
        bool answers;
        int expect;
    };
    const Case cases[] = {
        {"records", 0, true, CaptureOk},
        {"refused at once", CaptureOpenFailed, true, CaptureOpenFailed},
        {"never answers", 0, false, CaptureStartTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCodes.clear();
        auto owned = std::make_unique<ScriptedSource>(std::vector<Step>{}, false, c.startError);
        owned->answers = c.answers;
        ScriptedSource* s = owned.get();
        int error = -1;
        auto card = SoundCard::Create(loop, std::move(owned), 0, &error);
        ASSERT_TRUE(card);
        ASSERT_EQ(card->Start(ring.buffers.data(), Buffers, 2424, 4, [this](int code) { startCodes.push_back(code); }),
                  CaptureOk);
        EXPECT_TRUE(startCodes.empty()) << "the outcome must not arrive within the call";
        EXPECT_TRUE(card->StartPending());
        ASSERT_TRUE(WaitUntil([&] { return !startCodes.empty(); }, SoundCard::StartTimeoutMs + 3000));
        EXPECT_EQ(startCodes, std::vector<int>{c.expect});
        EXPECT_FALSE(card->StartPending());
        EXPECT_EQ(card->Started(), c.expect == CaptureOk);
        EXPECT_EQ(card->LastError(), c.expect);
        if (c.expect == CaptureStartTimedOut) {
            EXPECT_TRUE(WaitUntil([&] { return s->stops.load() == 1; }, 2000)) << "the waiting source was not stopped";
        }
    }
}

// A source that is slow to stop holds up neither Stop nor Close, and what the capture
// thread still has to do for a card outlives the card.
TEST_F(SoundCardTest, StopAndCloseNeverWaitForTheSource)
{
    auto card = StartCard({{1212, 0}});
    ASSERT_TRUE(card);
    ASSERT_TRUE(WaitUntil([&] { return source->finished.load(); }, 5000));
    source->stopDelayMs = 2000;
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(card->Stop(), CaptureOk);
    EXPECT_EQ(card->Close(), CaptureOk);
    card.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(1000));
    ASSERT_TRUE(WaitUntil([&] { return !recorder.stopCodes.empty(); }, 1000));
    EXPECT_EQ(recorder.stopCodes.back(), CaptureOk);
}

// A card destroyed while its start waits never hears of the outcome, and a later answer of
// the source is harmless.
TEST_F(SoundCardTest, ACardGoneBeforeItsStartOutcomeIsNotCalledBack)
{
    auto owned = std::make_unique<ScriptedSource>(std::vector<Step>{{1212, 0}}, false);
    owned->stopDelayMs = 300; // the capture thread is still busy when the card goes
    int error = -1;
    auto card = SoundCard::Create(loop, std::move(owned), 0, &error);
    ASSERT_TRUE(card);
    bool called = false;
    ASSERT_EQ(card->Start(ring.buffers.data(), Buffers, 2424, 4, [&](int) { called = true; }), CaptureOk);
    card.reset();
    WaitUntil([] { return false; }, 600);
    EXPECT_FALSE(called);
}

} // namespace
