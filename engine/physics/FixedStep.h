#pragma once
// Internal to the physics layer: runs one fixed step, in the order written at
// the top of PhysicsWorld.h, and keeps what moves in a step besides Bullet's
// bodies: the track pieces and the rail-bound trains on them.

#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/Trains.h"

namespace ih {

class RailCar;
class Rigidbody;
class TrackPiece;

namespace phys {

struct BulletScene;
struct BodySlot;
class Contacts;
enum class Mode;

class FixedStep : private Trains::Obstacles {
public:
    FixedStep(BulletScene& scene, Contacts& contacts);
    FixedStep(const FixedStep&) = delete;
    FixedStep& operator=(const FixedStep&) = delete;

    /// One step of `dt` seconds (> 0) under `gravity` (m/s²), notices included.
    void run(float dt, Vec3 gravity);

    void addTrack(TrackPiece& t);
    void addCar(RailCar& r);
    /// A joint came to life: cars look up their couplings again.
    void jointsChanged();
    /// A car, joint, body or track piece is going away.
    void forget(const Trackable& thing);

private:
    // The parts of run(), in their order.
    /// Track pieces rebuilt, bodies' live state and mode, every collider placed.
    void syncComponents();
    /// Colliders of rail cars that are Bullet objects of their own follow the cars.
    void followTrains();
    /// Bodies join or leave Bullet and hand it their poses, velocities and forces.
    void placeBodies(float dt, Vec3 gravity);
    /// Dynamic bodies' poses and velocities to their components; forces cleared.
    void writeBack();
    /// Touching cars of two trains become a bump for the next step (Trains::bump).
    void bumpTrains();

    Mode modeOf(BodySlot& b);
    /// The car that carries the body (itself for a car's own body), kept per
    /// body and searched again only when something it depends on changed.
    RailCar* carrierOf(BodySlot& b);
    /// Trains::Obstacles: a sweep of the car's leading face through Bullet.
    float clearance(const Rigidbody& body, Vec3 direction, float distance) override;
    bool sweepBounds(const Rigidbody& body, Vec3 direction, float distance, Vec3& lo,
                     Vec3& hi) override;
    bool anyIn(Vec3 lo, Vec3 hi) override;
    /// The leading face clearance() sweeps: where it starts and ends, its half size, and
    /// the box the sweep stays in. False when there is nothing to sweep.
    struct FaceSweepPath {
        Vec3 from, to, half;
        Quat rotation;
        float reach = 0.f;
        Vec3 lo, hi;
    };
    bool facePath(const Rigidbody& body, Vec3 direction, float distance, FaceSweepPath& out);

    BulletScene& scene_;
    Contacts& contacts_;
    std::vector<Ref<TrackPiece>> tracks_;
    Trains trains_;
    long componentsGeneration_ = 0;  // bodies or joints joined, left or came to life
    uint64_t bodiesStructure_ = 0;   // the world's structure when bodies' play was read
};

}  // namespace phys
}  // namespace ih
