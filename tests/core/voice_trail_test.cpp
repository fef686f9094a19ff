#include "core/VoiceTrail.h"

#include <gtest/gtest.h>

TEST(VoiceTrail, JoinsFramesWithAMarkerAndBreaksAtFramesWithout)
{
    VoiceTrail trail(1000);
    trail.Add(0, {2000, 300});
    trail.Add(110, {1900, 320});
    trail.Break(220);
    trail.Add(330, {1000, 600});
    trail.Add(440, {1100, 580});
    const auto runs = trail.Runs(440);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 2u);
    ASSERT_EQ(runs[1].size(), 2u);
    EXPECT_EQ(runs[0][0].hz, (HzPoint{2000, 300}));
    EXPECT_DOUBLE_EQ(runs[0][0].age, 0.44);
    EXPECT_DOUBLE_EQ(runs[1][1].age, 0);
}

TEST(VoiceTrail, ForgetsWhatIsOlderThanItsLength)
{
    VoiceTrail trail(500);
    for (int k = 0; k <= 10; ++k)
        trail.Add(k * 100, {1000 + k, 500});
    const auto runs = trail.Runs(1000);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), 6u);   // 500 ... 1000 ms
    EXPECT_EQ(runs[0].front().hz.x, 1005);
    EXPECT_DOUBLE_EQ(runs[0].front().age, 1);
    // Later, with no new frames, it fades to nothing.
    EXPECT_TRUE(trail.Runs(1600).empty());
    // A shorter length shows less at once.
    trail.SetLength(200);
    EXPECT_EQ(trail.Runs(1000)[0].size(), 3u);
}
