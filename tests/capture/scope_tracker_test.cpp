#include "capture/ScopeTracker.h"

#include "support/ScopeFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t Window = ScopeTracker::DisplayOffset + ScopeTracker::DisplayLength; // 143

int16_t Silence(int64_t) { return 0; }

ScopeFeed::Signal Sine(double periodSamples, double amplitude = 12000.0)
{
    return [=](int64_t n) {
        return static_cast<int16_t>(amplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(n) / periodSamples));
    };
}

// Absolute position one past the newest reported sample.
uint32_t NewestEnd(const ScopeTracker& tracker)
{
    return tracker.NewestStart() + RingSamples + BufferSamples;
}

TEST(ScopeTracker, DurationsGiveTheWindowConstants)
{
    EXPECT_EQ(ScopeTracker::DisplayOffset, 44);
    EXPECT_EQ(ScopeTracker::DisplayLength, 99);
    ScopeTracker tracker(nullptr);
    EXPECT_EQ(tracker.StepLength(), 606u);
}

// The first report after opening walks from 0 in nominal steps until the display window
// ends within one step of the newest sample; many steps were taken, so the phase update
// leaves the step length alone.
TEST(ScopeTracker, FirstReportStepsBy606UntilInside)
{
    for (int position : {0, 1, 5, 11}) {
        SCOPED_TRACE(position);
        ScopeFeed feed(Sine(80.0));
        for (int i = 0; i < position; ++i)
            feed.FillNext();
        ScopeTracker tracker(feed.Ring());
        ASSERT_EQ(feed.FillNext(), position);
        ASSERT_TRUE(tracker.OnScopeBuffer(position));

        EXPECT_EQ(tracker.ScopePos() % 606u, 0u);
        EXPECT_EQ(tracker.CheckScopeWindow(), 0);
        EXPECT_LT(tracker.ScopePos() + Window, NewestEnd(tracker));
        EXPECT_GE(tracker.ScopePos() + Window + 606u, NewestEnd(tracker));
        EXPECT_EQ(tracker.StepLog(), 0.0f);
        EXPECT_EQ(tracker.Steps(), 0);
    }
}

TEST(ScopeTracker, FirstReportAtPositionZero)
{
    // 26 steps reach 15756 (the end of buffer 0), one back-off leaves 25 steps at 15150.
    ScopeFeed feed(Silence);
    ScopeTracker tracker(feed.Ring());
    EXPECT_EQ(tracker.CheckScopeWindow(), -1);
    ASSERT_TRUE(tracker.AdvanceScope());
    EXPECT_EQ(tracker.ScopePos(), 15150u);
    EXPECT_EQ(tracker.Steps(), 25);
}

} // namespace

namespace {

// The next report advances exactly two nominal steps (1212 samples), and only such a report
// adapts the step.
TEST(ScopeTracker, SteadyReportTakesTwoStepsAndAdaptsTheStep)
{
    ScopeFeed feed(Sine(100.0));
    ScopeTracker tracker(feed.Ring());
    tracker.OnScopeBuffer(feed.FillNext());
    const uint32_t afterFirst = tracker.ScopePos();
    ASSERT_EQ(tracker.StepLog(), 0.0f);
    ASSERT_TRUE(tracker.OnScopeBuffer(feed.FillNext()));
    EXPECT_EQ(tracker.ScopePos(), afterFirst + 2u * 606u);
    EXPECT_NE(tracker.StepLog(), 0.0f);
}

// Positions keep increasing across the ring's wrap from 11 back to 0.
TEST(ScopeTracker, WrapFromElevenToZeroCountsOnce)
{
    struct Step {
        int position;
        int wraps;
        uint32_t newestStart;
    };
    const Step steps[] = {
        {10, 0, 10u * 1212u},
        {11, 0, 11u * 1212u},
        {0, 1, 12u * 1212u},
        {1, 1, 13u * 1212u},
        {11, 1, 23u * 1212u},
        {0, 2, 24u * 1212u},
    };
    ScopeFeed feed(Sine(120.0));
    ScopeTracker tracker(feed.Ring());
    uint32_t lastScope = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        ASSERT_TRUE(tracker.OnScopeBuffer(s.position));
        EXPECT_EQ(tracker.Wraps(), s.wraps);
        EXPECT_EQ(tracker.LastPosition(), s.position);
        EXPECT_EQ(tracker.NewestStart(), s.newestStart);
        EXPECT_GT(tracker.ScopePos(), lastScope);
        EXPECT_EQ(tracker.CheckScopeWindow(), 0);
        lastScope = tracker.ScopePos();
    }
}

// However large the estimated shift, the step logarithm stays within +-0.06 and the step
// within 571 to 644 samples.
TEST(ScopeTracker, StepStaysWithinBounds)
{
    EXPECT_EQ(ScopeTracker::StepFor(0.06f), 643u);
    EXPECT_EQ(ScopeTracker::StepFor(-0.06f), 571u);
    for (float shift : {1.0e9f, -1.0e9f, 3.0f, -3.0f, INFINITY, -INFINITY}) {
        SCOPED_TRACE(shift);
        float stepLog = 0.0f;
        float extreme = 0.0f;
        for (int i = 0; i < 5000; ++i) {
            stepLog = ScopeTracker::NextStepLog(stepLog, shift);
            extreme = std::max(extreme, std::fabs(stepLog));
        }
        EXPECT_LE(extreme, 0.06f);
        EXPECT_GT(extreme, 0.0f);
        const uint32_t step = ScopeTracker::StepFor(stepLog);
        EXPECT_GE(step, 571u);
        EXPECT_LE(step, 644u);
    }
    // A large positive shift shortens the step, a negative one lengthens it.
    EXPECT_LT(ScopeTracker::NextStepLog(0.0f, 10.0f), 0.0f);
    EXPECT_GT(ScopeTracker::NextStepLog(0.0f, -10.0f), 0.0f);
    EXPECT_FLOAT_EQ(ScopeTracker::NextStepLog(0.01f, 0.0f), 0.0094f);
}

// Over a long live run, whatever the input, every report's step is within bounds.
TEST(ScopeTracker, LiveStepStaysWithinBounds)
{
    uint32_t noise = 12345;
    struct Input {
        const char* name;
        ScopeFeed::Signal signal;
    };
    const Input inputs[] = {
        {"noise", [&noise](int64_t) { noise = noise * 1664525u + 1013904223u; return static_cast<int16_t>(noise >> 16); }},
        {"chirp", [](int64_t n) { const double x = static_cast<double>(n); return static_cast<int16_t>(20000.0 * std::sin(x * x * 1e-6)); }},
        {"square 37", [](int64_t n) { return static_cast<int16_t>((n / 37) % 2 ? 30000 : -30000); }},
        {"sine 93", Sine(93.0)},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        ScopeFeed feed(input.signal);
        ScopeTracker tracker(feed.Ring());
        for (int r = 0; r < 800; ++r) {
            ASSERT_TRUE(tracker.OnScopeBuffer(feed.FillNext()));
            ASSERT_GE(tracker.StepLength(), 571u);
            ASSERT_LE(tracker.StepLength(), 644u);
            ASSERT_EQ(tracker.CheckScopeWindow(), 0);
        }
    }
}

// A steady periodic voice is made to stand still: with a period of 100 samples the step
// settles on six periods instead of the nominal 606; a period that fits the nominal step,
// and silence, leave it alone.
TEST(ScopeTracker, StepLocksOntoPeriod)
{
    struct Case {
        const char* name;
        ScopeFeed::Signal signal;
        uint32_t low;
        uint32_t high;
    };
    const Case cases[] = {
        {"period 100", Sine(100.0), 599, 601},
        {"period 101", Sine(101.0), 606, 606},
        {"silence", Silence, 606, 606},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeFeed feed(c.signal);
        ScopeTracker tracker(feed.Ring());
        for (int r = 0; r < 300; ++r)
            tracker.OnScopeBuffer(feed.FillNext());
        for (int r = 0; r < 100; ++r) {
            tracker.OnScopeBuffer(feed.FillNext());
            EXPECT_GE(tracker.StepLength(), c.low);
            EXPECT_LE(tracker.StepLength(), c.high);
        }
    }
}

TEST(ScopeTracker, DisplayValueIsTheSignedHighByte)
{
    std::vector<int16_t> ring(RingSamples, 0);
    const int16_t samples[] = {0, 255, 256, -1, -256, -257, 32767, -32768};
    const int expected[] = {0, 0, 1, -1, -1, -2, 127, -128};
    for (size_t i = 0; i < std::size(samples); ++i)
        ring[i + 5] = samples[i];
    ScopeTracker tracker(ring.data());
    for (size_t i = 0; i < std::size(samples); ++i) {
        // The same ring sample seen at its position and one ring length later.
        EXPECT_EQ(tracker.DisplayValue(static_cast<uint32_t>(i + 5)), expected[i]);
        EXPECT_EQ(tracker.DisplayValue(static_cast<uint32_t>(i + 5 + RingSamples)), expected[i]);
    }
}

} // namespace
