/*
 * Keeps the progress counts inside fixed ranges and applies the coin, completion and unlock rules
 * on top. One table, kCounts, holds each key's range; readCount repairs a stored value against it,
 * and addToCount builds on that read, so coins and completions inherit both the repair and the
 * saturation. The unlock rules also read through readCount but write the raised value themselves,
 * which is why each checks its own upper limit first. No state is held here beyond the constant
 * table.
 */
#include "game/common/Progress.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Label.h"
#include "game/common/ProgressKeys.h"

namespace game::progress {

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// The unlock counters' ends are the modes' last levels: the career's 15 shown
// numbers, the traffic manager's indices 0..13 and the race's 0..10.
constexpr StoredCount kCounts[] = {
    {keys::Cashscore, 0, kIntMax},  // Only ever counted up; a low stored count just brings the rate
                                    // prompt later.
    {keys::Rateus, kIntMin, kIntMax},
    {keys::Unlocklevels, 0, 15},
    {keys::UnlockTrafficlevels, 0, 13},
    {keys::UnlockRacelevels, 0, 10},
    {keys::currentlevel, 0, 15},
    {keys::pausecounter, 0, kIntMax},
};

int clampTo(long long value, int min, int max) {
    return static_cast<int>(std::clamp<long long>(value, min, max));
}

}  // namespace

std::span<const StoredCount> storedCounts() { return kCounts; }

const StoredCount* storedCount(std::string_view key) {
    for (const StoredCount& c : kCounts)
        if (c.key == key) return &c;
    return nullptr;
}

int readCount(ih::Prefs& prefs, std::string_view key) {
    const int stored = prefs.getInt(key);
    const StoredCount* count = storedCount(key);
    if (!count || (stored >= count->min && stored <= count->max)) return stored;
    const int clamped = clampTo(stored, count->min, count->max);
    ih::logWarning("progress: stored \"{}\" {} is outside {}..{}; read as {}", key, stored,
                   count->min, count->max, clamped);
    // Writing the repaired value back means the warning appears once, not at every read.
    prefs.setInt(key, clamped);
    return clamped;
}

int clampStoredCounts(ih::Prefs& prefs) {
    int changed = 0;
    for (const StoredCount& c : kCounts) {
        if (!prefs.hasKey(c.key)) continue;
        const int stored = prefs.getInt(c.key);
        // readCount returns an in-range value unchanged, so a difference means it clamped and
        // rewrote the key.
        if (readCount(prefs, c.key) != stored) ++changed;
    }
    return changed;
}

int addToCount(ih::Prefs& prefs, std::string_view key, int amount) {
    const StoredCount* count = storedCount(key);
    const int min = count ? count->min : kIntMin, max = count ? count->max : kIntMax;
    // The sum is formed in 64 bits, so it cannot overflow before the clamp: 50 coins with -80
    // gives -30, stored as 0.
    const int value = clampTo(static_cast<long long>(readCount(prefs, key)) + amount, min, max);
    prefs.setInt(key, value);
    return value;
}

int addCoins(ih::Prefs& prefs, int amount, ih::Label* balance) {
    const int coins = addToCount(prefs, keys::Cashscore, amount);
    if (balance) balance->setText(std::to_string(coins));
    return coins;
}

int countCompletion(ih::Prefs& prefs) { return addToCount(prefs, keys::Rateus, 1); }

bool RatePromptRule::due(int completions, int levelIndex) const {
    const int value = counting == Counting::Completions ? completions : levelIndex;
    // An empty list is never due.
    return std::find(at.begin(), at.end(), value) != at.end();
}

void openFirstCareerLevel(ih::Prefs& prefs) {
    if (!prefs.hasKey(keys::Unlocklevels)) prefs.setInt(keys::Unlocklevels, 1);
}

bool raiseCareerUnlock(ih::Prefs& prefs, int shownNumber, int limit) {
    const int open = readCount(prefs, keys::Unlocklevels);
    // With limit 15, completing level 14 while 14 is open stores 15; completing 15 then changes
    // nothing.
    if (shownNumber != open || open >= limit) return false;
    prefs.setInt(keys::Unlocklevels, open + 1);
    return true;
}

bool raiseIndexedUnlock(ih::Prefs& prefs, const IndexedUnlock& rule, int completedNumber) {
    const int value = readCount(prefs, rule.key);
    // The key is an index and completedNumber is one-based: at key 3, completing number 4 raises
    // it to 4, and completing number 3 changes nothing.
    if (value >= completedNumber) return false;
    ih::logDebug("{}{}", rule.logBelow, completedNumber);
    // With lastRaisable 12, a key of 12 still becomes 13, while 13 stays.
    if (value > rule.lastRaisable) return false;
    ih::logDebug("{}{}", rule.logBefore, value);
    prefs.setInt(rule.key, value + 1);
    ih::logDebug("{}{}", rule.logAfter, value + 1);
    return true;
}

}  // namespace game::progress
