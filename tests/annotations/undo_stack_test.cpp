#include "annotations/PictureUndo.h"
#include "annotations/UndoStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What happened to the entries, in order: "u3" undone, "d3" destroyed.
using Log = std::vector<std::string>;

class LoggedEntry final : public UndoEntry {
public:
    LoggedEntry(Log& log, int id, bool heavy) : log(log), id(id), heavy(heavy) {}
    ~LoggedEntry() override { log.push_back("d" + std::to_string(id)); }
    void Undo() override { log.push_back("u" + std::to_string(id)); }
    bool IsHeavy() const override { return heavy; }

private:
    Log& log;
    int id;
    bool heavy;
};

// Pushes entries 0, 1, ... with the heaviness given by the pattern ('L' light, 'H' heavy).
void PushPattern(UndoStack& stack, Log& log, const std::string& pattern)
{
    for (size_t i = 0; i < pattern.size(); ++i)
        stack.PushUndo(std::make_unique<LoggedEntry>(log, static_cast<int>(i), pattern[i] == 'H'));
}

// Undoes everything and returns the ids undone, newest first.
std::vector<int> UndoAll(UndoStack& stack, Log& log)
{
    log.clear();
    while (!stack.IsEmpty())
        stack.UndoLast();
    std::vector<int> undone;
    for (const std::string& e : log)
        if (e[0] == 'u')
            undone.push_back(std::stoi(e.substr(1)));
    return undone;
}

std::vector<int> Range(int from, int to) // from down to to, inclusive
{
    std::vector<int> v;
    for (int i = from; i >= to; --i)
        v.push_back(i);
    return v;
}

struct CapCase {
    const char* name;
    std::string pattern;
    int count;
    int heavy;
    std::vector<int> undoable;   // newest first
};

class UndoCaps : public testing::TestWithParam<CapCase> {};

TEST_P(UndoCaps, KeepsNewestWithinLimits)
{
    const CapCase& c = GetParam();
    Log log;
    UndoStack stack;
    PushPattern(stack, log, c.pattern);
    EXPECT_EQ(stack.Count(), c.count);
    EXPECT_EQ(stack.HeavyCount(), c.heavy);
    // Dropped entries are destroyed without being undone.
    for (const std::string& e : log)
        EXPECT_EQ(e[0], 'd') << e;
    EXPECT_EQ(UndoAll(stack, log), c.undoable);
}

INSTANTIATE_TEST_SUITE_P(, UndoCaps, testing::Values(
    CapCase{"Empty", "", 0, 0, {}},
    CapCase{"Nineteen", std::string(19, 'L'), 19, 0, Range(18, 0)},
    CapCase{"TwentyDropsTheOldest", std::string(20, 'L'), 19, 0, Range(19, 1)},
    CapCase{"WrapsAroundTheRing", std::string(45, 'L'), 19, 0, Range(44, 26)},
    CapCase{"ThreeHeavy", "LHLHLH", 6, 3, Range(5, 0)},
    // The fourth heavy entry drops from the bottom until only three heavy ones remain,
    // taking the light ones below them too.
    CapCase{"FourthHeavyDropsFromBottom", "LHLHLHH", 5, 3, {6, 5, 4, 3, 2}},
    CapCase{"FourHeavyInARow", "HHHH", 3, 3, {3, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UndoStackTest, UndoLastUndoesThenDestroysNewestAndIgnoresEmpty)
{
    Log log;
    UndoStack stack;
    stack.UndoLast();
    EXPECT_TRUE(log.empty());
    PushPattern(stack, log, "LH");
    stack.UndoLast();
    EXPECT_EQ(log, (Log{"u1", "d1"}));
    EXPECT_EQ(stack.HeavyCount(), 0);
    EXPECT_EQ(stack.Count(), 1);
}

TEST(UndoStackTest, MenuFollowsWhetherAnythingCanBeUndone)
{
    Log log;
    UndoStack stack;
    std::vector<bool> states;
    stack.SetMenuUpdater([&](bool canUndo) { states.push_back(canUndo); });
    PushPattern(stack, log, "LL");
    stack.UndoLast();
    stack.UndoLast();
    EXPECT_EQ(states, (std::vector<bool>{false, true, true, true, false}));
}

TEST(UndoStackTest, DestroyingTheStackDestroysEveryEntry)
{
    Log log;
    {
        UndoStack stack;
        PushPattern(stack, log, "LHL");
    }
    EXPECT_EQ(log, (Log{"d0", "d1", "d2"}));
}

// Picture edits restore the settings and ask for a recomposition only where it shows.
class PictureUndoTest : public testing::Test {
protected:
    void SetUp() override { saved = Settings(); }
    void TearDown() override { Settings() = saved; }

    PictureEditHooks Hooks()
    {
        return {[this] { ++recomposed; }, [this](int layer) { buttons.push_back(layer); }};
    }

    AppSettings saved;
    int recomposed = 0;
    std::vector<int> buttons;
};

TEST_F(PictureUndoTest, ColourComesBackAndRecomposesOnlyWhenShown)
{
    struct Case { int layer; bool shown; Colour previous; };
    for (const Case c : {Case{1, true, 0x00FF00}, Case{7, false, 0x123456}, Case{3, true, ORIGINAL_COLOURS}}) {
        recomposed = 0;
        buttons.clear();
        Settings().ShowPicture[c.layer] = c.shown;
        UndoStack stack;
        stack.PushUndo(std::make_unique<PictureColourUndo>(c.layer, c.previous, Hooks()));
        Settings().PicColour[c.layer] = 0xABCDEF;
        stack.UndoLast();
        EXPECT_EQ(Settings().PicColour[c.layer], c.previous) << c.layer;
        EXPECT_EQ(recomposed, c.shown ? 1 : 0) << c.layer;
        EXPECT_EQ(buttons, std::vector<int>{c.layer});
    }
}

TEST_F(PictureUndoTest, RectangleComesBackAndRecomposesOnlyWhenShown)
{
    for (const bool shown : {true, false}) {
        recomposed = 0;
        Settings().ShowPicture[UserPicture2] = shown;
        const Rect before{2400, 150, 800, 900};
        Settings().PicScale[1] = before;
        UndoStack stack;
        stack.PushUndo(std::make_unique<PictureRectUndo>(1, before, Hooks()));
        Settings().PicScale[1] = Rect{1, 2, 3, 4};
        stack.UndoLast();
        EXPECT_EQ(Settings().PicScale[1], before);
        EXPECT_EQ(recomposed, shown ? 1 : 0);
    }
}

TEST_F(PictureUndoTest, RestoreDefaultColoursUndoGivesBackEveryColour)
{
    Settings().PicColour[0] = ORIGINAL_COLOURS;
    Settings().PicColour[6] = 0x010203;
    const auto before = Settings().PicColour;
    UndoStack stack;
    stack.PushUndo(std::make_unique<DefaultColoursUndo>(Settings().PicColour, Hooks()));
    RestoreDefaultColours();
    ASSERT_NE(Settings().PicColour, before);
    stack.UndoLast();
    EXPECT_EQ(Settings().PicColour, before);
    EXPECT_EQ(recomposed, 1);
    EXPECT_EQ(buttons, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

} // namespace
