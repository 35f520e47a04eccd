#include "game/train/RailSensor.h"

#include "engine/physics/PhysicsWorld.h"

namespace game {

void RailSensor::onUpdate() {
    const ih::PhysicsWorld* physics = world().findService<ih::PhysicsWorld>();
    ih::RaycastHit hit;
    if (physics && physics->raycast(object().position(), -object().up(), kRayLength, hit)) {
        grounded = true;
        onRails = hit.compareTag("Rails");
    } else {
        grounded = false;
        onRails = false;
    }
}

}  // namespace game
