#pragma once
// A chase camera: it stays `distance` behind its target (horizontally, in the
// target's heading) and `height` above it, easing its heading and its height
// towards the wanted ones, and looks at the target.
//
// It runs in onLateUpdate, after everything has moved in the frame, with the
// frame's scaled deltaTime: a pause holds it where it is. The game may change
// `distance`, `height` and the enabled flag at any time; the camera glides to
// the new place rather than jumping (snap() jumps).

#include "engine/core/World.h"

namespace ih {

class SmoothFollowCamera : public Component {
public:
    Ref<SceneObject> target;
    /// When set: while the target is empty or inactive, the first active object
    /// with this tag is followed instead (a scene whose trains take turns).
    std::string targetTag;
    /// Metres behind the target.
    float distance = 10.f;
    /// Metres above the target.
    float height = 5.f;
    /// Rates per second: 0 never eases, larger values follow more tightly.
    float heightDamping = 2.f;
    float rotationDamping = 3.f;

    void setDistance(float d) { distance = d; }
    void setHeight(float h) { height = h; }
    void setTarget(SceneObject* t) { target = t; }
    /// Jumps to the wanted place now.
    void snap();

    static void reflect(TypeBuilder<SmoothFollowCamera>& t);

protected:
    void onLateUpdate() override;

private:
    void follow(float heightT, float rotationT);
};

}  // namespace ih
