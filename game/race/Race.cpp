/*
 * Enters the race scene's component types in the engine's registry, each under a string equal to
 * its class name. The spline types go in first, then the stage and train records, then the manager
 * and the components that point at them. The order of the calls therefore matters, and a new type
 * has to be placed after those its reference fields name.
 */
#include "game/race/Race.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Reflection.h"
#include "engine/spline/SplineTypes.h"
#include "game/race/AiSpeedControlRace.h"
#include "game/race/BridgelevelData.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/LevelRace.h"
#include "game/race/RaceMarkers.h"
#include "game/race/RaceReadout.h"
#include "game/race/RaceTrainControls.h"
#include "game/race/RaceZones.h"
#include "game/race/RivalBrake.h"
#include "game/race/RivalTrainController.h"
#include "game/race/TankertrainmanRace.h"
#include "game/race/TrainData.h"
#include "game/race/TrainManagerRace.h"
#include "game/race/TrainSignalRace.h"
#include "game/race/levelData.h"

namespace game {

void registerRaceTypes() {
    // Reference fields name the types they point to: each type after the ones
    // it refers to. TrainData's `RTC` and RivalTrainController's `train` point
    // at each other; RTC is the one that names a plain component.
    ih::registerSplineTypes();
    ih::Registry::add<BridgeRace>("BridgeRace");
    ih::Registry::add<levelData>("levelData");
    ih::Registry::add<BridgelevelData>("BridgelevelData");
    // Has to precede GamemanagerRace and RaceReadout, which both hold references to a TrainData.
    ih::Registry::add<TrainData>("TrainData");
    ih::Registry::add<GamemanagerRace>("GamemanagerRace");
    // Its reflected fields `train` and `gmr` point at TrainData and GamemanagerRace, so moving
    // this line above either would break the order.
    ih::Registry::add<RaceReadout>("RaceReadout");
    ih::Registry::add<RivalTrainController>("RivalTrainController");
    ih::Registry::add<RivalBrake>("RivalBrake");
    ih::Registry::add<AiSpeedControlRace>("AiSpeedControlRace");
    ih::Registry::add<RaceTrainControls>("RaceTrainControls");
    ih::Registry::add<LevelRace>("LevelRace");
    // Its `level` field refers to levelData, which is already registered above.
    ih::Registry::add<AiTrainRace>("AiTrainRace");
    ih::Registry::add<TrainSignalRace>("TrainSignalRace");
    ih::Registry::add<SignalController>("SignalController");
    ih::Registry::add<SignalLight>("SignalLight");
    ih::Registry::add<TrainManagerRace>("TrainManagerRace");
    ih::Registry::add<TankertrainmanRace>("TankertrainmanRace");
    ih::Registry::add<ScebrakeRace>("ScebrakeRace");
    ih::Registry::add<AiconRace>("AiconRace");
    ih::Registry::add<SencondfailRace>("SencondfailRace");
    ih::Registry::add<LevelcombarrierRace>("LevelcombarrierRace");
    ih::Registry::add<LevelupRace>("LevelupRace");
    ih::Registry::add<SecameraRace>("SecameraRace");
}

}  // namespace game
