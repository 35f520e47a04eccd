// The plays of plays.txt, one test each (CMake makes a ctest test of each
// row), and the rules the table keeps.

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// The window plays are few and spread: each mode plays once with each input
// method, each time on another level while it has levels enough, besides the
// levels it plays with every input method; exactly one play of it runs in the
// sanitizer pass; all of a mode's plays start in one scene (the window tour
// starts its levels there). A table that breaks this costs more window time
// than CI plans for, or leaves an input method unplayed.
TEST(PlayTable, EachModeOncePerInputMethodAndOneSanitizerPlay) {
    const size_t hands = handsNames().size();
    for (const auto& [name, mode] : modes()) {
        SCOPED_TRACE(name);
        const std::vector<int>& everyHand = everyHandLevels()[name];
        auto playsEveryHand = [&everyHand](int level) {
            return std::count(everyHand.begin(), everyHand.end(), level) > 0;
        };
        std::map<std::string, int> byHands;  // plays outside the every-hand levels
        std::set<int> levels;
        std::set<std::string> handsSeen, scenes;
        int rows = 0, sanitizer = 0;
        for (const PlayRow& row : kPlays) {
            if (row.mode != name) continue;
            ++rows;
            handsSeen.insert(row.hands);
            scenes.insert(row.scene);
            sanitizer += row.sanitizer ? 1 : 0;
            EXPECT_TRUE(std::count(mode.levels.begin(), mode.levels.end(), row.level) > 0)
                << "no moves for level " << row.level;
            if (playsEveryHand(row.level)) continue;
            ++byHands[row.hands];
            levels.insert(row.level);
        }
        for (int level : everyHand) {
            std::set<std::string> by;
            for (const PlayRow& row : kPlays)
                if (row.mode == name && row.level == level) by.insert(row.hands);
            EXPECT_EQ(by.size(), hands) << "level " << level << " wants every input method";
        }
        EXPECT_EQ(handsSeen.size(), hands) << "every input method plays the mode";
        int others = 0;
        for (const auto& [h, n] : byHands) {
            EXPECT_EQ(n, 1) << h << " plays " << n << " levels; one is the plan";
            others += n;
        }
        EXPECT_EQ(levels.size(), std::min(static_cast<size_t>(others), mode.levels.size()))
            << "the plays share a level the mode has others for";
        EXPECT_LE(rows, static_cast<int>(hands * (1 + everyHand.size())));
        EXPECT_EQ(sanitizer, 1) << "one play marked for the sanitizer pass";
        EXPECT_EQ(scenes.size(), 1u) << "the mode's plays start in one scene";
    }
    for (const PlayRow& row : kPlays) {
        EXPECT_EQ(modes().count(row.mode), 1u)
            << "plays.txt names mode " << row.mode << " that no file plays";
        EXPECT_NO_THROW(handsNamed(row.hands)) << rowName(row);
    }
}

}  // namespace

const std::vector<PlayRow>& playTable() {
    static const std::vector<PlayRow> rows(std::begin(kPlays), std::end(kPlays));
    return rows;
}

}  // namespace ih::desktop::test
