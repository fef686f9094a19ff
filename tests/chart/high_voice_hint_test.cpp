// When the chart suggests the precise method: scripted stretches of voice, one result every
// 110 ms as live capture gives them, on a clock the test moves.
#include "chart/HighVoiceHint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int64_t FrameMs = 110;
constexpr AnalysisMethod Standard = AnalysisMethod::Standard;
constexpr AnalysisMethod Precise = AnalysisMethod::Precise;

// A stretch of frames: the pitch and its score; every `lowEvery`-th frame at 120 Hz instead.
struct Stretch {
    int64_t ms;
    int pitchHz;
    int score = 80;
    AnalysisMethod method = Standard;
    int lowEvery = 0;
};
const Stretch Pause(int64_t ms) { return {ms, 0, 0}; }

struct Fed {
    std::optional<int64_t> shownAt;
    int64_t end = 0;
};

Fed Feed(HighVoiceHint& hint, const std::vector<Stretch>& script, int64_t start = 0)
{
    Fed fed;
    int64_t now = start;
    for (const Stretch& s : script) {
        for (int k = 0; k * FrameMs < s.ms; ++k, now += FrameMs) {
            const bool low = s.lowEvery > 0 && k % s.lowEvery == s.lowEvery - 1;
            const VoiceResult r{low ? 120 : s.pitchHz, s.score, 40, {}};
            if (hint.Add(r, s.method, now) && hint.Shown() && !fed.shownAt)
                fed.shownAt = now;
        }
    }
    fed.end = now;
    return fed;
}

struct Case {
    std::string name;
    std::vector<Stretch> script;
    bool shows;
};

} // namespace

TEST(HighVoiceHint, ShowsForAHighVoiceThatLasts)
{
    const std::vector<Case> cases = {
        {"a woman's voice for 4 s", {{4000, 220}}, true},
        {"high, with pauses between words", {{800, 210}, Pause(400), {800, 230}, Pause(1000), {800, 200},
                                             Pause(300), {800, 240}}, true},
        {"high, with one frame in six an octave low", {{4000, 230, 80, Standard, 6}}, true},
        {"high for less than 3 s", {{2800, 220}, Pause(5000)}, false},
        {"a long pause starts over", {{2200, 220}, Pause(2000), {2200, 220}}, false},
        {"a man's voice", {{8000, 120}}, false},
        {"just below the limit", {{8000, HighVoiceHint::HighPitchHz}}, false},
        {"a low voice in between starts over", {{2200, 220}, {1000, 120}, {2200, 220}}, false},
        {"as many low frames as high ones", {{8000, 220, 80, Standard, 2}}, false},
        {"a pitch too uncertain to show", {{8000, 220, ShownPitchScore}}, false},
        {"the precise method in use", {{8000, 220, 80, Precise}}, false},
        {"the precise method for part of it", {{2000, 220}, {300, 220, 80, Precise}, {2000, 220}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HighVoiceHint hint;
        const Fed fed = Feed(hint, c.script);
        EXPECT_EQ(fed.shownAt.has_value(), c.shows);
        if (fed.shownAt) {
            EXPECT_GE(*fed.shownAt, HighVoiceHint::VoiceMs);
        }
    }
}

// Shown once in a run: after it has been up for a while, after it was dismissed, and after
// the user took up the precise method, the same voice brings it back no more.
TEST(HighVoiceHint, GoesForGood)
{
    enum class End { Seen, Dismissed, MethodSwitched, MethodOfAFrame };
    for (const End end : {End::Seen, End::Dismissed, End::MethodSwitched, End::MethodOfAFrame}) {
        SCOPED_TRACE(static_cast<int>(end));
        HighVoiceHint hint;
        const Fed fed = Feed(hint, {{3500, 220}});
        ASSERT_TRUE(fed.shownAt);
        ASSERT_TRUE(hint.Shown());
        switch (end) {
        case End::Seen:
            Feed(hint, {Pause(HighVoiceHint::SeenMs - 1000)}, fed.end);
            EXPECT_TRUE(hint.Shown());   // a pause does not take it away
            EXPECT_TRUE(hint.Add(VoiceResult{}, Standard, *fed.shownAt + HighVoiceHint::SeenMs));
            break;
        case End::Dismissed:
            EXPECT_TRUE(hint.Dismiss());
            break;
        case End::MethodSwitched:
            EXPECT_FALSE(hint.SetMethod(Standard));
            EXPECT_TRUE(hint.SetMethod(Precise));
            break;
        case End::MethodOfAFrame:
            EXPECT_TRUE(hint.Add(VoiceResult{220, 80, 40, {}}, Precise, fed.end));
            break;
        }
        EXPECT_FALSE(hint.Shown());
        EXPECT_TRUE(hint.Spent());
        EXPECT_FALSE(Feed(hint, {{10000, 220}}, fed.end + 100000).shownAt);
        EXPECT_FALSE(hint.Dismiss());
    }
}

// Dismissing or switching the method before the hint showed spends nothing: a later high
// voice still brings it.
TEST(HighVoiceHint, NothingSpentBeforeItShows)
{
    HighVoiceHint hint;
    Feed(hint, {{2000, 220}});
    EXPECT_FALSE(hint.Dismiss());
    EXPECT_FALSE(hint.SetMethod(Precise));
    EXPECT_FALSE(hint.Spent());
    const Fed fed = Feed(hint, {{3500, 220}}, 2000);
    ASSERT_TRUE(fed.shownAt);
    // The precise method restarted the count.
    EXPECT_GE(*fed.shownAt, 2000 + HighVoiceHint::VoiceMs);
}
