/*
 * Gathers the pushes on a body between physics steps. Force and Acceleration add up in force_ and
 * torque_ until clearForces, while Impulse and VelocityChange alter the velocities at once and so
 * show in speed() right away. Position, rotation and axes are read from the scene object, not
 * stored here.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RailCar.h"

namespace ih {

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("constraints", &Rigidbody::constraints);
    t.state("velocity", &Rigidbody::velocity);
    t.state("angularVelocity", &Rigidbody::angularVelocity);
    t.method("freezeAll", &Rigidbody::freezeAll);
    t.method("freeNone", &Rigidbody::freeNone);
    t.method("freezeRotation", &Rigidbody::freezeRotation);
}

// Shares the 0.001 floor of the Acceleration modes, so a zero or negative mass gives 1000 instead
// of infinity or a reversed push.
float Rigidbody::invMass() const { return 1.f / std::max(mass, 0.001f); }

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += force; break;
        // Stored as a force, so the mass is multiplied in: 3 m/s² on 2 kg adds 6 N.
        case ForceMode::Acceleration: force_ += force * std::max(mass, 0.001f); break;
        case ForceMode::Impulse: velocity += force * invMass(); break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
    addForce(force, mode);
    // The lever arm runs from the object's origin: a force (0, 0, 10) applied 1 m along +x adds
    // the torque (0, -10, 0).
    addTorque(glm::cross(worldPosition - position(), force), mode);
}

void Rigidbody::addRelativeForce(Vec3 localForce, ForceMode mode) {
    // Turned to world axes first, because force_ and velocity are kept in them.
    addForce(object().transformDirection(localForce), mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    // Inertia is taken as that of a unit sphere of the body's mass for the
    // at-once modes; the simulation uses the real shape for Force.
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        case ForceMode::Acceleration: torque_ += torque * std::max(mass, 0.001f); break;
        case ForceMode::Impulse: angularVelocity += torque * invMass(); break;
        case ForceMode::VelocityChange: angularVelocity += torque; break;
    }
}

void Rigidbody::clearForces() {
    force_ = Vec3(0.f);
    torque_ = Vec3(0.f);
}

float Rigidbody::speed() const { return glm::length(velocity); }
Vec3 Rigidbody::position() const { return object().position(); }
Quat Rigidbody::rotation() const { return object().rotation(); }
Vec3 Rigidbody::forward() const { return object().forward(); }
Vec3 Rigidbody::up() const { return object().up(); }
Vec3 Rigidbody::right() const { return object().right(); }

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
    // The spin adds its cross product with the arm: turning at (0, 2, 0) rad/s, a point 1 m along
    // +x gains (0, 0, -2) m/s.
    return velocity + glm::cross(angularVelocity, worldPoint - position());
}

RailCar* Rigidbody::railCar() const { return object().getComponent<RailCar>(); }

void Rigidbody::onEnable() {
    if (auto* p = world().findService<PhysicsWorld>()) p->add(*this);
}

}  // namespace ih
