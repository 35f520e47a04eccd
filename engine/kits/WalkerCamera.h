#pragma once
// The camera of the third-person character: it hangs behind and above the
// character, eases back behind it as it turns, can be swung round with a drag
// axis, and looks at the character's head.
//
// reinit() puts it straight behind the character at once; the game calls it
// after moving the character elsewhere (a cut to another place), so the camera
// does not fly across the level. It runs in onLateUpdate in scaled time.

#include <string>

#include "engine/core/World.h"

namespace ih {

class WalkerCamera : public Component {
public:
    Ref<SceneObject> target;
    float distance = 3.5f;
    float height = 1.8f;
    /// Height on the character that the camera looks at, metres.
    float lookHeight = 1.2f;
    /// Rates per second.
    float positionDamping = 8.f;
    float rotationDamping = 2.f;
    /// The drag axis that swings the camera round, degrees per unit.
    std::string orbitAxis = "Mouse X";
    float orbitSpeed = 3.f;

    void reinit();
    float yaw() const { return yaw_; }

    static void reflect(TypeBuilder<WalkerCamera>& t);

protected:
    void onLateUpdate() override;

private:
    Vec3 wanted(const SceneObject& t) const;
    float yaw_ = 0.f;
    bool initialised_ = false;
};

}  // namespace ih
