#pragma once
// A character that walks a looped path of points under `PathGroup`. After the
// last point it goes on with the second, so the first point is visited only at
// the start: P0, P1, P2, P1, P2, ...

#include "engine/core/World.h"

namespace game {

class CharcterfollowScript : public ih::Component {
public:
    ih::Ref<ih::SceneObject> PathGroup;
    bool smooth = true;
    /// Turning rate: the share of the remaining turn per second.
    float damping = 6.f;
    /// A point counts as reached within this distance, scene units.
    float DstanceFromPoint = 1.f;
    int counter = 0;

    /// Every active object under `PathGroup` in hierarchy order, built at
    /// creation.
    ih::Array<ih::Ref<ih::SceneObject>> path;
    ih::Ref<ih::SceneObject> Target;

    static void reflect(ih::TypeBuilder<CharcterfollowScript>& t);

protected:
    void onCreate() override;
    void onUpdate() override;
    void onLateUpdate() override;
};

}  // namespace game
