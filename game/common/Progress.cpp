#include "game/common/Progress.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Label.h"
#include "game/common/ProgressKeys.h"

namespace game::progress {

int addCoins(ih::Prefs& prefs, int amount, ih::Label* balance) {
    const int coins = prefs.getInt(keys::Cashscore) + amount;
    prefs.setInt(keys::Cashscore, coins);
    if (balance) balance->setText(std::to_string(coins));
    return coins;
}

int countCompletion(ih::Prefs& prefs) {
    const int completions = prefs.getInt(keys::Rateus) + 1;
    prefs.setInt(keys::Rateus, completions);
    return completions;
}

bool RatePromptRule::due(int completions, int levelIndex) const {
    const int value = counting == Counting::Completions ? completions : levelIndex;
    return std::find(at.begin(), at.end(), value) != at.end();
}

void openFirstCareerLevel(ih::Prefs& prefs) {
    if (!prefs.hasKey(keys::Unlocklevels)) prefs.setInt(keys::Unlocklevels, 1);
}

bool raiseCareerUnlock(ih::Prefs& prefs, int shownNumber, int limit) {
    const int open = prefs.getInt(keys::Unlocklevels);
    if (shownNumber != open || open >= limit) return false;
    prefs.setInt(keys::Unlocklevels, open + 1);
    return true;
}

bool raiseIndexedUnlock(ih::Prefs& prefs, const IndexedUnlock& rule, int completedNumber) {
    const int value = prefs.getInt(rule.key);
    if (value >= completedNumber) return false;
    ih::logDebug("{}{}", rule.logBelow, completedNumber);
    if (value > rule.lastRaisable) return false;
    ih::logDebug("{}{}", rule.logBefore, value);
    prefs.setInt(rule.key, value + 1);
    ih::logDebug("{}{}", rule.logAfter, value + 1);
    return true;
}

}  // namespace game::progress
