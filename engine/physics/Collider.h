#pragma once
// The common base of box, sphere, capsule and rail colliders.
//
// A collider belongs to the nearest live Rigidbody on its own object or an
// ancestor; without one it is static and follows its object's transform each
// step. Solid colliders of a body move with it; triggers report enter, stay and
// exit instead of pushing. A disabled collider, or one on an inactive object,
// leaves the simulation at the next step and its contacts end with an exit.
// Which body a collider belongs to is looked up again when a body joins, leaves
// or changes its live state, when any object from the collider's own up to the
// root changes parent (a load picked up by a hook, then set on a wagon), or
// when its own object changes scale.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace ih {

class Rigidbody;
namespace phys {
struct BulletScene;
}  // namespace phys

enum class ShapeKind { Box, Sphere, Capsule, Rail };

class Collider : public Component {
public:
    /// Offset of the shape from the object's origin, in the object's own axes.
    Vec3 center{0.f};
    bool isTrigger = false;

    virtual ShapeKind shapeKind() const = 0;

    /// The body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;

    template <class T>
    static void reflectCommon(TypeBuilder<T>& t) {
        t.field("center", static_cast<Vec3 T::*>(&Collider::center));
        t.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
    }

protected:
    void onEnable() override;

private:
    friend struct phys::BulletScene;
    int slot_ = -1;  // index in the physics world's collider table
};

}  // namespace ih
