#include "engine/physics/RailCar.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace ih {

void RailCar::onEnable() {
    if (auto* p = world().findService<PhysicsWorld>()) p->add(*this);
}

}  // namespace ih
