#pragma once
// What the crane hook and the wagon slot share: which of a container's four
// side markers (tags "Conffront", "Confback", "Confleft", "Confright") are
// inside the sensor's volume, and whether one container sits square on it.
//
// A side counts every marker inside, not one flag per side: a marker of a
// second container leaving must not clear the side a marker of the first still
// holds. "Square" asks more than four sides somewhere: every side needs a
// marker of the container whose main collider ("Maincoll") is inside, so two
// containers side by side never add up to one.

#include <array>
#include <vector>

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game::crane {

enum Side { Front = 0, Back = 1, Left = 2, Right = 3 };

class SideMarkers {
public:
    /// The side the object's tag names, or -1 for any other tag.
    static int sideOf(const ih::SceneObject& o);

    /// A marker entered (true) or left (false). False, and nothing kept, for
    /// an object that is no side marker.
    bool track(ih::SceneObject& marker, bool inside);
    /// A marker of that side is inside (destroyed markers do not count).
    bool has(int side) const;
    /// Every side has a marker inside that is `container` or lies below it.
    bool square(const ih::SceneObject& container) const;

private:
    std::array<std::vector<ih::Ref<ih::SceneObject>>, 4> inside_;
};

/// The container a "Maincoll" collider belongs to: the object of the body it
/// moves with, or, with no body, the collider's own object.
ih::SceneObject& containerOf(const ih::Collider& mainCollider);

/// Switches a crane button's highlight (its Animator's enabled flag). A button
/// that is unset or has no Animator has no highlight to switch.
void highlight(const ih::Ref<ih::SceneObject>& button, bool on);

}  // namespace game::crane
