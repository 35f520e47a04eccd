#pragma once
// A rigid body on its scene object. Colliders on the object and on children
// (down to the next Rigidbody) are its shape.
//
// Who moves it, decided at every physics step:
//  - dynamic (not kinematic): the simulation integrates velocity, gravity and
//    forces and writes the object's transform back after the step;
//  - kinematic: the object's transform is read each step and nothing else moves it;
//  - bound to the track by a RailCar on the same object: moved along the rails
//    (RailCar.h), also when `isKinematic` is false;
//  - carried: a body below a RailCar's object (a wheel, a coupling) follows
//    its object and reports the car's velocity.
// Forces added between steps act during the next step and are then cleared.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace ih {

class RailCar;
namespace phys {
struct BulletScene;
}  // namespace phys

/// Per-axis freezes, world axes, as a bit mask.
namespace Freeze {
inline constexpr int None = 0;
inline constexpr int PositionX = 1 << 0;
inline constexpr int PositionY = 1 << 1;
inline constexpr int PositionZ = 1 << 2;
inline constexpr int RotationX = 1 << 3;
inline constexpr int RotationY = 1 << 4;
inline constexpr int RotationZ = 1 << 5;
inline constexpr int Position = PositionX | PositionY | PositionZ;
inline constexpr int Rotation = RotationX | RotationY | RotationZ;
inline constexpr int All = Position | Rotation;
}  // namespace Freeze

enum class ForceMode {
    Force,           ///< newtons, over the step
    Acceleration,    ///< m/s², over the step, mass ignored
    Impulse,         ///< N·s, at once
    VelocityChange,  ///< m/s, at once, mass ignored
};

class Rigidbody : public Component {
public:
    // --- designer values ----------------------------------------------------------
    /// Kilograms; values below 0.001 count as 0.001.
    float mass = 1.f;
    /// Linear damping per second (0: none).
    float drag = 0.f;
    /// Angular damping per second; on a rail car also its rolling resistance
    /// (0.1 rolling freely, 5 braking: RailCar.h).
    float angularDrag = 0.05f;
    /// rad/s; angular velocity is clamped to it after each step.
    float maxAngularVelocity = 7.f;
    bool useGravity = true;
    bool isKinematic = false;
    /// Freeze bits (Freeze::PositionX ... Freeze::All).
    int constraints = Freeze::None;

    // --- state, m/s and rad/s in world axes ------------------------------------------
    Vec3 velocity{0.f};
    Vec3 angularVelocity{0.f};

    void freezeAll() { constraints = Freeze::All; }
    void freeNone() { constraints = Freeze::None; }
    /// Rotation frozen on every axis, position free.
    void freezeRotation() { constraints = Freeze::Rotation; }
    bool frozen(int bits) const { return (constraints & bits) == bits; }

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force at a world position: also a torque about the body's origin.
    void addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// Length of the velocity, m/s.
    float speed() const;
    Vec3 position() const;
    Quat rotation() const;
    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;
    /// World velocity of a point rigidly attached to the body.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    /// Forces and torques gathered since the last step (world axes).
    Vec3 pendingForce() const { return force_; }
    Vec3 pendingTorque() const { return torque_; }
    void clearForces();

    /// The RailCar binding this body to the track, or nullptr.
    RailCar* railCar() const;

    static void reflect(TypeBuilder<Rigidbody>& t);

protected:
    void onEnable() override;

private:
    friend struct phys::BulletScene;
    float invMass() const;
    Vec3 force_{0.f};
    Vec3 torque_{0.f};
    int slot_ = -1;  // index in the physics world's body table
};

}  // namespace ih
