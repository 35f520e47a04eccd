#pragma once
// A character walking on foot with the virtual axes, relative to its camera:
// "Vertical" walks away from the camera, "Horizontal" to the camera's right.
// It turns to face where it walks, and tells its Animator (if the object or a
// child has one) whether it walks through the boolean `walkParameter`.
//
// The axes come from the WalkerInput on the same object; without one, or with
// it disabled, the character stands still. With a non-kinematic Rigidbody on
// the object (and the physics layer built in) it walks by setting the body's
// horizontal velocity, so freezing the body stops it; otherwise it moves its
// transform. Both happen in onUpdate, in scaled time.

#include <string>

#include "engine/core/World.h"

namespace ih {

class ThirdPersonWalker : public Component {
public:
    /// The camera whose view "ahead" means; empty: the world's +z.
    Ref<SceneObject> camera;
    /// Metres per second at full deflection.
    float walkSpeed = 2.f;
    /// Degrees per second.
    float turnSpeed = 540.f;
    /// Upward speed of a jump, m/s (needs a Rigidbody).
    float jumpSpeed = 4.f;
    std::string walkParameter = "Walk";

    bool walking() const { return walking_; }
    /// A jump request (Rigidbody only; otherwise nothing happens).
    void jump();

    static void reflect(TypeBuilder<ThirdPersonWalker>& t);

protected:
    void onUpdate() override;
    void onDisable() override;

private:
    void setWalking(bool on);
    bool walking_ = false;
    Ref<Component> animator_;  // an ih::Animator when the render layer is built in
};

}  // namespace ih
