// The progress rules on a bare store: the two unlock rules at their caps, the
// first career start, the key families.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/common/Progress.h"
#include "game/common/ProgressKeys.h"

namespace game {
namespace {

// Completing the highest open career level opens one more, up to the scene's
// limit; replays and older levels open nothing.
TEST(CareerUnlock, OnlyTheHighestOpenLevelBelowTheLimitOpensAnother) {
    struct Case {
        int shown, before, limit, after;
    };
    const Case cases[] = {
        {1, 1, 15, 2}, {2, 2, 15, 3},    {1, 2, 15, 2},
        {3, 2, 15, 2}, {14, 14, 15, 15}, {15, 15, 15, 15},  // cargo: the counter stops at 15
        {3, 3, 3, 3},  {2, 2, 3, 3},                        // passenger with a table of 4 entries
    };
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.shown << " counter " << c.before << " limit " << c.limit);
        ih::MemoryPrefs prefs;
        prefs.setInt("Unlocklevels", c.before);
        EXPECT_EQ(progress::raiseCareerUnlock(prefs, c.shown, c.limit), c.after != c.before);
        EXPECT_EQ(prefs.getInt("Unlocklevels"), c.after);
    }
}

TEST(CareerUnlock, TheFirstCareerStartOpensOneLevelAndKeepsAWrittenZero) {
    ih::MemoryPrefs fresh;
    progress::openFirstCareerLevel(fresh);
    EXPECT_EQ(fresh.getInt("Unlocklevels"), 1);
    ih::MemoryPrefs zero;
    zero.setInt("Unlocklevels", 0);
    progress::openFirstCareerLevel(zero);
    EXPECT_EQ(zero.getInt("Unlocklevels"), 0);
}

// The station and race keys: raised only right after the highest recorded
// level, by one, never past their caps (13 and 10).
TEST(IndexedUnlock, RaisedByOneBelowTheCompletedNumberUpToTheCap) {
    const progress::IndexedUnlock station{
        "UnlockTrafficlevels", 12,
        "Levelno =", "LEVELUNLOCKcompleteBefore =", "LEVELUNLOCKcompleteAfter ="};
    const progress::IndexedUnlock race{"UnlockRacelevels", 9, "LEVELUNLOCKno =",
                                       "LEVELUNLOCKcompleteBefore =", "LEVELUNLOCKcompleteafter ="};
    struct Case {
        const progress::IndexedUnlock* rule;
        int before;     // -1: absent
        int completed;  // one-based number of the completed level
        int after;
    };
    const Case cases[] = {
        {&station, -1, 1, 1}, {&station, 1, 1, 1},    {&station, 4, 6, 5},
        {&station, 5, 3, 5},  {&station, 12, 13, 13}, {&station, 13, 14, 13},
        {&race, 9, 10, 10},   {&race, 10, 11, 10},    {&race, 0, 1, 1},
    };
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rule->key << " " << c.before << " after level " << c.completed);
        ih::MemoryPrefs prefs;
        if (c.before >= 0) prefs.setInt(c.rule->key, c.before);
        ih::Log::clear();
        EXPECT_EQ(progress::raiseIndexedUnlock(prefs, *c.rule, c.completed),
                  c.after != std::max(c.before, 0));
        EXPECT_EQ(prefs.getInt(c.rule->key), c.after);
        if (c.after != std::max(c.before, 0)) {
            const auto lines = ih::Log::take();
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[2].text, std::string(c.rule->logAfter) + std::to_string(c.after));
        }
    }
}

// The three key families join prefix, plain decimal number and suffix.
TEST(ProgressKeys, FamiliesJoinWithoutSeparators) {
    EXPECT_EQ(keys::Tick(13), "Tick13");
    EXPECT_EQ(keys::Buycar(0), "Buycar0");
    EXPECT_EQ(keys::trainTexture(2), "train2texture");
}

}  // namespace
}  // namespace game
