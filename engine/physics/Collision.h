#pragma once
// What a physics notice or a ray cast reports. The pointers are valid for the
// duration of the call that receives them; keep a Ref<> to hold on to anything.

#include <array>
#include <string>

#include "engine/core/Math.h"

namespace ih {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0.f};
    /// Points from the other collider towards the receiver's collider.
    Vec3 normal{0.f};
    /// Negative while the shapes overlap, in metres.
    float separation = 0.f;
};

/// Handed to onCollisionEnter / onCollisionExit. "Other" is always the far side
/// of the contact as seen from the component receiving it.
struct Collision {
    Collider* collider = nullptr;    ///< the other collider
    Rigidbody* rigidbody = nullptr;  ///< the body the other collider belongs to, or nullptr
    SceneObject* object = nullptr;   ///< the other collider's object
    /// Velocity of the other side relative to the receiver's side, m/s.
    Vec3 relativeVelocity{0.f};
    /// Up to four points of the last step the contact was seen; none on exit
    /// after the contact ended by a disable or deactivation.
    std::array<ContactPoint, 4> contacts{};
    int contactCount = 0;

    /// The other collider's object tag ("" when unknown).
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const { return this->tag() == tag; }
};

struct RaycastHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< nullptr for static colliders
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;

    /// The hit object's tag ("" when nothing was hit).
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const { return this->tag() == tag; }
};

}  // namespace ih
