#include "core/VowelTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

VowelTarget Captured(const std::vector<std::array<double, 2>>& samples)
{
    SpreadAccumulator acc;
    for (const auto& s : samples)
        acc.Add(s[0], s[1]);
    return acc.Result("i", VowelTarget::Kind::Target);
}

} // namespace

TEST(SpreadAccumulator, GivesTheMeanSpreadAndCorrelationOfTheFrames)
{
    // F2 rises with F1 along a line: correlation 1.
    const VowelTarget line = Captured({{300, 2200}, {310, 2220}, {320, 2240}, {330, 2260}});
    EXPECT_DOUBLE_EQ(line.f1, 315);
    EXPECT_DOUBLE_EQ(line.f2, 2230);
    EXPECT_NEAR(line.sdF1, std::sqrt(125.0), 1e-9);
    EXPECT_NEAR(line.sdF2, std::sqrt(500.0), 1e-9);
    EXPECT_NEAR(line.correlation, 1, 1e-12);
    EXPECT_EQ(line.count, 4);

    // One frame: no spread, and no correlation to speak of.
    const VowelTarget one = Captured({{500, 1500}});
    EXPECT_EQ(one.sdF1, 0);
    EXPECT_EQ(one.sdF2, 0);
    EXPECT_EQ(one.correlation, 0);
}

TEST(SpreadAccumulator, KeepsSmallSpreadsOfHighFrequenciesExactly)
{
    SpreadAccumulator acc;
    for (int k = 0; k < 100000; ++k)
        acc.Add(9000 + (k % 2 ? 0.5 : -0.5), 9500);
    const VowelTarget t = acc.Result("x", VowelTarget::Kind::Attempt);
    EXPECT_NEAR(t.sdF1, 0.5, 1e-9);
    EXPECT_EQ(t.sdF2, 0);
    EXPECT_EQ(t.kind, VowelTarget::Kind::Attempt);
}

// Every point of the ellipse lies one standard deviation from the mean (Mahalanobis distance 1).
TEST(SpreadEllipse, LiesOneStandardDeviationFromTheMean)
{
    for (double r : {-0.8, 0.0, 0.6}) {
        VowelTarget t;
        t.f1 = 400;
        t.f2 = 1800;
        t.sdF1 = 30;
        t.sdF2 = 120;
        t.correlation = r;
        const double a = 900, c = 14400, b = r * 30 * 120, det = a * c - b * b;
        for (const auto& p : SpreadEllipse(t, 24)) {
            const double x = p[0] - 400, y = p[1] - 1800;
            EXPECT_NEAR((c * x * x - 2 * b * x * y + a * y * y) / det, 1, 1e-9) << r;
        }
    }
}

TEST(TargetPoint, FollowsTheAxisThatCarriesF1)
{
    VowelTarget t;
    t.f1 = 300.4;
    t.f2 = 2199.6;
    EXPECT_EQ(TargetPoint(t, DefaultViewArea), (HzPoint{2200, 300}));
    EXPECT_EQ(TargetPoint(t, Rect{200, 2500, 750, 700}), (HzPoint{300, 2200}));
}

TEST(TargetsCsv, ComesBackAsItWasWritten)
{
    std::vector<VowelTarget> targets = {
        {"beet", VowelTarget::Kind::Target, 280.25, 2250.5, 12.5, 80, 0.25, 14, 3},
        {"a \"quoted\", word", VowelTarget::Kind::Attempt, 700, 1200, 0, 0, 0, 1},
        {"œuf é", VowelTarget::Kind::Target, 480, 1400, 20, 40, -1, 9},
    };
    const std::string csv = TargetsToCsv(targets);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "label,kind,F1 (Hz),F2 (Hz),SD F1 (Hz),SD F2 (Hz),correlation,count,captured");
    std::vector<VowelTarget> read;
    TargetsCsvFault fault;
    std::vector<TargetsCsvFault> skipped;
    ASSERT_TRUE(TargetsFromCsv(csv, &read, &fault, &skipped)) << fault.English();
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(read.size(), targets.size());
    for (size_t k = 0; k < read.size(); ++k) {
        EXPECT_EQ(read[k].label, targets[k].label);
        EXPECT_EQ(read[k].kind, targets[k].kind);
        EXPECT_NEAR(read[k].f1, targets[k].f1, 0.051);
        EXPECT_NEAR(read[k].f2, targets[k].f2, 0.051);
        EXPECT_NEAR(read[k].correlation, targets[k].correlation, 0.0005);
        EXPECT_EQ(read[k].count, targets[k].count);
        EXPECT_EQ(read[k].Captured(), targets[k].Captured());
    }
    // Written again, the text is the same.
    EXPECT_EQ(TargetsToCsv(read), csv);
}

TEST(TargetsCsv, TakesWhatSpreadsheetsWrite)
{
    // A byte order mark, CRLF line ends, columns in another order, a quoted comma, a blank last
    // line.
    const std::string csv = "\xEF\xBB\xBF" "count,label,kind,F2 (Hz),F1 (Hz),SD F1 (Hz),SD F2 (Hz),correlation\r\n"
                            "5,\"two, words\",target,2000,350,1,2,0.5\r\n\r\n";
    std::vector<VowelTarget> read;
    TargetsCsvFault fault;
    std::vector<TargetsCsvFault> skipped;
    ASSERT_TRUE(TargetsFromCsv(csv, &read, &fault, &skipped)) << fault.English();
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].count, 5);
    EXPECT_EQ(read[0].f1, 350);
    EXPECT_EQ(read[0].f2, 2000);
    // Written before the frames captured were kept: every frame was averaged.
    EXPECT_EQ(read[0].Captured(), 5);
}

TEST(TargetsCsv, RefusesTextThatIsNoTargetsFileAndKeepsWhatWasThere)
{
    const std::string head = "label,kind,F1 (Hz),F2 (Hz),SD F1 (Hz),SD F2 (Hz),correlation,count\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "the file is empty"},
        {"label,kind,F1 (Hz)\n", "line 1: no column \"F2 (Hz)\" in the header"},
        {head + "\"open,target,300,2200,1,1,0,3\n", "line 2: a quoted field is not closed"},
    };
    for (const auto& c : cases) {
        std::vector<VowelTarget> targets(1);
        targets[0].label = "kept";
        std::vector<TargetsCsvFault> skipped(1);
        TargetsCsvFault fault;
        EXPECT_FALSE(TargetsFromCsv(c.text, &targets, &fault, &skipped)) << c.text;
        EXPECT_EQ(fault.English(), c.error) << c.text;
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].label, "kept");
        EXPECT_EQ(skipped.size(), 1u);
    }
}

// Each faulty row is skipped, naming its line and its fault, and the rows around it are read.
TEST(TargetsCsv, SkipsRowsOutsideTheLimitsSayingWhy)
{
    const std::string head = "label,kind,F1 (Hz),F2 (Hz),SD F1 (Hz),SD F2 (Hz),correlation,count\n";
    const std::string good = "i,target,300,2200,1,1,0,3\n";
    const std::string withCaptured = "label,kind,F1 (Hz),F2 (Hz),SD F1 (Hz),SD F2 (Hz),correlation,count,captured\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {head + good + "i,vowel,300,2200,1,1,0,3\n" + good, "line 3: kind \"vowel\" is neither \"target\" nor \"attempt\""},
        {head + good + "i,target,3OO,2200,1,1,0,3\n" + good, "line 3: F1 (Hz) \"3OO\" is not a number"},
        {head + good + "i,target,300,12000,1,1,0,3\n" + good, "line 3: a formant lies outside 1 to 9999 Hz"},
        // Below 1 Hz: a session would not open again with it.
        {head + good + "i,target,0.5,2200,1,1,0,3\n" + good, "line 3: a formant lies outside 1 to 9999 Hz"},
        {head + good + "i,target,300,0.999,1,1,0,3\n" + good, "line 3: a formant lies outside 1 to 9999 Hz"},
        {head + good + "i,target,300,2200,-1,1,0,3\n" + good, "line 3: a standard deviation lies outside 0 to 9999 Hz"},
        {head + good + "i,target,300,2200,1,1,1.5,3\n" + good, "line 3: the correlation lies outside -1 to 1"},
        {head + good + "i,target,300,2200,1,1,0,0\n" + good, "line 3: count \"0\" is not a whole number of at least 1"},
        {head + good + "i,target,300,2200,1,1,0\n" + good, "line 3: 7 fields where the header has 8"},
        {withCaptured + "i,target,300,2200,1,1,0,3,3\ni,target,300,2200,1,1,0,3,2\ni,target,300,2200,1,1,0,3,3\n",
         "line 3: captured \"2\" is not a whole number of at least the count (3)"},
        {head + good + ",target,300,2200,1,1,0,3\n" + good, "line 3: the label is empty, too long or holds control characters"},
        {head + good + "\"two\nlines\",target,300,2200,1,1,0,3\n" + good,
         "line 3: the label is empty, too long or holds control characters"},
    };
    for (const auto& c : cases) {
        std::vector<VowelTarget> targets;
        std::vector<TargetsCsvFault> skipped;
        TargetsCsvFault fault;
        ASSERT_TRUE(TargetsFromCsv(c.text, &targets, &fault, &skipped)) << c.text;
        EXPECT_EQ(targets.size(), 2u) << c.text;
        ASSERT_EQ(skipped.size(), 1u) << c.text;
        EXPECT_EQ(skipped[0].English(), c.error) << c.text;
    }
}

// The rows past the room are left out in one fault on the first of them: a chart keeps no
// more, and a session would not open again with more.
TEST(TargetsCsv, TakesNoMoreThanTheRoom)
{
    std::string csv = "label,kind,F1 (Hz),F2 (Hz),SD F1 (Hz),SD F2 (Hz),correlation,count\n";
    for (int k = 0; k < MaxTargets + 3; ++k)
        csv += "i,target,300,2200,1,1,0,3\n";
    const struct {
        int room;
        size_t taken;
        std::string error;
    } cases[] = {
        {MaxTargets, MaxTargets, "line 10002: left out with the 2 rows after it: a chart keeps at most 10000 targets"},
        {2, 2, "line 4: left out with the 10000 rows after it: a chart keeps at most 10000 targets"},
    };
    for (const auto& c : cases) {
        std::vector<VowelTarget> targets;
        std::vector<TargetsCsvFault> skipped;
        TargetsCsvFault fault;
        ASSERT_TRUE(TargetsFromCsv(csv, &targets, &fault, &skipped, c.room));
        EXPECT_EQ(targets.size(), c.taken);
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_EQ(skipped[0].English(), c.error);
    }
}

TEST(TargetLimits, HoldForEveryField)
{
    const VowelTarget good{"i", VowelTarget::Kind::Target, 300, 2200, 10, 20, 0.5, 3, 1};
    EXPECT_EQ(TargetFault(good), nullptr);
    const struct {
        void (*change)(VowelTarget&);
        bool fault;
    } cases[] = {
        {[](VowelTarget& t) { t.f1 = MinTargetHz; t.f2 = MaxTargetHz; }, false},
        {[](VowelTarget& t) { t.f1 = std::nextafter(MinTargetHz, 0.0); }, true},
        {[](VowelTarget& t) { t.f2 = std::nan(""); }, true},
        {[](VowelTarget& t) { t.sdF2 = MaxTargetSpreadHz + 1; }, true},
        {[](VowelTarget& t) { t.correlation = -1.01; }, true},
        {[](VowelTarget& t) { t.label = std::string(MaxTargetLabelBytes, 'a'); }, false},
        {[](VowelTarget& t) { t.label = std::string(MaxTargetLabelBytes + 1, 'a'); }, true},
        {[](VowelTarget& t) { t.label = "a\tb"; }, true},
        {[](VowelTarget& t) { t.count = 0; }, true},
        {[](VowelTarget& t) { t.leftOut = -1; }, true},
        {[](VowelTarget& t) { t.count = 2; t.leftOut = std::numeric_limits<int>::max() - 1; }, true},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        VowelTarget t = good;
        cases[k].change(t);
        EXPECT_EQ(TargetFault(t) != nullptr, cases[k].fault) << "case " << k;
    }
}
