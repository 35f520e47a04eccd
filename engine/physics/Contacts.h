#pragma once
// Internal to the physics layer: the touching pairs of a step and the notices
// they raise (the rules are those of step 4 at the top of PhysicsWorld.h).
//
// Bullet's callbacks are never used for notices: after Bullet has advanced,
// collect() reads its contact manifolds into a list sorted by pair, and
// notify() compares that list with the last step's and calls the components.
// So handlers run after Bullet has finished its step, never inside it.

#include <cstdint>
#include <vector>

#include "engine/physics/Collision.h"

namespace ih {

class World;

namespace phys {

struct BulletScene;

/// One touching pair of colliders: A is the one on the object with the lower
/// id (then the one that joined first). Slots are checked against the serials
/// before use: a slot may have been freed and reused since.
struct Contact {
    uint64_t idA = 0, idB = 0;
    uint32_t serA = 0, serB = 0;
    int slotA = -1, slotB = -1;
    bool trigger = false;
    bool dropped = false;
    ContactPoint points[4];
    int count = 0;

    bool sameKey(const Contact& o) const {
        return idA == o.idA && serA == o.serA && idB == o.idB && serB == o.serB;
    }
    bool operator<(const Contact& o) const {
        if (idA != o.idA) return idA < o.idA;
        if (serA != o.serA) return serA < o.serA;
        if (idB != o.idB) return idB < o.idB;
        return serB < o.serB;
    }
};

class Contacts {
public:
    Contacts(World& world, const BulletScene& scene);
    Contacts(const Contacts&) = delete;
    Contacts& operator=(const Contacts&) = delete;

    /// Reads the pairs touching after the step Bullet just took, one entry per
    /// pair with up to four points. Calls no component.
    void collect();
    /// Raises the enter, stay and exit notices of the pairs collect() found
    /// against those of the last step, and remembers them for the next.
    void notify();

    /// The pairs the last collect() found, sorted by pair.
    const std::vector<Contact>& current() const { return current_; }

    /// The collider in `slot` is gone for good: its contacts end without an exit.
    void forgetCollider(int slot);

private:
    World& world_;
    const BulletScene& scene_;
    // Kept between steps so that a busy step allocates nothing once they have grown.
    std::vector<Contact> current_, previous_, enters_, stays_, exits_;
};

}  // namespace phys
}  // namespace ih
