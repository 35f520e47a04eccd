/*
 * Puts the physics component types into the reflection registry, each under a string equal to its
 * class name.
 */
#include "engine/core/ReflectionCodec.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TrackPiece.h"

namespace ih {

// The names are plain strings, so renaming a class leaves its registered name as it was until the
// string is changed too.
void registerPhysicsTypes() {
    Registry::add<Rigidbody>("Rigidbody");
    Registry::add<BoxCollider>("BoxCollider");
    Registry::add<SphereCollider>("SphereCollider");
    Registry::add<CapsuleCollider>("CapsuleCollider");
    Registry::add<RailCollider>("RailCollider");
    Registry::add<Joint>("Joint");
    Registry::add<TrackPiece>("TrackPiece");
    Registry::add<RailCar>("RailCar");
}

}  // namespace ih
