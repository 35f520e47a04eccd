// [SECTION] Bullet set-up and slots
// [SECTION] Joining and leaving
// [SECTION] Sync: components -> Bullet
// [SECTION] Step
// [SECTION] Contacts and notices
// [SECTION] Ray casts

#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TrackPiece.h"
#include "engine/physics/Trains.h"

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

// =====================================================================================
// [SECTION] Bullet set-up and slots
// =====================================================================================

namespace {

// Manifold points closer than this count as touching (metres).
constexpr float kTouchDistance = 0.01f;
// Rail beds are made of boxes at most this long.
constexpr float kRailChunk = 2.f;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 ih3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat ihq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

enum class Kind : int { Collider = 1, Body = 2 };
enum class Mode { Dynamic, Kinematic, Rail, Carried };
enum class Place { None, Own, Child };

struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    Vec3 a{0.f};
    Vec4 b{0.f};
    int revision = -1;
    bool operator==(const ShapeKey&) const = default;
};

}  // namespace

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
    // Looked up again only when bodies come and go or the object is re-parented.
    bool ownerKnown = false;
    int ownerSeen = -1;
    const SceneObject* parentSeen = nullptr;
    Vec3 localScaleSeen{1.f};
    Vec3 scale{1.f};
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
    bool dirty = true;
    bool hasPose = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> rb;
    std::vector<int> children;  // collider slots in compound order
    Vec3 lastPos{0.f};
    Quat lastRot{1.f, 0.f, 0.f, 0.f};
    Vec3 moveVelocity{0.f};  // measured for bodies the game moves
};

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

struct PhysicsImpl;

namespace {

/// Live and not waiting for destruction at the end of the frame.
bool inPlay(const Component& c) { return c.isLive() && !c.destroyed() && !c.object().destroyed(); }

struct PairFilter : btOverlapFilterCallback {
    PhysicsImpl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

}  // namespace

struct PhysicsImpl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bullet{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<int> freeColliders, freeBodies;
    std::vector<Ref<TrackPiece>> tracks;
    uint32_t nextSerial = 1;
    bool bodiesChanged = true;

    std::vector<Contact> current, previous, enters, stays, exits;
    Trains trains;

    PhysicsImpl() {
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        bullet.getSolverInfo().m_numIterations = 10;
        // Bodies are always awake and get new bounds each step; static colliders
        // get them only when they move.
        bullet.setForceUpdateAllAabbs(false);
        current.reserve(512);
        previous.reserve(512);
        enters.reserve(256);
        stays.reserve(512);
        exits.reserve(256);
    }

    ~PhysicsImpl() {
        for (auto& c : colliders)
            if (c) detachCollider(*c);
        for (auto& b : bodies)
            if (b && b->inWorld) bullet.removeRigidBody(b->rb.get());
    }

    ColliderSlot* colliderAt(int i) const {
        return i >= 0 && i < static_cast<int>(colliders.size()) ? colliders[static_cast<size_t>(i)].get() : nullptr;
    }
    BodySlot* bodyAt(int i) const {
        return i >= 0 && i < static_cast<int>(bodies.size()) ? bodies[static_cast<size_t>(i)].get() : nullptr;
    }

    // --- classification for the pair filter -------------------------------------------
    struct Side {
        int body = -1;
        bool trigger = false;
        bool dynamic = false;
        bool empty = false;
    };
    Side side(const btCollisionObject* o) const {
        Side s;
        if (o->getUserIndex2() == static_cast<int>(Kind::Body)) {
            const BodySlot* b = bodyAt(o->getUserIndex());
            if (!b) return s;
            s.body = b->index;
            s.dynamic = b->mode == Mode::Dynamic;
            s.empty = b->children.empty();
        } else {
            const ColliderSlot* c = colliderAt(o->getUserIndex());
            if (!c) return s;
            s.trigger = c->trigger;
            if (const BodySlot* b = bodyAt(c->owner); b && c->key.kind != ShapeKind::Rail) {
                s.body = b->index;
                s.dynamic = b->mode == Mode::Dynamic;
            }
        }
        return s;
    }

    bool wantPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
        const Side a = side(o0), b = side(o1);
        if (a.empty || b.empty) return false;
        if (a.body < 0 && b.body < 0) return false;
        if (a.body >= 0 && a.body == b.body) return false;
        if (a.trigger || b.trigger) return true;
        if (a.dynamic || b.dynamic) return true;
        return a.body >= 0 && b.body >= 0;
    }

    // --- colliders -----------------------------------------------------------------------
    void detachCollider(ColliderSlot& c) {
        for (auto& o : c.objects) bullet.removeCollisionObject(o.get());
        c.objects.clear();
        if (c.place == Place::Child) {
            if (BodySlot* b = bodyAt(c.owner)) b->dirty = true;
        }
        c.place = Place::None;
        c.child = -1;
    }

    ShapeKey keyOf(const Collider& col) const {
        ShapeKey k;
        k.kind = col.shapeKind();
        k.a = colliders[static_cast<size_t>(col.slot_)]->scale;
        switch (k.kind) {
            case ShapeKind::Box: k.b = Vec4(static_cast<const BoxCollider&>(col).size, 0.f); break;
            case ShapeKind::Sphere: k.b = Vec4(static_cast<const SphereCollider&>(col).radius, 0.f, 0.f, 0.f); break;
            case ShapeKind::Capsule: {
                const auto& cc = static_cast<const CapsuleCollider&>(col);
                k.b = Vec4(cc.radius, cc.height, static_cast<float>(cc.direction), 0.f);
                break;
            }
            case ShapeKind::Rail: {
                const auto& rc = static_cast<const RailCollider&>(col);
                k.b = Vec4(rc.width, rc.depth, 0.f, 0.f);
                if (const auto* t = col.object().getComponent<TrackPiece>()) {
                    t->samples();  // refreshed at the start of each step
                    k.revision = t->revision();
                }
                break;
            }
        }
        return k;
    }

    std::unique_ptr<btCollisionShape> makeShape(const Collider& col, const ShapeKey& k) const {
        const Vec3 s = k.a;
        switch (k.kind) {
            case ShapeKind::Box: {
                const Vec3 half = glm::max(Vec3(k.b) * s * 0.5f, Vec3(0.005f));
                return std::make_unique<btBoxShape>(bt(half));
            }
            case ShapeKind::Sphere: {
                const float r = std::max(k.b.x * std::max(s.x, std::max(s.y, s.z)), 0.005f);
                return std::make_unique<btSphereShape>(r);
            }
            case ShapeKind::Capsule: {
                const auto& cc = static_cast<const CapsuleCollider&>(col);
                const int axis = std::clamp(cc.direction, 0, 2);
                const float along = s[axis];
                const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
                const float r = std::max(cc.radius * across, 0.005f);
                const float h = std::max(cc.height * along - 2.f * r, 0.f);
                if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
                if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
                return std::make_unique<btCapsuleShape>(r, h);
            }
            case ShapeKind::Rail: break;
        }
        return nullptr;
    }

    /// Pose of a collider's shape in its body's frame: from the local transforms
    /// between the two objects, so that it is cheap enough to check every step.
    static void relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& p, Quat& q) {
        p = c.center;
        q = Quat(1.f, 0.f, 0.f, 0.f);
        for (const SceneObject* o = &c.object(); o && o != &bodyObject; o = o->parent()) {
            p = o->localPosition() + o->localRotation() * (o->localScale() * p);
            q = o->localRotation() * q;
        }
        p *= bodyObject.lossyScale();
    }

    /// Follows child colliders that moved relative to their body since the last step.
    void refreshChildren(BodySlot& b) {
        bool moved = false;
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderSlot& c = *colliders[static_cast<size_t>(b.children[i])];
            Vec3 p;
            Quat q;
            relativePose(*c.collider, b.body->object(), p, q);
            if (p == c.lastPos && q == c.lastRot) continue;
            c.lastPos = p;
            c.lastRot = q;
            b.compound->updateChildTransform(static_cast<int>(i), pose(p, q), false);
            moved = true;
        }
        if (moved) {
            b.compound->recalculateLocalAabb();
            if (b.mode == Mode::Dynamic) {
                btVector3 inertia(0, 0, 0);
                const float mass = std::max(b.body->mass, 0.001f);
                b.compound->calculateLocalInertia(mass, inertia);
                b.rb->setMassProps(mass, inertia);
                b.rb->updateInertiaTensor();
            }
        }
    }

    // World pose of a collider's shape (scale goes into the shape).
    static void colliderPose(const Collider& c, Vec3& p, Quat& q) {
        // One walk up the hierarchy instead of a matrix per level.
        p = c.center;
        q = Quat(1.f, 0.f, 0.f, 0.f);
        for (const SceneObject* o = &c.object(); o; o = o->parent()) {
            p = o->localPosition() + o->localRotation() * (o->localScale() * p);
            q = o->localRotation() * q;
        }
        q = glm::normalize(q);
    }

    btCollisionObject* newObject(ColliderSlot& c, btCollisionShape* shape, const btTransform& t) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(t);
        o->setUserIndex(c.index);
        o->setUserIndex2(static_cast<int>(Kind::Collider));
        int flags = o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        // Asleep: Bullet leaves its bounds alone until syncCollider moves it.
        o->forceActivationState(ISLAND_SLEEPING);
        bullet.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        c.objects.push_back(std::move(o));
        return c.objects.back().get();
    }

    void buildRail(ColliderSlot& c) {
        const auto& rc = static_cast<const RailCollider&>(*c.collider);
        const auto* t = rc.object().getComponent<TrackPiece>();
        if (!t) return;
        const auto& s = t->samples();
        size_t i = 0;
        while (i + 1 < s.size()) {
            size_t j = i + 1;
            while (j + 1 < s.size() && s[j + 1].distance - s[i].distance <= kRailChunk) ++j;
            // A straight piece has samples only at its ends; a box hundreds of metres
            // long makes short rays miss it, so long chords are cut into chunks too.
            const Vec3 from = s[i].point, to = s[j].point;
            const int chunks = std::max(1, static_cast<int>(std::ceil(glm::length(to - from) / kRailChunk)));
            for (int k = 0; k < chunks; ++k) {
                addRailBox(c, rc, glm::mix(from, to, float(k) / chunks), glm::mix(from, to, float(k + 1) / chunks));
            }
            i = j;
        }
    }

    void addRailBox(ColliderSlot& c, const RailCollider& rc, Vec3 a, Vec3 b) {
        const Vec3 d = b - a;
        const float len = glm::length(d);
        if (len <= 1e-4f) return;
        const Vec3 f = d / len;
        Vec3 side = glm::cross(kUp, f);
        if (glm::length(side) < 1e-4f) side = kRight;
        side = glm::normalize(side);
        const Vec3 up = glm::normalize(glm::cross(f, side));
        const glm::mat3 basis(side, up, f);
        const Quat q = glm::quat_cast(basis);
        const float depth = std::max(rc.depth, 0.01f);
        // A little longer than the chord so that neighbouring boxes overlap on curves.
        const Vec3 half(std::max(rc.width, 0.01f) * 0.5f, depth * 0.5f, len * 0.5f + 0.05f);
        c.shapes.push_back(std::make_unique<btBoxShape>(bt(half)));
        const Vec3 centre = (a + b) * 0.5f - up * (depth * 0.5f);
        newObject(c, c.shapes.back().get(), pose(centre, q));
    }

    /// Puts a collider where it belongs now: out, on its own, or in its body.
    void syncCollider(ColliderSlot& c) {
        Collider& col = *c.collider;
        Place want = Place::None;
        int owner = -1;
        const bool rail = col.shapeKind() == ShapeKind::Rail;
        if (inPlay(col)) {
            const SceneObject& o = col.object();
            if (!c.ownerKnown || bodiesChanged || o.parent() != c.parentSeen || o.localScale() != c.localScaleSeen) {
                const Rigidbody* b = col.attachedRigidbody();
                c.ownerSeen = b && b->slot_ >= 0 ? b->slot_ : -1;
                c.parentSeen = o.parent();
                c.localScaleSeen = o.localScale();
                c.scale = glm::abs(o.lossyScale());
                c.ownerKnown = true;
            }
            owner = c.ownerSeen;
            want = (col.isTrigger || owner < 0 || rail) ? Place::Own : Place::Child;
        } else {
            c.ownerKnown = false;  // looked up afresh when it comes back
        }
        const ShapeKey key = want == Place::None ? c.key : keyOf(col);
        const bool changed = want != c.place || owner != c.owner || col.isTrigger != c.trigger || !(key == c.key);
        if (changed) {
            detachCollider(c);
            if (BodySlot* old = bodyAt(c.owner)) old->dirty = true;
            c.owner = owner;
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
                    colliderPose(col, c.lastPos, c.lastRot);
                    newObject(c, c.shapes[0].get(), pose(c.lastPos, c.lastRot));
                }
            } else if (want == Place::Child) {
                if (BodySlot* b = bodyAt(owner)) b->dirty = true;
            }
        } else if (c.place == Place::Own && !rail && !c.objects.empty()) {
            Vec3 p;
            Quat q;
            colliderPose(col, p, q);
            if (p != c.lastPos || q != c.lastRot) {
                c.lastPos = p;
                c.lastRot = q;
                c.objects[0]->setWorldTransform(pose(p, q));
                bullet.updateSingleAabb(c.objects[0].get());
            }
        }
    }

    // --- bodies ----------------------------------------------------------------------------
    Mode modeOf(const Rigidbody& b) const {
        if (RailCar* car = trains.carrierOf(b)) return &car->object() == &b.object() ? Mode::Rail : Mode::Carried;
        return b.isKinematic ? Mode::Kinematic : Mode::Dynamic;
    }

    void rebuildBody(BodySlot& b) {
        Rigidbody& body = *b.body;
        if (b.inWorld) {
            bullet.removeRigidBody(b.rb.get());
            b.inWorld = false;
        }
        b.children.clear();
        for (auto& c : colliders) {
            if (c && c->place == Place::Child && c->owner == b.index) b.children.push_back(c->index);
        }
        std::sort(b.children.begin(), b.children.end(), [&](int x, int y) {
            return colliders[static_cast<size_t>(x)]->serial < colliders[static_cast<size_t>(y)]->serial;
        });
        // No dynamic AABB tree: ray casts and pair tests walk the few children
        // directly, without the tree's scratch allocations.
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
        const Vec3 bp = body.object().position();
        const Quat bq = body.object().rotation();
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderSlot& c = *colliders[static_cast<size_t>(b.children[i])];
            c.child = static_cast<int>(i);
            relativePose(*c.collider, body.object(), c.lastPos, c.lastRot);
            b.compound->addChildShape(pose(c.lastPos, c.lastRot),
                                      c.shapes.empty() ? b.placeholder.get() : c.shapes[0].get());
        }
        btCollisionShape* shape = b.children.empty() ? static_cast<btCollisionShape*>(b.placeholder.get())
                                                     : static_cast<btCollisionShape*>(b.compound.get());
        const bool dynamic = b.mode == Mode::Dynamic;
        const float mass = dynamic ? std::max(body.mass, 0.001f) : 0.f;
        btVector3 inertia(0, 0, 0);
        if (dynamic) shape->calculateLocalInertia(mass, inertia);
        if (!b.rb) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            b.rb = std::make_unique<btRigidBody>(info);
            b.rb->setUserIndex(b.index);
            b.rb->setUserIndex2(static_cast<int>(Kind::Body));
        } else {
            b.rb->setCollisionShape(shape);
            b.rb->setMassProps(mass, inertia);
        }
        int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.rb->setCollisionFlags(flags);
        b.rb->setWorldTransform(pose(bp, bq));
        b.rb->setInterpolationWorldTransform(pose(bp, bq));
        b.rb->updateInertiaTensor();
        b.rb->forceActivationState(DISABLE_DEACTIVATION);
        bullet.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        b.dirty = false;
        b.lastPos = bp;
        b.lastRot = bq;
        b.hasPose = true;
    }
};

namespace {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return o0 && o1 && impl->wantPair(o0, o1);
}

}  // namespace

// =====================================================================================
// [SECTION] Joining and leaving
// =====================================================================================

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<PhysicsImpl>()) {
    setGravity(gravity_);
}

PhysicsWorld::~PhysicsWorld() {
    if (world_.physics() == this) world_.setPhysics(nullptr);
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::install(World& world) {
    auto p = std::make_shared<PhysicsWorld>(world);
    world.setPhysics(p.get());
    world.setService<PhysicsWorld>(p);
    // Components that went live before the physics world existed.
    world.forEachObject([&](SceneObject& o) {
        for (auto& c : o.components()) {
            if (c->destroyed() || !c->isLive()) continue;
            if (auto* x = dynamic_cast<TrackPiece*>(c.get())) p->add(*x);
            if (auto* x = dynamic_cast<Rigidbody*>(c.get())) p->add(*x);
            if (auto* x = dynamic_cast<Collider*>(c.get())) p->add(*x);
            if (auto* x = dynamic_cast<RailCar*>(c.get())) p->add(*x);
        }
    });
    return p;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->bullet.setGravity(bt(g));
}

void PhysicsWorld::add(Collider& c) {
    if (c.slot_ >= 0) return;
    auto& im = *impl_;
    int index;
    if (!im.freeColliders.empty()) {
        index = im.freeColliders.back();
        im.freeColliders.pop_back();
    } else {
        index = static_cast<int>(im.colliders.size());
        im.colliders.emplace_back();
    }
    auto s = std::make_unique<ColliderSlot>();
    s->collider = &c;
    s->serial = im.nextSerial++;
    s->index = index;
    c.slot_ = index;
    im.colliders[static_cast<size_t>(index)] = std::move(s);
    im.syncCollider(*im.colliders[static_cast<size_t>(index)]);
}

void PhysicsWorld::add(Rigidbody& b) {
    if (b.slot_ >= 0) return;
    auto& im = *impl_;
    int index;
    if (!im.freeBodies.empty()) {
        index = im.freeBodies.back();
        im.freeBodies.pop_back();
    } else {
        index = static_cast<int>(im.bodies.size());
        im.bodies.emplace_back();
    }
    auto s = std::make_unique<BodySlot>();
    s->body = &b;
    s->serial = im.nextSerial++;
    s->index = index;
    s->placeholder = std::make_unique<btSphereShape>(0.01f);
    b.slot_ = index;
    im.bodies[static_cast<size_t>(index)] = std::move(s);
    im.bodiesChanged = true;
    // Colliders already joined below it belong to it now.
    for (Collider* c : b.object().getComponentsInChildren<Collider>(true)) {
        if (ColliderSlot* s = im.colliderAt(c->slot_); s && s->collider == c) {
            s->ownerKnown = false;
            im.syncCollider(*s);
        }
    }
}

void PhysicsWorld::add(TrackPiece& t) {
    for (auto& r : impl_->tracks)
        if (r.get() == &t) return;
    impl_->tracks.emplace_back(&t);
    impl_->trains.addTrack(t);
}

void PhysicsWorld::add(RailCar& r) { impl_->trains.addCar(r); }

void PhysicsWorld::add(Joint&) {
    // Joints are read from the cars' objects each step (Trains).
}

void PhysicsWorld::forget(const Trackable& thing) {
    auto& im = *impl_;
    impl_->trains.forget(thing);
    if (auto* c = dynamic_cast<const Collider*>(&thing)) {
        ColliderSlot* s = im.colliderAt(c->slot_);
        if (!s || s->collider != c) return;
        const int index = s->index;
        im.detachCollider(*s);
        // A destroyed collider's contacts end without an exit: its component is gone.
        auto gone = [&](const Contact& k) { return k.slotA == index || k.slotB == index; };
        im.previous.erase(std::remove_if(im.previous.begin(), im.previous.end(), gone), im.previous.end());
        im.colliders[static_cast<size_t>(index)].reset();
        im.freeColliders.push_back(index);
        const_cast<Collider*>(c)->slot_ = -1;
        return;
    }
    if (auto* b = dynamic_cast<const Rigidbody*>(&thing)) {
        BodySlot* s = im.bodyAt(b->slot_);
        if (!s || s->body != b) return;
        const int index = s->index;
        if (s->inWorld) im.bullet.removeRigidBody(s->rb.get());
        im.bodies[static_cast<size_t>(index)].reset();
        im.freeBodies.push_back(index);
        const_cast<Rigidbody*>(b)->slot_ = -1;
        im.bodiesChanged = true;
        for (auto& c : im.colliders) {
            if (c && c->ownerSeen == index) c->ownerKnown = false;
            if (c && c->owner == index) {
                c->owner = -1;
                c->place = Place::None;
                c->child = -1;
                im.syncCollider(*c);
            }
        }
        return;
    }
    if (auto* t = dynamic_cast<const TrackPiece*>(&thing)) {
        auto& v = im.tracks;
        v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<TrackPiece>& r) { return !r || r.get() == t; }),
                v.end());
    }
}

// =====================================================================================
// [SECTION] Step
// =====================================================================================

namespace {

void applyFactors(btRigidBody& rb, int constraints) {
    auto f = [&](int bit) { return (constraints & bit) ? 0.f : 1.f; };
    rb.setLinearFactor(btVector3(f(Freeze::PositionX), f(Freeze::PositionY), f(Freeze::PositionZ)));
    rb.setAngularFactor(btVector3(f(Freeze::RotationX), f(Freeze::RotationY), f(Freeze::RotationZ)));
}

float damping(float perSecond) { return std::clamp(1.f - std::exp(-std::max(perSecond, 0.f)), 0.f, 1.f); }

}  // namespace

void PhysicsWorld::step(World& /*world*/, float dt) {
    auto& im = *impl_;
    ++steps_;
    if (dt <= 0.f) return;

    // 1. Bring track, colliders and bodies up to date.
    for (auto& t : im.tracks)
        if (TrackPiece* p = t.get(); p && p->refresh()) im.trains.trackMoved();
    for (auto& b : im.bodies) {
        if (!b) continue;
        if (const bool live = inPlay(*b->body); live != b->live) {
            b->live = live;
            im.bodiesChanged = true;
        }
        const Mode m = im.modeOf(*b->body);
        if (m != b->mode) {
            b->mode = m;
            b->dirty = true;
        }
    }
    for (auto& c : im.colliders)
        if (c) im.syncCollider(*c);
    im.bodiesChanged = false;

    // 2. Trains move along the rails; their bodies become kinematic poses.
    im.trains.step(dt, gravity_);

    for (auto& bp : im.bodies) {
        if (!bp) continue;
        BodySlot& b = *bp;
        Rigidbody& body = *b.body;
        if (!b.live) {
            if (b.inWorld) {
                im.bullet.removeRigidBody(b.rb.get());
                b.inWorld = false;
                b.dirty = true;
            }
            continue;
        }
        if (b.dirty || !b.inWorld) im.rebuildBody(b);
        else im.refreshChildren(b);
        btRigidBody& rb = *b.rb;
        const Vec3 p = body.object().position();
        const Quat q = body.object().rotation();
        if (b.mode == Mode::Dynamic) {
            // The game may have moved the object since the last write-back.
            if (glm::length(p - b.lastPos) > 1e-5f || std::abs(glm::dot(q, b.lastRot)) < 0.999999f) {
                rb.setWorldTransform(pose(p, q));
                rb.setInterpolationWorldTransform(pose(p, q));
            }
            applyFactors(rb, body.constraints);
            rb.setGravity(body.useGravity ? bt(gravity_) : btVector3(0, 0, 0));
            rb.setDamping(damping(body.drag), damping(body.angularDrag));
            auto mask = [&](Vec3 v, int x, int y, int z) {
                return Vec3(body.constraints & x ? 0.f : v.x, body.constraints & y ? 0.f : v.y,
                            body.constraints & z ? 0.f : v.z);
            };
            rb.setLinearVelocity(bt(mask(body.velocity, Freeze::PositionX, Freeze::PositionY, Freeze::PositionZ)));
            rb.setAngularVelocity(
                bt(mask(body.angularVelocity, Freeze::RotationX, Freeze::RotationY, Freeze::RotationZ)));
            rb.clearForces();
            rb.applyCentralForce(bt(body.force_));
            rb.applyTorque(bt(body.torque_));
            b.moveVelocity = body.velocity;
        } else {
            b.moveVelocity = b.hasPose ? (p - b.lastPos) / dt : Vec3(0.f);
            rb.setWorldTransform(pose(p, q));
            b.lastPos = p;
            b.lastRot = q;
            b.hasPose = true;
        }
    }

    // 3. Dynamic bodies move.
    im.bullet.stepSimulation(dt, 0, dt);

    for (auto& bp : im.bodies) {
        if (!bp || !bp->inWorld) continue;
        BodySlot& b = *bp;
        Rigidbody& body = *b.body;
        if (b.mode == Mode::Dynamic) {
            btRigidBody& rb = *b.rb;
            const btTransform& t = rb.getWorldTransform();
            const Vec3 p = ih3(t.getOrigin());
            const Quat q = glm::normalize(ihq(t.getRotation()));
            body.object().setPosition(p);
            body.object().setRotation(q);
            b.lastPos = body.object().position();
            b.lastRot = body.object().rotation();
            body.velocity = ih3(rb.getLinearVelocity());
            Vec3 w = ih3(rb.getAngularVelocity());
            const float wl = glm::length(w);
            if (wl > body.maxAngularVelocity && wl > 0.f) {
                w *= std::max(body.maxAngularVelocity, 0.f) / wl;
                rb.setAngularVelocity(bt(w));
            }
            body.angularVelocity = w;
            b.moveVelocity = body.velocity;
        } else if (b.mode == Mode::Carried) {
            if (RailCar* car = im.trains.carrierOf(body)) {
                if (auto* cb = car->getComponent<Rigidbody>()) {
                    body.velocity = cb->velocity;
                    body.angularVelocity = cb->angularVelocity;
                }
            }
        }
        body.clearForces();
    }

    // 4. Notices.
    collectContacts();
    dispatchNotices();
}

// =====================================================================================
// [SECTION] Contacts and notices
// =====================================================================================

void PhysicsWorld::collectContacts() {
    auto& im = *impl_;
    im.current.clear();
    auto resolve = [&](const btCollisionObject* o, int childIndex) -> int {
        if (o->getUserIndex2() == static_cast<int>(Kind::Collider)) return o->getUserIndex();
        const BodySlot* b = im.bodyAt(o->getUserIndex());
        if (!b || childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) return -1;
        return b->children[static_cast<size_t>(childIndex)];
    };
    const int n = im.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > kTouchDistance) continue;
            int s0 = resolve(m->getBody0(), pt.m_index0);
            int s1 = resolve(m->getBody1(), pt.m_index1);
            ColliderSlot* c0 = im.colliderAt(s0);
            ColliderSlot* c1 = im.colliderAt(s1);
            if (!c0 || !c1 || c0 == c1) continue;
            Contact k0;
            const uint64_t id0 = c0->collider->object().id(), id1 = c1->collider->object().id();
            const bool swap = id1 < id0 || (id1 == id0 && c1->serial < c0->serial);
            Vec3 normal = ih3(pt.m_normalWorldOnB);  // from body1 towards body0
            Vec3 point = ih3(pt.getPositionWorldOnB());
            if (swap) {
                std::swap(c0, c1);
                normal = -normal;
            }
            k0.idA = c0->collider->object().id();
            k0.idB = c1->collider->object().id();
            k0.serA = c0->serial;
            k0.serB = c1->serial;
            k0.slotA = c0->index;
            k0.slotB = c1->index;
            k0.trigger = c0->trigger || c1->trigger;
            k0.points[0] = {point, normal, pt.getDistance()};  // normal: from B towards A
            k0.count = 1;
            im.current.push_back(k0);
        }
    }
    std::sort(im.current.begin(), im.current.end());
    // Merge the points of one pair.
    size_t out = 0;
    for (size_t i = 0; i < im.current.size(); ++i) {
        if (out > 0 && im.current[out - 1].sameKey(im.current[i])) {
            Contact& d = im.current[out - 1];
            if (d.count < 4) d.points[d.count++] = im.current[i].points[0];
        } else {
            im.current[out++] = im.current[i];
        }
    }
    im.current.resize(out);

    // Rail-bound trains do not pass through each other: touching solids of two
    // cars of different trains become a bump, applied at the next step.
    for (const Contact& k : im.current) {
        if (k.trigger) continue;
        const BodySlot* a = im.bodyAt(im.colliders[static_cast<size_t>(k.slotA)]->owner);
        const BodySlot* b = im.bodyAt(im.colliders[static_cast<size_t>(k.slotB)]->owner);
        if (!a || !b || (a->mode != Mode::Rail && a->mode != Mode::Carried) ||
            (b->mode != Mode::Rail && b->mode != Mode::Carried))
            continue;
        RailCar* ca = im.trains.carrierOf(*a->body);
        RailCar* cb = im.trains.carrierOf(*b->body);
        if (ca && cb && ca != cb) im.trains.bump(*ca, *cb, k.points[0].normal);
    }
}

namespace {

template <class F>
void forEachReceiver(World& world, SceneObject& object, const char* call, F&& f) {
    // By index: a handler may add components to the object.
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (!c->isLive()) continue;
        world.guard(*c, call, [&] { f(*c); });
    }
}

}  // namespace

void PhysicsWorld::dispatchNotices() {
    auto& im = *impl_;
    im.enters.clear();
    im.stays.clear();
    im.exits.clear();
    // Both lists are sorted by the same key: walk them together.
    size_t i = 0, j = 0;
    while (i < im.current.size() || j < im.previous.size()) {
        if (j >= im.previous.size() || (i < im.current.size() && im.current[i] < im.previous[j])) {
            im.enters.push_back(im.current[i]);
            if (im.current[i].trigger) im.stays.push_back(im.current[i]);
            ++i;
        } else if (i >= im.current.size() || im.previous[j] < im.current[i]) {
            im.exits.push_back(im.previous[j]);
            ++j;
        } else {
            if (im.current[i].trigger) im.stays.push_back(im.current[i]);
            ++i;
            ++j;
        }
    }

    enum class Note { Enter, Stay, Exit };
    auto deliver = [&](Contact& k, Note note) {
        ColliderSlot* a = im.colliderAt(k.slotA);
        ColliderSlot* b = im.colliderAt(k.slotB);
        if (!a || !b || a->serial != k.serA || b->serial != k.serB) return false;
        if (note != Note::Exit && (!inPlay(*a->collider) || !inPlay(*b->collider))) return false;
        for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
            ColliderSlot& self = sideIndex == 0 ? *a : *b;
            ColliderSlot& other = sideIndex == 0 ? *b : *a;
            SceneObject& selfObject = self.collider->object();
            BodySlot* selfBody = im.bodyAt(self.owner);
            SceneObject* bodyObject = selfBody ? &selfBody->body->object() : nullptr;
            if (bodyObject == &selfObject) bodyObject = nullptr;
            if (k.trigger) {
                Collider& o = *other.collider;
                const char* call = note == Note::Enter ? "onTriggerEnter" : note == Note::Stay ? "onTriggerStay" : "onTriggerExit";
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
                BodySlot* otherBody = im.bodyAt(other.owner);
                col.rigidbody = otherBody ? otherBody->body : nullptr;
                col.object = &other.collider->object();
                const Vec3 vo = otherBody ? otherBody->moveVelocity : Vec3(0.f);
                const Vec3 vs = selfBody ? selfBody->moveVelocity : Vec3(0.f);
                col.relativeVelocity = vo - vs;
                if (note == Note::Enter) {
                    col.contactCount = k.count;
                    for (int p = 0; p < k.count; ++p) {
                        col.contacts[static_cast<size_t>(p)] = k.points[p];
                        if (sideIndex == 1) col.contacts[static_cast<size_t>(p)].normal = -k.points[p].normal;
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

    for (Contact& k : im.enters) {
        if (!deliver(k, Note::Enter)) k.dropped = true;
    }
    for (Contact& k : im.stays) deliver(k, Note::Stay);
    for (Contact& k : im.exits) deliver(k, Note::Exit);

    // What was never announced is not remembered, so it can still enter later.
    im.previous.clear();
    size_t e = 0;
    for (const Contact& k : im.current) {
        while (e < im.enters.size() && im.enters[e] < k) ++e;
        if (e < im.enters.size() && im.enters[e].sameKey(k) && im.enters[e].dropped) continue;
        im.previous.push_back(k);
    }
}

// =====================================================================================
// [SECTION] Ray casts
// =====================================================================================

namespace {

struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsImpl* impl;
    bool hitTriggers;
    int child = -1;
    NearestRay(const btVector3& from, const btVector3& to, const PhysicsImpl* i, bool triggers)
        : ClosestRayResultCallback(from, to), impl(i), hitTriggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o) return false;
        if (o->getUserIndex2() == static_cast<int>(Kind::Body)) {
            const BodySlot* b = impl->bodyAt(o->getUserIndex());
            return b && !b->children.empty();
        }
        const ColliderSlot* c = impl->colliderAt(o->getUserIndex());
        return c && (hitTriggers || !c->trigger);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out, bool hitTriggers) const {
    out = RaycastHit{};
    const float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0.f)) return false;
    const Vec3 dir = direction / len;
    const btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    NearestRay cb(from, to, impl_.get(), hitTriggers);
    impl_->bullet.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.m_collisionObject) return false;
    const btCollisionObject* o = cb.m_collisionObject;
    int slot = -1;
    if (o->getUserIndex2() == static_cast<int>(Kind::Collider)) {
        slot = o->getUserIndex();
    } else if (const BodySlot* b = impl_->bodyAt(o->getUserIndex());
               b && cb.child >= 0 && cb.child < static_cast<int>(b->children.size())) {
        slot = b->children[static_cast<size_t>(cb.child)];
    }
    const ColliderSlot* c = impl_->colliderAt(slot);
    if (!c) return false;
    out.collider = c->collider;
    out.object = &c->collider->object();
    if (const BodySlot* b = impl_->bodyAt(c->owner)) out.rigidbody = b->body;
    out.point = ih3(cb.m_hitPointWorld);
    out.normal = ih3(cb.m_hitNormalWorld);
    out.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

}  // namespace ih
