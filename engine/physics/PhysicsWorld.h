#pragma once
// The physics layer: keeps the Bullet world in step with the scene, runs one
// fixed step at a time for the World, and raises the notices of that step.
//
// Install it once per World:
//   auto physics = ih::PhysicsWorld::install(world);   // setPhysics + setService
//
// ONE STEP (PhysicsWorld::step, called by World after every onFixedUpdate)
//   1. Colliders and bodies are brought up to date with their components:
//      disabled or inactive ones leave, enabled ones join, static colliders and
//      kinematic bodies take their objects' transforms.
//   2. Rail-bound trains move along the track (RailCar.h), stopping at any
//      standing solid across it; their triggers follow them at once.
//   3. Bullet advances dynamic bodies by the step; they write their transforms,
//      velocities back; pending forces are cleared.
//   4. Contacts of the step are compared with those of the last step and the
//      notices are raised, in this order: every trigger and collision enter,
//      then every trigger stay (a contact that began this step stays too),
//      then every exit. Within each group pairs come in order of their
//      objects' ids (the lower first), then their colliders' order of joining.
//      Each pair notifies every live component of both colliders' objects and,
//      when a collider sits on a child, of its body's object too.
// What meets what. A trigger meets any collider when at least one of the two
// moves: a collider of a body (dynamic, kinematic or rail-bound) or one without
// a body whose object the game moved this step (through a parent, in a
// per-step call, a spline follower). Solids: a dynamic body touches anything;
// two bodies both moved by the game (kinematic or rail-bound) touch, so
// touching trains report a collision; a game-moved body touches standing
// solids (a gate, a marker) but not rail beds. Two colliders without a body
// that stand still never meet, nor do two solids without a body; a pair where
// nothing moved in a step keeps the contact it had. Notices of a pair are
// dropped for the rest of the step once either collider is no longer live.
// A contact whose collider is disabled or deactivated ends with an exit at the
// next step (a later re-activation raises enter again). So does one that, or
// whose object, waits for destruction at the end of the frame: it leaves the
// simulation at the next step. Once the collider is gone its remaining
// contacts end silently: nobody is handed a collider that no longer exists.
//
// Behind this class, in internal headers beside it: FixedStep.h runs the step
// in this order; Contacts.h keeps the touching pairs and raises the notices
// (step 4); BulletScene.h holds Bullet's copy of the colliders and bodies.

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"

namespace ih {

class Collider;
class Rigidbody;
class TrackPiece;
class RailCar;
class Joint;
namespace phys {
struct BulletScene;
class Contacts;
class FixedStep;
}  // namespace phys

class PhysicsWorld : public PhysicsStepper {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Makes a PhysicsWorld, installs it as `world`'s stepper and service, and
    /// picks up every physics component already in the world.
    static std::shared_ptr<PhysicsWorld> install(World& world);

    void step(World& world, float dt) override;
    void forget(const Trackable& thing) override;

    /// Nearest collider hit by the ray within `maxDistance` metres; triggers only
    /// when `hitTriggers`. `direction` need not be unit length. Colliders count as
    /// they were placed at the last step (or when they joined).
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out,
                 bool hitTriggers = false) const;

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);

    /// Steps run so far.
    long stepCount() const { return steps_; }

    // --- joining (called by the components; install() picks up the rest) ---------
    void add(Collider& c);
    void add(Rigidbody& b);
    void add(TrackPiece& t);
    void add(RailCar& r);
    void add(Joint& j);

private:
    World& world_;
    std::unique_ptr<phys::BulletScene> scene_;  // Bullet's copy of colliders and bodies
    std::unique_ptr<phys::Contacts> contacts_;  // touching pairs and their notices (step 4)
    std::unique_ptr<phys::FixedStep> stepper_;  // the order of one step, track and trains
    Vec3 gravity_{0.f, -9.81f, 0.f};
    long steps_ = 0;
};

/// Registers the physics components with the reflection registry.
void registerPhysicsTypes();

}  // namespace ih
