// The plays of plays.txt, one test each (CMake makes a ctest test of each
// row), and the rules the table keeps.

#include <algorithm>
#include <set>
#include <string>

#include "Play.h"

namespace ih::desktop::test {
namespace {

// Generated from plays.txt by tests/desktop/CMakeLists.txt.
const PlayRow kPlays[] = {
#include "Plays.inc"
};

std::string rowName(const PlayRow& row) {
    return std::string(row.mode) + "_L" + std::to_string(row.level) + "_" + row.hands;
}

class Play : public PlayFixture, public ::testing::WithParamInterface<PlayRow> {};

TEST_P(Play, Run) {
    const PlayRow& row = GetParam();
    auto mode = modes().find(row.mode);
    ASSERT_NE(mode, modes().end())
        << "no plays for mode " << row.mode << " (a <Mode>Plays.cpp registers them)";
    mode->second.play(*this, row, handsNamed(row.hands));
}

INSTANTIATE_TEST_SUITE_P(Table, Play, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<PlayRow>& info) {
                             return rowName(info.param);
                         });

// Each mode plays every level it has moves for, each once, with every input
// method somewhere among them (a mode with fewer levels than input methods
// plays some twice), and exactly one play of it runs in the sanitizer pass.
// A mode whose rows break this makes the window plays cost more than the CI
// plans for, or leaves an input method unplayed.
TEST(PlayTable, EveryLevelOnceEveryInputMethodAndOneSanitizerPlayPerMode) {
    for (const auto& [name, mode] : modes()) {
        std::multiset<int> levels;
        std::set<std::string> hands;
        int sanitizer = 0;
        for (const PlayRow& row : kPlays) {
            if (row.mode != name) continue;
            levels.insert(row.level);
            hands.insert(row.hands);
            sanitizer += row.sanitizer ? 1 : 0;
        }
        for (int level : mode.levels)
            EXPECT_TRUE(levels.count(level) > 0)
                << name << " level " << level << " has no play in plays.txt";
        const std::vector<int>& everyHand = everyHandLevels()[name];
        for (int level : everyHand) {
            std::set<std::string> by;
            for (const PlayRow& row : kPlays)
                if (row.mode == name && row.level == level) by.insert(row.hands);
            EXPECT_EQ(by.size(), handsNames().size())
                << name << " level " << level << " is played with every input method";
        }
        for (int level : levels)
            EXPECT_TRUE(std::count(mode.levels.begin(), mode.levels.end(), level) > 0)
                << name << " has no moves for level " << level;
        const size_t want = std::max(mode.levels.size(), handsNames().size()) +
                            everyHand.size() * (handsNames().size() - 1);
        EXPECT_EQ(levels.size(), want)
            << name << ": " << mode.levels.size() << " levels want " << want
            << " plays, one a level (more only to give every input method one, and one "
               "per input method for the levels it plays with each)";
        for (const std::string& h : handsNames())
            EXPECT_EQ(hands.count(h), 1u) << name << " has no " << h << " play";
        EXPECT_EQ(sanitizer, 1) << name
                                << " should have exactly one play marked for the sanitizer pass";
    }
    for (const PlayRow& row : kPlays) {
        EXPECT_EQ(modes().count(row.mode), 1u)
            << "plays.txt names mode " << row.mode << " that no file plays";
        EXPECT_NO_THROW(handsNamed(row.hands)) << rowName(row);
    }
}

}  // namespace
}  // namespace ih::desktop::test
