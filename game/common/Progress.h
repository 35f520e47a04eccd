#pragma once
// The rules by which a finished level changes the player's progress: coins,
// the completion count behind the rate prompt, and the two unlock rules (the
// career's shared count and the traffic-manager and race scenes' index). Every
// step is a read of the store followed by a write, at the moment it happens.

#include <span>
#include <string_view>
#include <vector>

namespace ih {
class Label;
class Prefs;
}  // namespace ih

namespace game::progress {

/// A count the game keeps in the store and the range it can hold. A stored
/// value outside it (an edited or damaged file) is read as the nearest end of
/// the range, with a warning; adding to a count saturates at its ends.
struct StoredCount {
    std::string_view key;
    int min = 0;
    int max = 0;
};

/// Every count of the game's progress: coins, completions, the three unlock
/// counters, the level index and the pause count.
std::span<const StoredCount> storedCounts();

/// The range of `key`'s count, or nullptr when the key is not a count.
const StoredCount* storedCount(std::string_view key);

/// `key` as read from the store, clamped to its range (with a warning and the
/// clamped value written back when it was outside). Keys that are not counts
/// read as stored.
int readCount(ih::Prefs& prefs, std::string_view key);

/// Clamps every stored count into its range, with a warning for each one that
/// was outside. Returns how many were changed. Run once before the first scene.
int clampStoredCounts(ih::Prefs& prefs);

/// `key` := its value + `amount`, saturating at its range (or at the 32-bit
/// limits for a key that is not a count). Returns the new value.
int addToCount(ih::Prefs& prefs, std::string_view key, int amount);

/// Coins: "Cashscore" read, `amount` added (negative to spend), written, and
/// the new balance shown in `balance` when one is given. The balance saturates
/// at 0 and at the 32-bit limit. Returns the balance.
int addCoins(ih::Prefs& prefs, int amount, ih::Label* balance = nullptr);

/// One more completed level, counted over all modes in "Rateus" (saturating).
/// Returns the new count.
int countCompletion(ih::Prefs& prefs);

/// When a completion shows the rate prompt. The career scenes count completions
/// ("Rateus" after this one): passenger at 2, 6, 9, 12, 15, cargo also at 18
/// and 20. The traffic-manager and race scenes look at the level index
/// ("currentlevel"): station 4, 9, 11, race 2, 6, 9 — every time, replays included.
struct RatePromptRule {
    enum class Counting { Completions, LevelIndex };
    Counting counting = Counting::Completions;
    std::vector<int> at;

    bool due(int completions, int levelIndex) const;
};

/// At a career scene's start: "Unlocklevels" := 1 when the key is absent.
void openFirstCareerLevel(ih::Prefs& prefs);

/// The career rule: "Unlocklevels" (a count) grows by one when the completed
/// level's shown number equals it — the highest open level — and it is below
/// `limit`. The passenger scene passes its level table's entries − 1, the cargo
/// scene 15. Replays and older levels open nothing. Returns whether it grew.
bool raiseCareerUnlock(ih::Prefs& prefs, int shownNumber, int limit);

/// The traffic-manager and race rule on an index key. The station scene uses
/// {"UnlockTrafficlevels", 12, "Levelno =", "LEVELUNLOCKcompleteBefore =",
/// "LEVELUNLOCKcompleteAfter ="}, the race scene {"UnlockRacelevels", 9,
/// "LEVELUNLOCKno =", "LEVELUNLOCKcompleteBefore =", "LEVELUNLOCKcompleteafter ="}.
struct IndexedUnlock {
    std::string_view key;
    /// The highest value that is still raised: the key never passes lastRaisable + 1.
    int lastRaisable = 0;
    /// Debug log labels, each followed by a number: the completed level's
    /// number when the key is below it, the key before and after raising.
    std::string_view logBelow, logBefore, logAfter;
};

/// Raises `rule.key` by one when it is below `completedNumber` (the one-based
/// number of the level just completed) and at most `rule.lastRaisable`. So only
/// the level right after the highest recorded one opens another. Returns whether it grew.
bool raiseIndexedUnlock(ih::Prefs& prefs, const IndexedUnlock& rule, int completedNumber);

}  // namespace game::progress
