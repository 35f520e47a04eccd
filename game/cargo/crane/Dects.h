#pragma once
// The crane's guide: on the moving crane part (the hook) that passes the guide
// markers "Detection1" to "Detection4" in the yard. Each marker, once passed,
// switches the guide arrows, highlights the button to press next and is
// destroyed. The manager calls pickupbtn after a pick-up; the wagon slot locks
// and frees the lowering button while a container sits square on it.

#include "engine/core/World.h"

namespace game {

class Dects : public ih::Component {
public:
    // Guide arrows.
    ih::Ref<ih::SceneObject> left;
    ih::Ref<ih::SceneObject> up;
    ih::Ref<ih::SceneObject> down;
    ih::Ref<ih::SceneObject> forward;
    ih::Ref<ih::SceneObject> backward;
    // Crane buttons, each with an Animator that plays its highlight while
    // enabled; `downbtn` also carries the AxisButton that lowers the hook.
    ih::Ref<ih::SceneObject> leftbtn;
    ih::Ref<ih::SceneObject> upbtn;
    ih::Ref<ih::SceneObject> downbtn;
    ih::Ref<ih::SceneObject> backwardbtn;
    /// Shown once the container has been picked up.
    ih::Ref<ih::SceneObject> upcollideron;

    /// Guide step after the pick-up: lift it.
    void pickupbtn();
    /// Locks the lowering button (its AxisButton is disabled and lets go).
    void dropbutton();
    /// Frees the lowering button again.
    void dropbuttonfree();

    static void reflect(ih::TypeBuilder<Dects>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;

private:
    void lowering(bool on);
};

}  // namespace game
