#include "game/train/RailSensor.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

void RailSensor::reflect(ih::TypeBuilder<RailSensor>& t) {
    t.state("onRails", &RailSensor::onRails);
    t.state("grounded", &RailSensor::grounded);
}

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
