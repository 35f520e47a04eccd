// [SECTION] Set-up and slots
// [SECTION] Joining and leaving
// [SECTION] Pair filter
// [SECTION] Colliders
// [SECTION] Bodies

#include "engine/physics/BulletScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TrackPiece.h"

namespace ih::phys {

namespace {

// Rail beds are made of boxes at most this long.
constexpr float kRailChunk = 2.f;

/// Pose of a collider's shape in its body's frame: from the local transforms
/// between the two objects, so that it is cheap enough to check every step.
void relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& p, Quat& q) {
    // Each pass maps the point into the next parent's frame and puts that level's rotation in
    // front, stopping just below the body's object.
    p = c.center;
    q = Quat(1.f, 0.f, 0.f, 0.f);
    for (const SceneObject* o = &c.object(); o && o != &bodyObject; o = o->parent()) {
        p = o->localPosition() + o->localRotation() * (o->localScale() * p);
        q = o->localRotation() * q;
    }
    // The pose given to Bullet has no scale, so the body's own scale goes into the offset: a child
    // 1 m out on a body scaled by 2 sits at 2 m.
    p *= bodyObject.lossyScale();
}

// World pose of a collider's shape (scale goes into the shape).
void colliderPose(const Collider& c, Vec3& p, Quat& q) {
    // One walk up the hierarchy instead of a matrix per level.
    p = c.center;
    q = Quat(1.f, 0.f, 0.f, 0.f);
    for (const SceneObject* o = &c.object(); o; o = o->parent()) {
        p = o->localPosition() + o->localRotation() * (o->localScale() * p);
        q = o->localRotation() * q;
    }
    // A product of many rotations drifts from unit length, and Bullet's transforms expect a pure
    // rotation.
    q = glm::normalize(q);
}

}  // namespace

// Folds the addresses of the object and all its ancestors into one number. The multiplication
// comes before the exclusive or, so their order counts too. syncCollider compares the result with
// the one it stored to notice re-parenting at any level.
uintptr_t chainOf(const SceneObject& object) {
    uintptr_t chain = 0;
    for (const SceneObject* o = &object; o; o = o->parent())
        chain = chain * 1099511628211u ^ reinterpret_cast<uintptr_t>(o);
    return chain;
}

// =====================================================================================
// [SECTION] Set-up and slots
// =====================================================================================

namespace {

// Blocks up to kClasses × kGrain bytes are kept on free lists by size; each
// carries its size class in a header that keeps the block 16-byte aligned.
constexpr size_t kGrain = 16;
// 64 classes of 16 bytes: requests of up to 1024 bytes are pooled, larger ones go straight to
// malloc.
constexpr size_t kClasses = 64;
constexpr size_t kHeader = 16;
// Blocks carved from one allocation when a size class runs dry; they are never given
// back (a block freed goes to its list), so a run's memory stays valid for ever.
constexpr size_t kRun = 16;

// The link lives inside the unused block itself, so the lists need no memory of their own; even
// the smallest class has room for it.
struct FreeBlock {
    FreeBlock* next;
};

struct BlockPool {
    std::mutex lock;  // Bullet runs on the main thread; this is for safety only
    // Entry i heads the list of class i + 1, whose blocks hold (i + 1) × 16 bytes.
    FreeBlock* free[kClasses] = {};
};

BlockPool& blockPool() {
    static BlockPool* pool = new BlockPool;  // lives as long as any block
    return *pool;
}

void* poolAlloc(size_t n) {
    // Rounds up to a class: 40 bytes give (40 + 15) / 16 = 3, a 48-byte block. Zero bytes give
    // class 0 and 1025 bytes class 65; both lie outside the pool and take the malloc path below.
    const size_t cls = (n + kGrain - 1) / kGrain;
    const bool pooled = cls >= 1 && cls <= kClasses;
    if (pooled) {
        BlockPool& pool = blockPool();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (!pool.free[cls - 1]) {
            // A run of blocks from one allocation: a step that makes its highest count
            // of pairs yet takes the heap once per kRun of them, not once per pair.
            const size_t size = kHeader + cls * kGrain;
            auto* run = static_cast<unsigned char*>(std::malloc(size * kRun));
            if (!run) return nullptr;
            // Carving from the last block down leaves the first one at the head of the list, so a
            // new run is handed out in rising address order.
            for (size_t i = kRun; i-- > 0;) {
                unsigned char* raw = run + i * size;
                // The class is written once, when the block is carved. It holds through every
                // reuse, because the link and the caller's data start after the header and a block
                // returns only to its own class's list.
                std::memcpy(raw, &cls, sizeof cls);
                auto* b = reinterpret_cast<FreeBlock*>(raw + kHeader);
                b->next = pool.free[cls - 1];
                pool.free[cls - 1] = b;
            }
        }
        FreeBlock* b = pool.free[cls - 1];
        pool.free[cls - 1] = b->next;
        return b;
    }
    auto* raw = static_cast<unsigned char*>(std::malloc(kHeader + (pooled ? cls * kGrain : n)));
    if (!raw) return nullptr;
    // The class is stored for unpooled blocks as well: poolFree has nothing else to tell the two
    // sorts apart by.
    std::memcpy(raw, &cls, sizeof cls);
    return raw + kHeader;
}

void poolFree(void* p) {
    if (!p) return;
    // The caller's pointer lies 16 bytes past the start of the block. Stepping back finds the
    // class, and for an unpooled block also the address that malloc returned, the only one free
    // accepts.
    auto* raw = static_cast<unsigned char*>(p) - kHeader;
    size_t cls = 0;
    std::memcpy(&cls, raw, sizeof cls);
    if (cls < 1 || cls > kClasses) {
        std::free(raw);
        return;
    }
    BlockPool& pool = blockPool();
    std::lock_guard<std::mutex> hold(pool.lock);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = pool.free[cls - 1];
    pool.free[cls - 1] = b;
}

}  // namespace

BulletMemory::BulletMemory() {
    // The static makes the swap happen once per process. It has to come before Bullet allocates
    // anything that is freed later, since a block from another allocator has no header for
    // poolFree to read.
    static const bool installed = (btAlignedAllocSetCustom(poolAlloc, poolFree), true);
    (void)installed;
}

// Bullet reserves both pools up front. When one is full its dispatcher falls back to the aligned
// allocator, which is the block pool above once BulletMemory has run, so 256 is a starting size
// and not a limit.
btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

BulletScene::BulletScene() {
    // The filter and the dispatcher call back into this scene, so they get its address before
    // anything can join; the scene must stay at that address.
    filter.scene = this;
    dispatcher.scene = this;
    queryStack.reserve(256);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    bullet.getSolverInfo().m_numIterations = 10;
    // Bodies are always awake and get new bounds each step; static colliders
    // get them only when they move.
    bullet.setForceUpdateAllAabbs(false);
}

BulletScene::~BulletScene() {
    // Bullet's world holds raw pointers, so everything is taken out of it before the slots that
    // own the objects are destroyed.
    for (auto& c : colliders)
        if (c) detachCollider(*c);
    for (auto& b : bodies)
        if (b && b->inWorld) bullet.removeRigidBody(b->rb.get());
}

// Zero means no world; the sync code then reuses no earlier answer and checks everything in full.
uint64_t BulletScene::structure() const { return world ? world->structureGeneration() : 0; }

BodySlot* BulletScene::slotOf(const Rigidbody& b) const {
    BodySlot* s = bodyAt(b.slot_);
    // Slot numbers are reused, so the slot must also point back at this very body; otherwise the
    // answer is null.
    return s && s->body == &b ? s : nullptr;
}

// A body blocks when it is in the world, kinematic and has at least one child shape. A collider
// blocks when it is a solid with no body, standing as an object of its own, and not a rail bed.
// Dynamic bodies and triggers do not block.
bool BulletScene::blocksTrains(const btCollisionObject* o) const {
    if (o->getUserIndex2() == static_cast<int>(Kind::Body)) {
        const BodySlot* b = bodyAt(o->getUserIndex());
        return b && b->inWorld && b->mode == Mode::Kinematic && !b->children.empty();
    }
    const ColliderSlot* c = colliderAt(o->getUserIndex());
    return c && !c->trigger && c->owner < 0 && c->key.kind != ShapeKind::Rail &&
           c->place == Place::Own;
}

// Rebuilds a broadphase tree only when its leaf count has shifted by more than an eighth since the
// last rebuild. From 800 leaves, 900 is still skipped (100 × 8 is not above 800) and 901 is
// rebuilt. Trees under 64 leaves are left alone.
void BulletScene::keepTreesBalanced() {
    for (int i = 0; i < 2; ++i) {
        btDbvt& tree = broadphase.m_sets[i];
        const int leaves = tree.m_leaves, was = balancedLeaves[i];
        if (leaves < 64 || std::abs(leaves - was) * 8 <= was) continue;
        tree.optimizeTopDown();
        balancedLeaves[i] = leaves;
    }
}

bool BulletScene::anyBlockerIn(const btVector3& lo, const btVector3& hi) {
    // The tree walk reports each leaf that overlaps the box and cannot be stopped midway, so after
    // the first hit the other leaves are only passed over. A hit means overlapping bounds, not
    // touching shapes.
    struct Find : btDbvt::ICollide {
        const BulletScene* scene = nullptr;
        bool found = false;
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!found && o && scene->blocksTrains(o)) found = true;
        }
    } find;
    find.scene = this;
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    for (btDbvt& set : broadphase.m_sets) {
        // queryStack is the walk's scratch memory, kept between calls to spare an allocation per
        // query; two queries must not run at the same time.
        set.collideTVNoStackAlloc(set.m_root, box, queryStack, find);
        if (find.found) break;
    }
    return find.found;
}

// =====================================================================================
// [SECTION] Joining and leaving
// =====================================================================================

void BulletScene::addCollider(Collider& c) {
    if (c.slot_ >= 0) return;
    int index;
    if (!freeColliders.empty()) {
        index = freeColliders.back();
        freeColliders.pop_back();
    } else {
        index = static_cast<int>(colliders.size());
        colliders.emplace_back();
    }
    auto s = std::make_unique<ColliderSlot>();
    s->collider = &c;
    // Slot numbers are reused but serials only grow, so a serial tells the order of joining.
    s->serial = nextSerial++;
    s->index = index;
    // Stored before the sync below, because keyOf finds the slot again through the component's
    // number.
    c.slot_ = index;
    colliders[static_cast<size_t>(index)] = std::move(s);
    collidersChanged = true;
    syncCollider(*colliders[static_cast<size_t>(index)]);
}

void BulletScene::addBody(Rigidbody& b) {
    if (b.slot_ >= 0) return;
    int index;
    if (!freeBodies.empty()) {
        index = freeBodies.back();
        freeBodies.pop_back();
    } else {
        index = static_cast<int>(bodies.size());
        bodies.emplace_back();
    }
    auto s = std::make_unique<BodySlot>();
    s->body = &b;
    s->serial = nextSerial++;
    s->index = index;
    // Bullet needs a shape on each body: this tiny one serves a body without children and a child
    // whose own shape is missing.
    s->placeholder = std::make_unique<btSphereShape>(0.01f);
    b.slot_ = index;
    bodies[static_cast<size_t>(index)] = std::move(s);
    bodiesChanged = true;
    // Colliders already joined below it belong to it now.
    for (Collider* c : b.object().getComponentsInChildren<Collider>(true)) {
        if (ColliderSlot* s = colliderAt(c->slot_); s && s->collider == c) {
            // Forces a fresh owner lookup, which now finds this body. The sync only marks the body
            // dirty; its compound is made in rebuildBody.
            s->ownerKnown = false;
            syncCollider(*s);
        }
    }
}

// Returns the number of the freed slot, or -1 if the collider holds none. Detaching comes before
// setOwner because it reads the owner to mark that body dirty; the other way round the body would
// never learn that it lost a child.
int BulletScene::removeCollider(const Collider& c) {
    ColliderSlot* s = colliderAt(c.slot_);
    if (!s || s->collider != &c) return -1;
    const int index = s->index;
    detachCollider(*s);
    setOwner(*s, -1);
    colliders[static_cast<size_t>(index)].reset();
    freeColliders.push_back(index);
    collidersChanged = true;
    const_cast<Collider&>(c).slot_ = -1;
    return index;
}

void BulletScene::removeBody(const Rigidbody& b) {
    BodySlot* s = bodyAt(b.slot_);
    if (!s || s->body != &b) return;
    const int index = s->index;
    if (s->inWorld) bullet.removeRigidBody(s->rb.get());
    bodies[static_cast<size_t>(index)].reset();
    freeBodies.push_back(index);
    // Cleared before the colliders are synced: syncCollider takes a body with a number below zero
    // as no owner, and would otherwise attach them to this one again.
    const_cast<Rigidbody&>(b).slot_ = -1;
    bodiesChanged = true;
    // ownerSeen is the last looked-up owner and owner the one in force; they can differ, so each
    // is tested. Resetting the place to None makes the sync see a change and place the collider
    // anew, on its own or under another body.
    for (auto& c : colliders) {
        if (c && c->ownerSeen == index) c->ownerKnown = false;
        if (c && c->owner == index) {
            c->owner = -1;
            c->place = Place::None;
            c->child = -1;
            syncCollider(*c);
        }
    }
}

// =====================================================================================
// [SECTION] Pair filter
// =====================================================================================

BulletScene::Side BulletScene::side(const btCollisionObject* o) const {
    // An object whose slot is gone keeps the default Side. A body counts as moving here even when
    // it rests; a collider moves with its body or when the last sync shifted it. A rail bed below
    // a body is still treated as having none, so the same-body rule does not apply to it.
    Side s;
    if (o->getUserIndex2() == static_cast<int>(Kind::Body)) {
        const BodySlot* b = bodyAt(o->getUserIndex());
        if (!b) return s;
        s.body = b->index;
        s.dynamic = b->mode == Mode::Dynamic;
        s.empty = b->children.empty();
        s.moves = true;
    } else {
        const ColliderSlot* c = colliderAt(o->getUserIndex());
        if (!c) return s;
        s.trigger = c->trigger;
        s.bed = c->key.kind == ShapeKind::Rail;
        if (const BodySlot* b = bodyAt(c->owner); b && !s.bed) {
            s.body = b->index;
            s.dynamic = b->mode == Mode::Dynamic;
            s.moves = true;
        }
        s.moves = s.moves || c->moved;
    }
    return s;
}

bool BulletScene::moves(const btCollisionObject* o) const {
    // A standing body the game moves sleeps (FixedStep::placeBodies).
    if (o->getUserIndex2() == static_cast<int>(Kind::Body))
        return o->getActivationState() != ISLAND_SLEEPING;
    // A collider just placed counts as well as one that moved: it has to be tested once against
    // whatever it was put into, though its pose has not changed since.
    const ColliderSlot* c = colliderAt(o->getUserIndex());
    return c && (c->moved || c->fresh);
}

// The rules run in order and the first that fits decides. A dynamic body against a bed is accepted
// before the bed exception is reached, a kinematic body against the same bed is refused, and a
// kinematic body against a trigger is accepted.
bool BulletScene::wantPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
    const Side a = side(o0), b = side(o1);
    if (a.empty || b.empty) return false;
    // Two things that stand still never meet; something moved by the game counts.
    if (!a.moves && !b.moves) return false;
    // Parts of one body never meet, not even its own trigger; this has to come before the trigger
    // rule, which accepts the rest.
    if (a.body >= 0 && a.body == b.body) return false;
    if (a.trigger || b.trigger) return true;
    if (a.dynamic || b.dynamic) return true;
    if (a.body >= 0 && b.body >= 0) return true;
    // A game-moved body against a static solid: a gate, a marker, but never the
    // bed it rolls on. Two solids without a body never touch.
    if (a.body >= 0) return !b.bed && b.body < 0;
    if (b.body >= 0) return !a.bed && a.body < 0;
    return false;
}

// Decides whether a stored pair gets a contact test. A pair at rest stays in the cache but costs
// no test until one side moves again. Both directions are asked because the ignore list belongs to
// each object separately.
bool PairDispatcher::needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!scene->moves(o0) && !scene->moves(o1)) return false;
    return o0->checkCollideWith(o1) && o1->checkCollideWith(o0);
}

// Bullet asks this before a pair enters its cache. The marks that wantPair reads must therefore be
// up to date before an object joins or its bounds change.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return o0 && o1 && scene->wantPair(o0, o1);
}

// =====================================================================================
// [SECTION] Colliders
// =====================================================================================

void BulletScene::setOwner(ColliderSlot& c, int owner) {
    // The early return keeps a number from being listed twice. Past it, the collider's owner and
    // the members of both bodies change together, so the two directions agree.
    if (owner == c.owner) return;
    if (BodySlot* old = bodyAt(c.owner)) {
        auto& m = old->members;
        m.erase(std::remove(m.begin(), m.end(), c.index), m.end());
    }
    c.owner = owner;
    if (BodySlot* b = bodyAt(owner)) b->members.push_back(c.index);
}

// Takes the collider's objects out of Bullet before destroying them. The shapes are kept, so
// syncCollider can use them again if only the place has changed.
void BulletScene::detachCollider(ColliderSlot& c) {
    for (auto& o : c.objects) bullet.removeCollisionObject(o.get());
    c.objects.clear();
    // The body's compound still points at this collider's shape, so a body marked dirty has to be
    // rebuilt before Bullet uses it again.
    if (c.place == Place::Child) {
        if (BodySlot* b = bodyAt(c.owner)) b->dirty = true;
    }
    c.place = Place::None;
    c.child = -1;
}

// Packs the dimensions of a shape into one vector so that a change shows in a plain comparison.
// The kind must be the collider's real one, as the casts are unchecked. A rail gives zeros here;
// keyOf fills in its measures.
Vec4 BulletScene::sizeOf(const Collider& col, ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Box: return Vec4(static_cast<const BoxCollider&>(col).size, 0.f);
        case ShapeKind::Sphere:
            return Vec4(static_cast<const SphereCollider&>(col).radius, 0.f, 0.f, 0.f);
        case ShapeKind::Capsule: {
            const auto& cc = static_cast<const CapsuleCollider&>(col);
            return Vec4(cc.radius, cc.height, static_cast<float>(cc.direction), 0.f);
        }
        case ShapeKind::Rail: break;
    }
    return Vec4(0.f);
}

// Describes everything the shape is built from; two equal keys mean that the old shape still fits.
// The scale comes from the slot and not the object, so syncCollider refreshes it first. The centre
// is left out because it changes the pose, not the shape.
ShapeKey BulletScene::keyOf(const Collider& col) const {
    ShapeKey k;
    k.kind = col.shapeKind();
    k.a = colliders[static_cast<size_t>(col.slot_)]->scale;
    switch (k.kind) {
        case ShapeKind::Box:
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: k.b = sizeOf(col, k.kind); break;
        case ShapeKind::Rail: {
            // A bed's key holds its cross-section and the revision of its track; a new revision
            // makes the key differ, and the boxes are built again.
            const auto& rc = static_cast<const RailCollider&>(col);
            k.b = Vec4(rc.width, rc.depth, 0.f, 0.f);
            // Its samples are refreshed at the start of each step (FixedStep).
            if (const TrackPiece* t = colliders[static_cast<size_t>(col.slot_)]->track.get())
                k.revision = t->revision();
            break;
        }
    }
    return k;
}

std::unique_ptr<btCollisionShape> BulletScene::makeShape(const Collider& col,
                                                         const ShapeKey& k) const {
    const Vec3 s = k.a;
    switch (k.kind) {
        case ShapeKind::Box: {
            // Bullet takes half extents: a size of 2 at scale 3 gives 2 × 3 × 0.5 = 3. The floor
            // of 5 mm keeps a flat box from having no thickness.
            const Vec3 half = glm::max(Vec3(k.b) * s * 0.5f, Vec3(0.005f));
            return std::make_unique<btBoxShape>(bt(half));
        }
        case ShapeKind::Sphere: {
            // A sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale (1,
            // 2, 3) becomes 1.5.
            const float r = std::max(k.b.x * std::max(s.x, std::max(s.y, s.z)), 0.005f);
            return std::make_unique<btSphereShape>(r);
        }
        case ShapeKind::Capsule: {
            const auto& cc = static_cast<const CapsuleCollider&>(col);
            const int axis = std::clamp(cc.direction, 0, 2);
            const float along = s[axis];
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float r = std::max(cc.radius * across, 0.005f);
            // The collider's height runs from tip to tip, Bullet's leaves out the two round ends:
            // height 2 with radius 0.5 gives 1. When the ends alone are longer than the height it
            // stops at 0, which is a sphere.
            const float h = std::max(cc.height * along - 2.f * r, 0.f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeKind::Rail: break;
    }
    return nullptr;
}

btCollisionObject* BulletScene::newObject(ColliderSlot& c, btCollisionShape* shape,
                                          const btTransform& t) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(t);
    // These two values lead from a Bullet object back to its slot: the number, and which table it
    // belongs to. They are set before the object joins, because joining can already make the pair
    // filter ask for them.
    o->setUserIndex(c.index);
    o->setUserIndex2(static_cast<int>(Kind::Collider));
    int flags = o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    // A trigger still reports overlaps, but the solver pushes nothing apart on its account.
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    // Asleep: Bullet leaves its bounds alone until syncCollider moves it.
    o->forceActivationState(ISLAND_SLEEPING);
    bullet.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter,
                              btBroadphaseProxy::AllFilter);
    c.objects.push_back(std::move(o));
    return c.objects.back().get();
}

void BulletScene::buildRail(ColliderSlot& c) {
    const auto& rc = static_cast<const RailCollider&>(*c.collider);
    const TrackPiece* t = c.track.get();
    if (!t) return;
    const auto& s = t->samples();
    // One Bullet object per bed, its boxes the children of a compound with a tree of
    // their own: Bullet's per-object walks every step (bounds, sleep, islands) and the
    // broadphase see one standing object per piece, not one per two metres of rail.
    auto bed = std::make_unique<btCompoundShape>(true, static_cast<int>(s.size()));
    // Joins samples into chords of at most 2 m, each starting where the last one ended. Samples at
    // 0, 0.8, 1.6 and 2.4 m give chords from 0 to 1.6 and from 1.6 to 2.4. At least one sample is
    // taken each time, so wide gaps cannot stall the loop.
    size_t i = 0;
    while (i + 1 < s.size()) {
        size_t j = i + 1;
        while (j + 1 < s.size() && s[j + 1].distance - s[i].distance <= kRailChunk) ++j;
        // A straight piece has samples only at its ends; a box hundreds of metres
        // long makes short rays miss it, so long chords are cut into chunks too.
        const Vec3 from = s[i].point, to = s[j].point;
        // A 7 m chord gives ceil(3.5) = 4 chunks of 1.75 m. The minimum of 1 covers points that
        // coincide, whose box addRailBox then drops.
        const int chunks =
            std::max(1, static_cast<int>(std::ceil(glm::length(to - from) / kRailChunk)));
        for (int k = 0; k < chunks; ++k) {
            addRailBox(c, *bed, rc, glm::mix(from, to, float(k) / chunks),
                       glm::mix(from, to, float(k + 1) / chunks));
        }
        i = j;
    }
    if (bed->getNumChildShapes() == 0) return;
    // Boxes join the tree one by one in order along the line: balance it once.
    if (btDbvt* tree = bed->getDynamicAabbTree()) tree->optimizeTopDown(8);
    btCompoundShape& shape = *bed;
    // The child boxes were stored first, so the compound is the last entry of c.shapes and not the
    // first. It refers to them by raw pointer, so they must live as long as it does.
    c.shapes.push_back(std::move(bed));
    // The boxes were placed at the track's sample points directly, so the object itself stays at
    // the identity and does not follow the collider's pose.
    newObject(c, &shape, btTransform::getIdentity());
}

void BulletScene::addRailBox(ColliderSlot& c, btCompoundShape& bed, const RailCollider& rc, Vec3 a,
                             Vec3 b) {
    const Vec3 d = b - a;
    const float len = glm::length(d);
    if (len <= 1e-4f) return;
    const Vec3 f = d / len;
    Vec3 side = glm::cross(kUp, f);
    // Where the track runs straight up or down the cross product vanishes, and any sideways
    // direction will do.
    if (glm::length(side) < 1e-4f) side = kRight;
    side = glm::normalize(side);
    const Vec3 up = glm::normalize(glm::cross(f, side));
    const glm::mat3 basis(side, up, f);
    const Quat q = glm::quat_cast(basis);
    const float depth = std::max(rc.depth, 0.01f);
    // A little longer than the chord so that neighbouring boxes overlap on curves.
    const Vec3 half(std::max(rc.width, 0.01f) * 0.5f, depth * 0.5f, len * 0.5f + 0.05f);
    c.shapes.push_back(std::make_unique<btBoxShape>(bt(half)));
    // Half a depth below the chord, so that the top face of the box, not its middle, passes
    // through the two points.
    const Vec3 centre = (a + b) * 0.5f - up * (depth * 0.5f);
    bed.addChildShape(pose(centre, q), c.shapes.back().get());
}

// Brings one slot into line with its component: first whether it is in play and which body owns
// it, then the key of the shape it should have, and last either a new placement or just a followed
// pose. While the structure number is unchanged, the answers to the first questions are reused.
void BulletScene::syncCollider(ColliderSlot& c, uint64_t structure) {
    Collider& col = *c.collider;
    Place want = Place::None;
    int owner = -1;
    const bool rail = col.shapeKind() == ShapeKind::Rail;
    // Both marks describe this sync only; the pair filter and the dispatcher read them until the
    // next one.
    c.moved = false;
    c.fresh = false;
    // Being in play and the chain of parents change only with the world's structure
    // (Component::isLive, destruction, re-parenting all move it on).
    const bool standing =
        structure != 0 && structure == c.structureSeen && c.ownerKnown && !bodiesChanged;
    const bool playing = standing ? c.inPlaySeen : inPlay(col);
    c.structureSeen = structure;
    c.inPlaySeen = playing;
    if (playing) {
        const SceneObject& o = col.object();
        const uintptr_t chain = standing ? c.chainSeen : chainOf(o);
        if (!c.ownerKnown || bodiesChanged || chain != c.chainSeen ||
            o.localScale() != c.localScaleSeen) {
            const Rigidbody* b = col.attachedRigidbody();
            // A body that has not joined yet counts as no owner, so the collider stands on its own
            // until addBody clears ownerKnown.
            c.ownerSeen = b && b->slot_ >= 0 ? b->slot_ : -1;
            c.chainSeen = chain;
            c.localScaleSeen = o.localScale();
            // A mirrored object has a negative scale, which would give negative extents; only the
            // size matters to the shape.
            c.scale = glm::abs(o.lossyScale());
            if (rail) c.track = o.getComponent<TrackPiece>();
            c.ownerKnown = true;
        }
        // A bed without its piece yet keeps looking for it.
        if (rail && !c.track) c.track = o.getComponent<TrackPiece>();
        owner = c.ownerSeen;
        // Triggers and beds keep an object of their own even below a body; other colliders there
        // become children of the body's compound.
        want = (col.isTrigger || owner < 0 || rail) ? Place::Own : Place::Child;
    } else {
        c.ownerKnown = false;  // looked up afresh when it comes back
    }
    // Out of play the old key is kept, and a shape other than a bed with it, so a collider
    // switched off and on again unchanged needs no new shape.
    const ShapeKey key = want == Place::None ? c.key : keyOf(col);
    const bool changed =
        want != c.place || owner != c.owner || col.isTrigger != c.trigger || !(key == c.key);
    if (changed) {
        detachCollider(c);
        // The body losing the collider is marked before setOwner overwrites its number; the one
        // gaining it is marked further down.
        if (BodySlot* old = bodyAt(c.owner)) old->dirty = true;
        setOwner(c, owner);
        c.trigger = col.isTrigger;
        if (!(key == c.key) || c.shapes.empty()) {
            c.shapes.clear();
            c.key = key;
            if (!rail) {
                if (auto s = makeShape(col, key)) c.shapes.push_back(std::move(s));
            }
        }
        c.place = want;
        if (want == Place::Own) {
            if (rail) {
                c.shapes.clear();
                buildRail(c);
            } else if (!c.shapes.empty()) {
                // followPose compares with this pose, so a collider that stays where it was placed
                // is not taken as moved at the next sync.
                colliderPose(col, c.lastPos, c.lastRot);
                newObject(c, c.shapes[0].get(), pose(c.lastPos, c.lastRot));
            }
            c.fresh = true;
        } else if (want == Place::Child) {
            if (BodySlot* b = bodyAt(owner)) b->dirty = true;
        }
    } else {
        followPose(c);
    }
}

// Notes how a slot looked after a full sync, so that syncColliders can tell from a few comparisons
// whether to sync it again. Idle is out of play, Standing a static collider at rest, Child a part
// of a body.
SyncEntry BulletScene::entryOf(ColliderSlot& c) const {
    SyncEntry e;
    e.slot = &c;
    const Collider& col = *c.collider;
    e.collider = &col;
    e.trigger = c.trigger;
    // What a standing collider and a body's child are both checked on.
    auto shaped = [&](SyncEntry::Kind kind) {
        e.kind = kind;
        e.object = &col.object();
        e.shape = c.key.kind;
        e.localScale = c.localScaleSeen;
        e.size = c.key.b;
    };
    if (c.place == Place::None && c.owner < 0 && !c.inPlaySeen && !c.ownerKnown) {
        e.kind = SyncEntry::Kind::Idle;
    } else if (c.place == Place::Own && c.owner < 0 && c.inPlaySeen && c.ownerKnown &&
               c.key.kind != ShapeKind::Rail && !c.objects.empty() && !c.moved && !c.fresh &&
               c.poseKnown) {
        // One that has just moved or been placed does not qualify: only another syncCollider
        // clears those marks, and skipping it before then would leave it counted as moving.
        shaped(SyncEntry::Kind::Standing);
        e.poseSeen = c.poseSeen;
        e.center = c.centerSeen;
    } else if (c.place == Place::Child && c.owner >= 0 && c.inPlaySeen && c.ownerKnown &&
               c.key.kind != ShapeKind::Rail && !c.moved && !c.fresh) {
        shaped(SyncEntry::Kind::Child);
    }
    return e;
}

void BulletScene::syncColliders(uint64_t structure) {
    bodyOwned.clear();
    // The entries hold raw pointers to slots and components, so once anything has joined, left or
    // changed the structure the list must be made again before it is walked. A structure of zero
    // also forces the full pass.
    const bool listGood =
        structure != 0 && structure == syncListStructure && !bodiesChanged && !collidersChanged;
    if (!listGood) {
        // Something a standing collider's place depends on may have changed: every slot
        // is synced in full and the list made again from what the syncs left.
        syncList.clear();
        for (auto& c : colliders) {
            if (!c) continue;
            syncCollider(*c, structure);
            syncList.push_back(entryOf(*c));
            if (c->place == Place::Own && c->owner >= 0) bodyOwned.push_back(c.get());
        }
        syncListStructure = structure;
        collidersChanged = false;
        return;
    }
    for (SyncEntry& e : syncList) {
        // Coming into play changes the structure number, which renews the whole list, so the
        // trigger flag is all there is to compare here.
        if (e.kind == SyncEntry::Kind::Idle && e.collider->isTrigger == e.trigger) continue;
        // The child's pose within its body is not compared here; refreshChildren looks after that.
        if (e.kind == SyncEntry::Kind::Child) {
            const Collider& col = *e.collider;
            if (col.isTrigger == e.trigger && e.object->localScale() == e.localScale &&
                sizeOf(col, e.shape) == e.size)
                continue;
        }
        if (e.kind == SyncEntry::Kind::Standing) {
            // What syncCollider would look at for a standing collider, read from the
            // component and its object only; any difference takes the full path.
            const Collider& col = *e.collider;
            if (col.isTrigger == e.trigger && col.center == e.center &&
                e.object->localScale() == e.localScale && sizeOf(col, e.shape) == e.size &&
                e.object->poseSerial() == e.poseSeen)
                continue;
        }
        ColliderSlot& c = *e.slot;
        syncCollider(c, structure);
        e = entryOf(c);
        if (c.place == Place::Own && c.owner >= 0) bodyOwned.push_back(&c);
    }
}

void BulletScene::followPose(ColliderSlot& c) {
    // The checks go from cheap to dear: the serial and the centre first, then the walk up the
    // hierarchy. Even a new serial may lead to the same pose, and then Bullet is left untouched.
    if (c.place != Place::Own || c.objects.empty() || c.key.kind == ShapeKind::Rail) return;
    const Collider& col = *c.collider;
    const uint64_t serial = col.object().poseSerial();
    if (c.poseKnown && serial == c.poseSeen && col.center == c.centerSeen) return;
    c.poseKnown = true;
    c.poseSeen = serial;
    c.centerSeen = col.center;
    Vec3 p;
    Quat q;
    colliderPose(col, p, q);
    if (p == c.lastPos && q == c.lastRot) return;
    c.lastPos = p;
    c.lastRot = q;
    c.objects[0]->setWorldTransform(pose(p, q));
    // Before the bounds move: the pairs Bullet makes now see it as moving.
    c.moved = true;
    // Needed by hand, because these objects sleep and the world was told not to refresh the bounds
    // of sleeping ones.
    bullet.updateSingleAabb(c.objects[0].get());
}

// =====================================================================================
// [SECTION] Bodies
// =====================================================================================

void BulletScene::rebuildBody(BodySlot& b) {
    Rigidbody& body = *b.body;
    // Shape, mass and flags must not change while the world holds the body. Taking it out also
    // drops its pairs, so the filter is asked afresh when it returns.
    if (b.inWorld) {
        bullet.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    b.children.clear();
    b.children.reserve(b.members.size());
    // Members include the body's triggers and beds, which have objects of their own; only those
    // placed as children enter the compound.
    for (const int i : b.members) {
        const ColliderSlot* c = colliderAt(i);
        if (c && c->place == Place::Child && c->owner == b.index) b.children.push_back(i);
    }
    // The member list changes order as colliders leave and return; sorting by serial ties the
    // order of the children to the order of joining.
    std::sort(b.children.begin(), b.children.end(), [&](int x, int y) {
        return colliders[static_cast<size_t>(x)]->serial <
               colliders[static_cast<size_t>(y)]->serial;
    });
    // No dynamic AABB tree: ray casts and pair tests walk the few children
    // directly, without the tree's scratch allocations.
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    const Vec3 bp = body.object().position();
    const Quat bq = body.object().rotation();
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderSlot& c = *colliders[static_cast<size_t>(b.children[i])];
        // Must equal the child's position in the compound, since refreshChildren updates by the
        // same index. A missing shape is therefore filled in below and not skipped.
        c.child = static_cast<int>(i);
        relativePose(*c.collider, body.object(), c.lastPos, c.lastRot);
        b.compound->addChildShape(pose(c.lastPos, c.lastRot),
                                  c.shapes.empty() ? b.placeholder.get() : c.shapes[0].get());
    }
    btCollisionShape* shape = b.children.empty()
                                  ? static_cast<btCollisionShape*>(b.placeholder.get())
                                  : static_cast<btCollisionShape*>(b.compound.get());
    const bool dynamic = b.mode == Mode::Dynamic;
    // Bullet takes zero mass as immovable, so a dynamic body gets at least one gram and any other
    // body exactly zero.
    const float mass = dynamic ? std::max(body.mass, 0.001f) : 0.f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape->calculateLocalInertia(mass, inertia);
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserIndex(b.index);
        b.rb->setUserIndex2(static_cast<int>(Kind::Body));
    } else {
        // The btRigidBody is kept across rebuilds, so its velocities and pointers to it survive.
        b.rb->setCollisionShape(shape);
        b.rb->setMassProps(mass, inertia);
    }
    int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.rb->setCollisionFlags(flags);
    b.rb->setWorldTransform(pose(bp, bq));
    // Bullet works out a kinematic body's velocity from the difference between these two
    // transforms; the same pose in both avoids a false speed after a rebuild.
    b.rb->setInterpolationWorldTransform(pose(bp, bq));
    b.rb->updateInertiaTensor();
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
    // A body without shapes that is not dynamic has nothing for Bullet to do and stays out of the
    // world. A dynamic one joins even when empty, since Bullet has to move it; wantPair refuses
    // its pairs.
    b.outside = b.children.empty() && !dynamic;
    if (!b.outside) {
        bullet.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter,
                            btBroadphaseProxy::AllFilter);
    }
    b.inWorld = !b.outside;
    b.dirty = false;
    b.lastPos = bp;
    b.lastRot = bq;
    b.hasPose = true;
}

// Shifts children that moved relative to the body in place, without a rebuild, and returns whether
// any did. Each number in b.children must still name a live slot, so a dirty body has to be
// rebuilt before this runs.
bool BulletScene::refreshChildren(BodySlot& b) {
    bool moved = false;
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderSlot& c = *colliders[static_cast<size_t>(b.children[i])];
        Vec3 p;
        Quat q;
        relativePose(*c.collider, b.body->object(), p, q);
        if (p == c.lastPos && q == c.lastRot) continue;
        c.lastPos = p;
        c.lastRot = q;
        // The false puts off the compound's bounds, which are then recalculated once after the
        // loop and not once per child.
        b.compound->updateChildTransform(static_cast<int>(i), pose(p, q), false);
        moved = true;
    }
    if (moved) {
        b.compound->recalculateLocalAabb();
        // Moved children spread the mass differently, so a dynamic body needs a new inertia; the
        // others have zero mass and no use for one.
        if (b.mode == Mode::Dynamic) {
            btVector3 inertia(0, 0, 0);
            const float mass = std::max(b.body->mass, 0.001f);
            b.compound->calculateLocalInertia(mass, inertia);
            b.rb->setMassProps(mass, inertia);
            b.rb->updateInertiaTensor();
        }
    }
    return moved;
}

}  // namespace ih::phys
