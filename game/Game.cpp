#include "game/Game.h"

#include "engine/core/World.h"

#if HAS_IH_GAME_ADS
#include "game/ads/AdsCallerManager.h"
#endif
#if HAS_IH_GAME_FRONT
#include "game/front/Front.h"
#endif
#if HAS_IH_GAME_PASSENGER
#include "game/passenger/Passenger.h"
#endif
#if HAS_IH_GAME_TRAIN
#include "game/train/Train.h"
#endif
#if HAS_IH_GAME_PROPS
#include "game/props/Props.h"
#endif
#if HAS_IH_GAME_CARGO
#include "game/cargo/junction/Junction.h"
#endif
#if HAS_IH_GAME_STATION
#include "game/station/Station.h"
#endif

namespace game {

void registerGameTypes() {
#if HAS_IH_GAME_FRONT
    registerFrontTypes();
#endif
#if HAS_IH_GAME_ADS
    registerAdsTypes();
#endif
#if HAS_IH_GAME_PASSENGER
    registerPassengerTypes();
#endif
#if HAS_IH_GAME_TRAIN
    registerTrainTypes();
#endif
#if HAS_IH_GAME_CARGO
    registerCargoJunctionTypes();
#endif
#if HAS_IH_GAME_PROPS
    registerPropsTypes();
#endif
#if HAS_IH_GAME_STATION
    registerStationTypes();
#endif
}

void installGame(ih::World& world) {
    (void)world;
    registerGameTypes();
}

}  // namespace game
