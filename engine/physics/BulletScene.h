#pragma once
// Internal to the physics layer (it names Bullet; no public header includes it):
// Bullet's copy of the scene's colliders and bodies.
//
// Every collider and body that joined has a slot, found again by its index (a
// freed index is reused); a slot's serial tells a reused slot from the one a
// contact was made with. A solid collider of a body is a child shape of the
// body's compound; triggers, static colliders and rail beds are Bullet objects
// of their own. syncCollider and rebuildBody bring a slot up to date with its
// component; FixedStep decides when, PhysicsWorld when one joins or leaves.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace ih {

class Rigidbody;
class RailCar;
class RailCollider;
class TrackPiece;
class World;

namespace phys {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 ih3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat ihq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

/// What a Bullet object's user index points at (its user index 2).
enum class Kind : int { Collider = 1, Body = 2 };
/// Who moves a body this step (Rigidbody.h).
enum class Mode { Dynamic, Kinematic, Rail, Carried };
/// Where a collider is in Bullet: nowhere, an object of its own, a child of its body.
enum class Place { None, Own, Child };

/// What a collider's shape was made from; a new one is made when it changes.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    Vec3 a{0.f};
    Vec4 b{0.f};
    int revision = -1;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderSlot {
    Collider* collider = nullptr;
    uint32_t serial = 0;
    int index = 0;
    int owner = -1;  // body slot, -1 static
    bool trigger = false;
    Place place = Place::None;
    int child = -1;  // index in the owner's compound
    ShapeKey key;
    Vec3 lastPos{0.f};
    Quat lastRot{1.f, 0.f, 0.f, 0.f};
    /// Its Bullet object was moved at this step, or joined at it: a pair it is in
    /// is tested (PairDispatcher). A joining collider does not count as moving
    /// for the pairs Bullet makes (two standing zones laid over each other).
    bool moved = false;
    bool fresh = false;
    // Looked up again only when bodies come and go or an object up the chain is
    // re-parented (the chain's fingerprint changes).
    bool ownerKnown = false;
    int ownerSeen = -1;
    uintptr_t chainSeen = 0;
    Vec3 localScaleSeen{1.f};
    Vec3 scale{1.f};
    // The world's structure generation at the last sync and whether the collider was in
    // play then: while no object was made, moved in the hierarchy, switched or destroyed
    // since, neither can have changed, and a standing collider is not walked again.
    uint64_t structureSeen = 0;
    bool inPlaySeen = false;
    // The object's pose serial and the centre the Bullet object was last placed from:
    // a standing collider is not placed again step after step.
    bool poseKnown = false;
    uint64_t poseSeen = 0;
    Vec3 centerSeen{0.f};
    Ref<TrackPiece> track;  // a rail bed's piece, looked up with the owner
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;  // own placement only
};

struct BodySlot {
    Rigidbody* body = nullptr;
    uint32_t serial = 0;
    int index = 0;
    Mode mode = Mode::Dynamic;
    bool live = false;
    bool inWorld = false;
    /// Kept out of Bullet's world: a body the game moves with no solid of its own
    /// (a coupling) has nothing for Bullet to do.
    bool outside = false;
    bool dirty = true;
    bool hasPose = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> rb;
    std::vector<int> children;  // collider slots in compound order
    /// Collider slots whose owner is this body (children or placed on their own),
    /// kept as owners change so that rebuilding a body walks only its own.
    std::vector<int> members;
    Vec3 lastPos{0.f};
    Quat lastRot{1.f, 0.f, 0.f, 0.f};
    Vec3 moveVelocity{0.f};  // measured for bodies the game moves
    // The rail car that carries it, found again only when its chain of objects
    // changes or cars and bodies come and go (FixedStep::carrierOf).
    Ref<RailCar> carrier;
    Ref<Rigidbody> carrierBody;
    uintptr_t carrierChain = 0;
    long carrierGeneration = -1;
    uint64_t carrierStructure = 0;   // the world's structure generation when chain was taken
    RailCar* carrierKept = nullptr;  // carrier's target then: good while that structure stays
};

/// Fingerprint of the chain of objects from `object` up to the root: it changes
/// when any of them is re-parented.
uintptr_t chainOf(const SceneObject& object);

/// Live and not waiting for destruction at the end of the frame.
inline bool inPlay(const Component& c) {
    return c.isLive() && !c.destroyed() && !c.object().destroyed();
}

/// One collider slot as the per-step sync sees it, kept in slot order in one compact
/// list. A standing collider (static, in play, placed on its own, not a rail bed, not
/// moved at its last sync) is checked from here without touching its slot: its pose
/// serial, centre, trigger flag, scale and shape size against what it was placed from.
/// An idle one (out of play) has only its trigger flag to check while the world's
/// structure stays; a solid of a body (a child of its compound, which the body's own
/// refresh moves) its trigger flag, scale and size.
/// The list is made again whenever a full sync runs (the structure moved, a body or a
/// collider joined or left), so its pointers never outlive what they point at.
struct SyncEntry {
    enum class Kind : uint8_t { Full, Standing, Idle, Child };
    Kind kind = Kind::Full;
    ShapeKind shape = ShapeKind::Box;
    bool trigger = false;
    ColliderSlot* slot = nullptr;
    const Collider* collider = nullptr;
    const SceneObject* object = nullptr;
    uint64_t poseSeen = 0;
    Vec3 center{0.f};
    Vec3 localScale{1.f};
    Vec4 size{0.f};
};

struct BulletScene;

/// Keeps Bullet from pairing what can never report a contact (PhysicsWorld.h).
struct PairFilter : btOverlapFilterCallback {
    const BulletScene* scene = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// Tests a pair at a step only when one side moves: a body, a collider of one,
/// or a collider without one that the game moved at this step. Bullet's own
/// rule (one side awake) would never test a moving trigger against a sleeping
/// static one; a pair where nothing moved keeps the contacts it had.
struct PairDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    const BulletScene* scene = nullptr;
    bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override;
};

/// Routes Bullet's allocations through a pool of small blocks, once per
/// process and before Bullet allocates anything: the arrays Bullet makes for
/// every new pair (a train entering a zone) then reuse the blocks of pairs
/// that ended, so steady steps do not touch the heap. The pool keeps what it
/// was given (up to the busiest moment of the process).
struct BulletMemory {
    BulletMemory();
};

/// Bullet's contact-manifold and algorithm pools, sized for the game's scenes: its
/// defaults (4,096 of each, about 4 MB filled with zeros at the start of every scene)
/// are for far more pairs than a level touches. A pool that runs out takes further
/// blocks from the allocator above, which keeps them for the next pair.
btDefaultCollisionConstructionInfo collisionPools();

struct BulletScene : BulletMemory {
    btDefaultCollisionConfiguration config{collisionPools()};
    PairDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bullet{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<int> freeColliders, freeBodies;
    uint32_t nextSerial = 1;
    /// A body joined, left or changed its live state: colliders look up their owner again.
    bool bodiesChanged = true;
    /// A collider joined or left since the sync list was made.
    bool collidersChanged = true;
    /// The per-step sync's list (SyncEntry) and the structure generation it was made at.
    std::vector<SyncEntry> syncList;
    uint64_t syncListStructure = 0;
    /// Colliders placed on their own that belong to a body, in slot order, as of the last
    /// sync: the ones that may have to follow a train.
    std::vector<ColliderSlot*> bodyOwned;
    /// The world whose objects these are (for its structure generation); may be null.
    const World* world = nullptr;
    /// world's structure generation now, 0 when there is no world (0 never matches).
    uint64_t structure() const;
    /// Kept for box queries of the broadphase, so that they allocate nothing.
    btAlignedObjectArray<const btDbvtNode*> queryStack;
    /// Leaves in each broadphase tree when it was last rebuilt balanced.
    int balancedLeaves[2] = {0, 0};

    BulletScene();
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    ColliderSlot* colliderAt(int i) const {
        return i >= 0 && i < static_cast<int>(colliders.size())
                   ? colliders[static_cast<size_t>(i)].get()
                   : nullptr;
    }
    BodySlot* bodyAt(int i) const {
        return i >= 0 && i < static_cast<int>(bodies.size()) ? bodies[static_cast<size_t>(i)].get()
                                                             : nullptr;
    }

    /// The body's slot, or nullptr when it has none.
    BodySlot* slotOf(const Rigidbody& b) const;
    /// True for what stops a rail-bound train: a standing solid (not a trigger,
    /// not a rail bed) or a solid of a body the game moves that no train carries.
    bool blocksTrains(const btCollisionObject* o) const;

    /// True when something that blocksTrains() has its bounds in the box.
    bool anyBlockerIn(const btVector3& lo, const btVector3& hi);
    /// After a step: a broadphase tree whose leaf count moved by more than an eighth
    /// since it was last balanced is rebuilt top-down. Leaves join a tree one at a time
    /// in scene order, which leaves it deep; Bullet's own few rotations a step do not
    /// catch up with a scene load, and every query and pair walk pays the depth.
    void keepTreesBalanced();

    // --- joining and leaving -----------------------------------------------------------
    /// Gives the collider a slot and puts it where it belongs; nothing if it has one.
    void addCollider(Collider& c);
    /// Gives the body a slot; colliders already joined below it move into it.
    void addBody(Rigidbody& b);
    /// Takes the collider out of Bullet and frees its slot; returns the slot, or -1
    /// when the collider had none.
    int removeCollider(const Collider& c);
    /// Takes the body out of Bullet and frees its slot; its colliders become static
    /// or move to the next body up.
    void removeBody(const Rigidbody& b);

    // --- classification for the pair filter -------------------------------------------
    bool wantPair(const btCollisionObject* o0, const btCollisionObject* o1) const;

    // --- colliders -----------------------------------------------------------------------
    /// Puts a collider where it belongs now: out, on its own, or in its body. With the
    /// world's `structure` generation (the per-step sync), what only a change of structure
    /// can change is not looked at again while it stays the same.
    void syncCollider(ColliderSlot& c, uint64_t structure = 0);
    /// Every collider brought up to date, in slot order, as syncCollider(c, structure)
    /// for each would; a standing or idle one is checked from the sync list only.
    void syncColliders(uint64_t structure);
    /// What the sync list holds for the slot after a full sync of it.
    SyncEntry entryOf(ColliderSlot& c) const;
    /// The shape's size fields as keyOf() reads them (not for rail beds).
    static Vec4 sizeOf(const Collider& col, ShapeKind kind);
    /// Moves a collider placed on its own to where its object is now.
    void followPose(ColliderSlot& c);
    void detachCollider(ColliderSlot& c);
    /// Moves the collider to `owner` (-1: none), keeping the bodies' members.
    void setOwner(ColliderSlot& c, int owner);

    // --- bodies ----------------------------------------------------------------------------
    /// Makes the body's compound from its child colliders and puts it in the world.
    void rebuildBody(BodySlot& b);
    /// Follows child colliders that moved relative to their body since the last
    /// step; true when one did.
    bool refreshChildren(BodySlot& b);

private:
    struct Side {
        int body = -1;
        bool trigger = false;
        bool dynamic = false;
        bool empty = false;
        bool moves = false;  // a body, a body's collider, or moved by the game this step
        bool bed = false;    // a rail bed
    };
    Side side(const btCollisionObject* o) const;

public:
    /// True when the Bullet object moves at this step (PairDispatcher).
    bool moves(const btCollisionObject* o) const;

private:
    ShapeKey keyOf(const Collider& col) const;
    std::unique_ptr<btCollisionShape> makeShape(const Collider& col, const ShapeKey& k) const;
    btCollisionObject* newObject(ColliderSlot& c, btCollisionShape* shape, const btTransform& t);
    void buildRail(ColliderSlot& c);
    void addRailBox(ColliderSlot& c, btCompoundShape& bed, const RailCollider& rc, Vec3 a, Vec3 b);
};

}  // namespace phys
}  // namespace ih
