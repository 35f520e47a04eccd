/*
 * Exposes the stop flag and its toggle to the engine by name.
 */
#include "game/station/TrackController.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void TrackController::reflect(ih::TypeBuilder<TrackController>& t) {
    t.field("Stop", &TrackController::Stop);
    t.method("StopTrain", &TrackController::StopTrain);
}

}  // namespace game
