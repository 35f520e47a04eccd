/*
 * Watches the stop zone this object stands in and, on the first step after its Stop flag clears,
 * calls StartTrain on the nearest TrainData at or above the object.
 */
#include "game/race/RivalBrake.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/physics/Collider.h"
#include "game/race/TrainData.h"
#include "game/station/TrackController.h"

namespace game {

void RivalBrake::reflect(ih::TypeBuilder<RivalBrake>& t) { t.state("held", &RivalBrake::held_); }

void RivalBrake::onTriggerStay(ih::Collider& other) {
    ih::SceneObject& zone = other.object();
    if (!zone.compareTag("detect")) return;
    const TrackController* track = zone.getComponent<TrackController>();
    if (!track) return;
    if (track->Stop) {
        held_ = true;
    } else if (held_) {
        // Cleared at the release, so it gives one StartTrain call instead of one per physics step.
        held_ = false;
        // Beside the train's TrainData, or on a car below it.
        for (ih::SceneObject* o = &object(); o; o = o->parent()) {
            if (TrainData* data = o->getComponent<TrainData>()) {
                data->StartTrain();
                break;
            }
        }
    }
}

}  // namespace game
