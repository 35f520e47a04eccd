/*
 * Registers the station components by name in one call, with the spline types first because
 * station fields refer to them. The order of the calls is part of the contract.
 */
#include "game/station/Station.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Reflection.h"
#include "engine/spline/SplineTypes.h"
#include "game/station/GamemanagerStation.h"
#include "game/station/JunctionController.h"
#include "game/station/RouteIndicator.h"
#include "game/station/StationCamera.h"
#include "game/station/StationManagerLevelup.h"
#include "game/station/TrackController.h"
#include "game/station/TrafficLightData.h"
#include "game/station/TrainCarContact.h"
#include "game/station/TrainCounter.h"
#include "game/station/TutGobtn.h"
#include "game/station/TutorialTrafficManager.h"
#include "game/station/levelscript.h"
#include "game/station/trainController.h"

namespace game {

void registerStationTypes() {
    // Reference fields name the types they point to: each type after the ones it
    // refers to (followers and junctions come from the spline layer).
    ih::registerSplineTypes();
    // Comes before the types whose fields point to it, such as the `train` of TrainCarContact and
    // the `TrainEngines` of levelscript.
    ih::Registry::add<trainController>("trainController");
    ih::Registry::add<TrainCarContact>("TrainCarContact");
    ih::Registry::add<levelscript>("levelscript");
    ih::Registry::add<TrackController>("TrackController");
    ih::Registry::add<TrafficLightData>("TrafficLightData");
    ih::Registry::add<JunctionController>("JunctionController");
    // Its `signal` and `junction` fields name TrackController and JunctionController, so this line
    // has to stay below both of theirs; TrafficLightData needs TrackController in the same way
    // through `zone`.
    ih::Registry::add<RouteIndicator>("RouteIndicator");
    ih::Registry::add<GamemanagerStation>("GamemanagerStation");
    ih::Registry::add<TutorialTrafficManager>("TutorialTrafficManager");
    ih::Registry::add<TutGobtn>("TutGobtn");
    ih::Registry::add<TrainCounter>("TrainCounter");
    ih::Registry::add<StationManagerLevelup>("StationManagerLevelup");
    ih::Registry::add<StationCamera>("StationCamera");
}

}  // namespace game
