#pragma once
// Internal to the physics layer: rail-bound cars grouped into trains that share
// one route along the track. See RailCar.h for the rules it keeps.

#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace ih {

class RailCar;
class Rigidbody;
class TrackPiece;
class World;

class Trains {
public:
    /// Standing solids across the track (a closed gate) as the step sees them.
    class Obstacles {
    public:
        /// How far, up to `distance` metres (> 0), the car of `body` may move along
        /// `direction` (unit, world axes) before its leading face presses on a
        /// standing solid.
        virtual float clearance(const Rigidbody& body, Vec3 direction, float distance) = 0;
        /// The box (world axes) clearance() would look in for the same question; false
        /// when it would not look at all (it answers `distance` then).
        virtual bool sweepBounds(const Rigidbody& body, Vec3 direction, float distance, Vec3& lo,
                                 Vec3& hi) = 0;
        /// True when something that may stop a car has its bounds in the box: false
        /// means no car whose sweepBounds lie inside can be stopped.
        virtual bool anyIn(Vec3 lo, Vec3 hi) = 0;

    protected:
        ~Obstacles() = default;
    };

    Trains();
    ~Trains();

    void addCar(RailCar& car);
    void addTrack(TrackPiece& track);
    void forget(const Trackable& thing);

    /// Moves every train by one step of `dt` seconds and writes the cars'
    /// transforms and body velocities. A train that would run into one of
    /// `obstacles` stops pressed against it.
    void step(float dt, Vec3 gravity, Obstacles* obstacles = nullptr);

    /// A piece's curve was rebuilt: routes are made again from the cars' places.
    void trackMoved();
    /// Two cars touched in the last step; `normal` points from b towards a. If
    /// they belong to different trains closing in on each other, at the next
    /// step they leave at one common speed along the contact (a standing train
    /// stops the other).
    void bump(RailCar& a, RailCar& b, Vec3 normal);

    /// Bodies or joints joined or left: each car looks its own up again.
    void componentsChanged();
    /// Counts cars joining and leaving, for callers that keep carriers.
    long generation() const;

    /// The car that carries `body` (itself for a car's own body), or nullptr:
    /// the nearest live RailCar on its object or above. A search up the chain;
    /// FixedStep keeps its answer per body.
    static RailCar* carrierOf(const Rigidbody& body);

    struct State;

private:
    std::unique_ptr<State> s_;
};

}  // namespace ih
