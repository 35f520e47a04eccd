// The game's progress counts never wrap and never leave their ranges: adding
// saturates, and a count read from an edited or damaged store is clamped with a
// warning. The monkey player (tools/monkey) checks the same ranges while it plays.

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/common/Progress.h"
#include "game/common/ProgressKeys.h"

namespace ih::test {
namespace {

namespace progress = game::progress;
namespace keys = game::keys;

bool warned(std::string_view part) {
    for (const LogLine& l : Log::peek())
        if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(ProgressLimits, CoinsSaturateInsteadOfWrapping) {
    struct Case {
        int stored, amount, balance;
    } cases[] = {
        {100, 50, 150},
        {2147483000, 647, INT_MAX},  // one past the limit
        {INT_MAX - 100, 500, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {10, -20, 0},
        {5, INT_MIN, 0},
        {0, -1, 0},
    };
    for (const Case& c : cases) {
        MemoryPrefs prefs;
        prefs.setInt(keys::Cashscore, c.stored);
        EXPECT_EQ(progress::addCoins(prefs, c.amount), c.balance) << c.stored << " + " << c.amount;
        EXPECT_EQ(prefs.getInt(keys::Cashscore), c.balance) << c.stored << " + " << c.amount;
    }
}

TEST(ProgressLimits, EveryCountTheGameAddsToSaturates) {
    MemoryPrefs prefs;
    prefs.setInt(keys::Rateus, INT_MAX);
    EXPECT_EQ(progress::countCompletion(prefs), INT_MAX);
    prefs.setInt(keys::pausecounter, INT_MAX);
    EXPECT_EQ(progress::addToCount(prefs, keys::pausecounter, 1), INT_MAX);
    prefs.setInt(keys::UnlockRacelevels, 10);
    EXPECT_EQ(progress::addToCount(prefs, keys::UnlockRacelevels, 1), 10);
    prefs.setInt("NotACount", INT_MIN);
    EXPECT_EQ(progress::addToCount(prefs, "NotACount", -1), INT_MIN);
    EXPECT_EQ(progress::addToCount(prefs, "NotACount", 3), INT_MIN + 3);
}

TEST(ProgressLimits, AStoredCountOutsideItsRangeIsClampedWithAWarning) {
    struct Case {
        std::string_view key;
        int stored, read;
    } cases[] = {
        {keys::Cashscore, -2147483196, 0},
        {keys::Cashscore, 1200, 1200},
        {keys::Rateus, -1, -1},
        {keys::Unlocklevels, 99, 15},
        {keys::Unlocklevels, -4, 0},
        {keys::UnlockTrafficlevels, 14, 13},
        {keys::UnlockRacelevels, INT_MAX, 10},
        {keys::UnlockRacelevels, 10, 10},
        {keys::pausecounter, -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        const bool outside = c.stored != c.read;
        {
            Log::clear();
            MemoryPrefs prefs;
            prefs.setInt(c.key, c.stored);
            prefs.setInt("Trainnum", -3);  // not a count: left alone
            EXPECT_EQ(progress::clampStoredCounts(prefs), outside ? 1 : 0);
            EXPECT_EQ(prefs.getInt(c.key), c.read);
            EXPECT_EQ(prefs.getInt("Trainnum"), -3);
            EXPECT_EQ(warned(std::string(c.key)), outside);
        }
        {
            Log::clear();
            MemoryPrefs prefs;
            prefs.setInt(c.key, c.stored);
            EXPECT_EQ(progress::readCount(prefs, c.key), c.read);
            EXPECT_EQ(warned(std::to_string(c.stored)), outside);
        }
    }
    // The rules read the clamped value: coins below zero count from zero, an
    // unlock count past the last level opens nothing more.
    MemoryPrefs prefs;
    prefs.setInt(keys::Cashscore, -500);
    EXPECT_EQ(progress::addCoins(prefs, 100), 100);
    prefs.setInt(keys::Unlocklevels, 40);
    EXPECT_FALSE(progress::raiseCareerUnlock(prefs, 15, 15));
    EXPECT_EQ(prefs.getInt(keys::Unlocklevels), 15);
    const progress::IndexedUnlock race{keys::UnlockRacelevels, 9, "", "", ""};
    prefs.setInt(keys::UnlockRacelevels, -2);
    EXPECT_TRUE(progress::raiseIndexedUnlock(prefs, race, 1));
    EXPECT_EQ(prefs.getInt(keys::UnlockRacelevels), 1);
}

}  // namespace
}  // namespace ih::test
