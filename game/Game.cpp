#include "game/Game.h"

#include "engine/core/World.h"

#if HAS_IH_GAME_ADS
#include "game/ads/AdsCallerManager.h"
#endif

namespace game {

void registerGameTypes() {
#if HAS_IH_GAME_ADS
    registerAdsTypes();
#endif
}

void installGame(ih::World& world) {
    (void)world;
    registerGameTypes();
}

}  // namespace game
