/*
 * Passes each collision its own car receives on to the referenced train; with no train set, it
 * drops the collision.
 */
#include "game/station/TrainCarContact.h"

#include "engine/core/ReflectionCodec.h"

#include "game/station/trainController.h"

namespace game {

void TrainCarContact::reflect(ih::TypeBuilder<TrainCarContact>& t) {
    t.field("train", &TrainCarContact::train);
}

void TrainCarContact::onCollisionEnter(const ih::Collision& collision) {
    if (trainController* t = train.get()) t->carCollided(collision);
}

}  // namespace game
