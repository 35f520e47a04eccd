/*
 * Reflects a rail car's two settings as fields and its place and speed on the track as state, and
 * joins the physics service when enabled.
 */
#include "engine/physics/RailCar.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace ih {

void RailCar::reflect(TypeBuilder<RailCar>& t) {
    t.field("searchRadius", &RailCar::searchRadius);
    t.field("rollingResistance", &RailCar::rollingResistance);
    t.state("distanceOnTrack", &RailCar::distance_);
    t.state("forwardSpeed", &RailCar::forwardSpeed_);
}

void RailCar::onEnable() {
    if (auto* p = world().findService<PhysicsWorld>()) p->add(*this);
}

}  // namespace ih
