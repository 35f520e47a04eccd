// [SECTION] Collecting the touching pairs
// [SECTION] Notices

#include "engine/physics/Contacts.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Rigidbody.h"

namespace ih {

/// The one place the physics layer calls the protected notice hooks of components.
class Notices {
public:
    static void triggerEnter(Component& c, Collider& o) { c.onTriggerEnter(o); }
    static void triggerStay(Component& c, Collider& o) { c.onTriggerStay(o); }
    static void triggerExit(Component& c, Collider& o) { c.onTriggerExit(o); }
    static void collisionEnter(Component& c, const Collision& o) { c.onCollisionEnter(o); }
    static void collisionExit(Component& c, const Collision& o) { c.onCollisionExit(o); }
};

namespace phys {

namespace {

// Manifold points closer than this count as touching (metres).
constexpr float kTouchDistance = 0.01f;

}  // namespace

Contacts::Contacts(World& world, const BulletScene& scene) : world_(world), scene_(scene) {
    // These sizes are starting capacity, not limits: a busier step simply grows the vectors.
    // clear() keeps the storage, so it is reused from step to step.
    current_.reserve(512);
    previous_.reserve(512);
    enters_.reserve(256);
    stays_.reserve(512);
    exits_.reserve(256);
}

// Taking the pair out of previous_ means notify() finds nothing to compare it with and raises no
// exit. std::remove_if keeps the order of what remains, which the walk in notify() relies on.
void Contacts::forgetCollider(int slot) {
    auto gone = [&](const Contact& k) { return k.slotA == slot || k.slotB == slot; };
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), gone), previous_.end());
}

// =====================================================================================
// [SECTION] Collecting the touching pairs
// =====================================================================================

void Contacts::collect() {
    current_.clear();
    // Gives the collider slot behind one side of a manifold point. An object that is itself a
    // collider carries its slot directly; otherwise the user index names a body, and the child
    // index of the point picks the collider among its children. An index out of range gives -1.
    auto resolve = [&](const btCollisionObject* o, int childIndex) -> int {
        if (o->getUserIndex2() == static_cast<int>(Kind::Collider)) return o->getUserIndex();
        const BodySlot* b = scene_.bodyAt(o->getUserIndex());
        if (!b || childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) return -1;
        return b->children[static_cast<size_t>(childIndex)];
    };
    const int n = scene_.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = scene_.dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // The sides are resolved per point, not per manifold: bodies made of several colliders can
        // touch through different children, so one manifold may yield several pairs.
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet keeps points for shapes that are merely near each other. A distance of 0.005
            // counts as touching, 0.02 does not, and overlap is negative and so passes.
            if (pt.getDistance() > kTouchDistance) continue;
            int s0 = resolve(m->getBody0(), pt.m_index0);
            int s1 = resolve(m->getBody1(), pt.m_index1);
            ColliderSlot* c0 = scene_.colliderAt(s0);
            ColliderSlot* c1 = scene_.colliderAt(s1);
            if (!c0 || !c1 || c0 == c1) continue;
            Contact k0;
            const uint64_t id0 = c0->collider->object().id(), id1 = c1->collider->object().id();
            // Fixes which side is A whatever order Bullet reports, so the same pair has the same
            // key in each step. With ids 7 and 3 the sides swap and A is 3; two colliders on one
            // object share an id and fall back to the lower serial.
            const bool swap = id1 < id0 || (id1 == id0 && c1->serial < c0->serial);
            Vec3 normal = ih3(pt.m_normalWorldOnB);  // from body1 towards body0
            Vec3 point = ih3(pt.getPositionWorldOnB());
            if (swap) {
                std::swap(c0, c1);
                // The normal must run from B towards A, so it turns round along with the sides.
                normal = -normal;
            }
            k0.idA = c0->collider->object().id();
            k0.idB = c1->collider->object().id();
            k0.serA = c0->serial;
            k0.serB = c1->serial;
            k0.slotA = c0->index;
            k0.slotB = c1->index;
            // One trigger is enough to make the whole pair a trigger pair, which gets trigger
            // notices instead of collision notices.
            k0.trigger = c0->trigger || c1->trigger;
            k0.points[0] = {point, normal, pt.getDistance()};  // normal: from B towards A
            k0.count = 1;
            current_.push_back(k0);
        }
    }
    // Sorting brings entries of the same pair next to each other, so the merge need only look at
    // the last one kept. notify() needs this order too.
    std::sort(current_.begin(), current_.end());
    // Merge the points of one pair.
    size_t out = 0;
    // Merges in place: out never passes i, so no entry is overwritten before it is read. Keys P,
    // P, Q become P with two points, then Q.
    for (size_t i = 0; i < current_.size(); ++i) {
        if (out > 0 && current_[out - 1].sameKey(current_[i])) {
            Contact& d = current_[out - 1];
            // Points beyond the fourth are left out, as a Contact has room for four.
            if (d.count < 4) d.points[d.count++] = current_[i].points[0];
        } else {
            current_[out++] = current_[i];
        }
    }
    current_.resize(out);
}

// =====================================================================================
// [SECTION] Notices
// =====================================================================================

namespace {

template <class F>
void forEachReceiver(World& world, SceneObject& object, const char* call, F&& f) {
    // By index: a handler may add components to the object.
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        // A class without a notice handler of its own would hear it for nothing.
        if (!c->isLive() || !(c->type().hooks & kHookContacts)) continue;
        world.guard(*c, call, [&] { f(*c); });
    }
}

}  // namespace

void Contacts::notify() {
    enters_.clear();
    stays_.clear();
    exits_.clear();
    // Both lists are sorted by the same key: walk them together.
    size_t i = 0, j = 0;
    // A key only in current_ is an enter, one only in previous_ is an exit, and one in both goes
    // on. With current P, Q and previous Q, R: P enters, Q goes on, R exits.
    while (i < current_.size() || j < previous_.size()) {
        if (j >= previous_.size() || (i < current_.size() && current_[i] < previous_[j])) {
            enters_.push_back(current_[i]);
            // A trigger pair gets its first stay in the same step as its enter.
            if (current_[i].trigger) stays_.push_back(current_[i]);
            ++i;
        } else if (i >= current_.size() || previous_[j] < current_[i]) {
            exits_.push_back(previous_[j]);
            ++j;
        } else {
            // Only triggers have a stay notice; a solid pair that goes on touching raises nothing.
            if (current_[i].trigger) stays_.push_back(current_[i]);
            ++i;
            ++j;
        }
    }

    enum class Note { Enter, Stay, Exit };
    // Tells both sides of one pair. The result says whether the pair could still be announced, not
    // whether a component handled it.
    auto deliver = [&](Contact& k, Note note) {
        ColliderSlot* a = scene_.colliderAt(k.slotA);
        ColliderSlot* b = scene_.colliderAt(k.slotB);
        // Handlers that ran earlier in this pass may have removed a collider, so the slots are
        // looked up again and the serials compared for each notice.
        if (!a || !b || a->serial != k.serA || b->serial != k.serB) return false;
        // An exit still goes out when a side is no longer in play, since leaving play is one way
        // for a contact to end.
        if (note != Note::Exit && (!inPlay(*a->collider) || !inPlay(*b->collider))) return false;
        for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
            ColliderSlot& self = sideIndex == 0 ? *a : *b;
            ColliderSlot& other = sideIndex == 0 ? *b : *a;
            SceneObject& selfObject = self.collider->object();
            BodySlot* selfBody = scene_.bodyAt(self.owner);
            SceneObject* bodyObject = selfBody ? &selfBody->body->object() : nullptr;
            // When the collider sits on the body's own object, that object must hear the notice
            // once, not twice.
            if (bodyObject == &selfObject) bodyObject = nullptr;
            if (k.trigger) {
                Collider& o = *other.collider;
                const char* call = note == Note::Enter  ? "onTriggerEnter"
                                   : note == Note::Stay ? "onTriggerStay"
                                                        : "onTriggerExit";
                auto f = [&](Component& c) {
                    if (note == Note::Enter) Notices::triggerEnter(c, o);
                    else if (note == Note::Stay) Notices::triggerStay(c, o);
                    else Notices::triggerExit(c, o);
                };
                forEachReceiver(world_, selfObject, call, f);
                if (bodyObject) forEachReceiver(world_, *bodyObject, call, f);
            } else {
                Collision col;
                col.collider = other.collider;
                BodySlot* otherBody = scene_.bodyAt(other.owner);
                col.rigidbody = otherBody ? otherBody->body : nullptr;
                col.object = &other.collider->object();
                const Vec3 vo = otherBody ? otherBody->moveVelocity : Vec3(0.f);
                const Vec3 vs = selfBody ? selfBody->moveVelocity : Vec3(0.f);
                // Seen from the receiver: with the other side at 3 and this one at 1 along an axis
                // the result is 2, and the other side gets -2. A side without a body counts as
                // standing still.
                col.relativeVelocity = vo - vs;
                // Points are copied for an enter only; an exit carries a contactCount of 0.
                if (note == Note::Enter) {
                    col.contactCount = k.count;
                    for (int p = 0; p < k.count; ++p) {
                        col.contacts[static_cast<size_t>(p)] = k.points[p];
                        // Stored normals point towards A. The second pass addresses B, which
                        // expects them to point towards itself.
                        if (sideIndex == 1)
                            col.contacts[static_cast<size_t>(p)].normal = -k.points[p].normal;
                    }
                }
                const char* call = note == Note::Enter ? "onCollisionEnter" : "onCollisionExit";
                auto f = [&](Component& c) {
                    if (note == Note::Enter) Notices::collisionEnter(c, col);
                    else Notices::collisionExit(c, col);
                };
                forEachReceiver(world_, selfObject, call, f);
                if (bodyObject) forEachReceiver(world_, *bodyObject, call, f);
            }
            // The first side may have switched the pair off; the second still hears it.
        }
        return true;
    };

    // All enters go out before the stays, and the stays before the exits.
    for (Contact& k : enters_) {
        if (!deliver(k, Note::Enter)) k.dropped = true;
    }
    for (Contact& k : stays_) deliver(k, Note::Stay);
    for (Contact& k : exits_) deliver(k, Note::Exit);

    // What was never announced is not remembered, so it can still enter later.
    previous_.clear();
    // enters_ was filled in the order of current_, so a single index moving forward finds each
    // match.
    size_t e = 0;
    for (const Contact& k : current_) {
        while (e < enters_.size() && enters_[e] < k) ++e;
        // A dropped pair is left out of previous_, so if it still touches in the next step it
        // counts as an enter again.
        if (e < enters_.size() && enters_[e].sameKey(k) && enters_[e].dropped) continue;
        previous_.push_back(k);
    }
}

}  // namespace phys
}  // namespace ih
