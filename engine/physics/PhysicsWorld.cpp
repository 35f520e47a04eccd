// [SECTION] Joining and leaving
// [SECTION] Step
// [SECTION] Ray casts

#include "engine/physics/PhysicsWorld.h"

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/FixedStep.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TrackPiece.h"

namespace ih {

using phys::BodySlot;
using phys::bt;
using phys::ColliderSlot;
using phys::ih3;
using phys::Kind;

// =====================================================================================
// [SECTION] Joining and leaving
// =====================================================================================

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world),
      scene_(std::make_unique<phys::BulletScene>()),
      contacts_(std::make_unique<phys::Contacts>(world, *scene_)),
      stepper_(std::make_unique<phys::FixedStep>(*scene_, *contacts_)) {
    // Contacts and FixedStep are handed the objects made before them, so the members' declaration
    // order matters: scene, contacts, stepper. Destruction runs the other way round.
    scene_->world = &world;
    // gravity_ already holds its default from the header; this call passes it on to Bullet's
    // world, which keeps its own value.
    setGravity(gravity_);
}

PhysicsWorld::~PhysicsWorld() {
    // Unhooks only itself: if another stepper has been installed since, that one stays.
    if (world_.physics() == this) world_.setPhysics(nullptr);
}

// The World gets a raw pointer as stepper and the shared one as service; the destructor takes the
// raw one back.
std::shared_ptr<PhysicsWorld> PhysicsWorld::install(World& world) {
    auto p = std::make_shared<PhysicsWorld>(world);
    world.setPhysics(p.get());
    world.setService<PhysicsWorld>(p);
    // Components that went live before the physics world existed.
    world.forEachObject([&](SceneObject& o) {
        for (auto& c : o.components()) {
            // Components that are not live yet are left out; they join through their own onEnable,
            // which by then finds the service.
            if (c->destroyed() || !c->isLive()) continue;
            if (auto* x = dynamic_cast<TrackPiece*>(c.get())) p->add(*x);
            if (auto* x = dynamic_cast<Rigidbody*>(c.get())) p->add(*x);
            if (auto* x = dynamic_cast<Collider*>(c.get())) p->add(*x);
            if (auto* x = dynamic_cast<RailCar*>(c.get())) p->add(*x);
        }
    });
    return p;
}

// Gravity is held twice and both copies must agree: Bullet uses its own, and step() hands gravity_
// to the stepper.
void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    scene_->bullet.setGravity(bt(g));
}

void PhysicsWorld::add(Collider& c) { scene_->addCollider(c); }

void PhysicsWorld::add(Rigidbody& b) { scene_->addBody(b); }

void PhysicsWorld::add(TrackPiece& t) { stepper_->addTrack(t); }

void PhysicsWorld::add(RailCar& r) { stepper_->addCar(r); }

void PhysicsWorld::add(Joint&) {
    // The cars read their couplings when they change (Trains).
    stepper_->jointsChanged();
}

void PhysicsWorld::forget(const Trackable& thing) {
    // The stepper is told about every kind of thing; only colliders and bodies also have an entry
    // in the scene to take out.
    stepper_->forget(thing);
    if (auto* c = dynamic_cast<const Collider*>(&thing)) {
        // A destroyed collider's contacts end without an exit: its component is gone.
        if (const int slot = scene_->removeCollider(*c); slot >= 0) contacts_->forgetCollider(slot);
    } else if (auto* b = dynamic_cast<const Rigidbody*>(&thing)) {
        scene_->removeBody(*b);
    }
}

// =====================================================================================
// [SECTION] Step
// =====================================================================================

void PhysicsWorld::step(World& /*world*/, float dt) {
    // Counts calls, including those with a dt of zero or less, which simulate nothing.
    ++steps_;
    if (dt <= 0.f) return;
    stepper_->run(dt, gravity_);
}

// =====================================================================================
// [SECTION] Ray casts
// =====================================================================================

namespace {

// Closest-hit callback that also remembers which child of a body's compound shape was struck,
// because the hit object alone does not tell which collider it was.
struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
    const phys::BulletScene* scene;
    bool hitTriggers;
    int child = -1;
    NearestRay(const btVector3& from, const btVector3& to, const phys::BulletScene* s,
               bool triggers)
        : ClosestRayResultCallback(from, to), scene(s), hitTriggers(triggers) {}

    // Replaces Bullet's collision group test. A body counts when it has at least one child
    // collider; anything else is looked up as a lone collider, and triggers pass only on request.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o) return false;
        if (o->getUserIndex2() == static_cast<int>(Kind::Body)) {
            const BodySlot* b = scene->bodyAt(o->getUserIndex());
            return b && !b->children.empty();
        }
        const ColliderSlot* c = scene->colliderAt(o->getUserIndex());
        return c && (hitTriggers || !c->trigger);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Bullet reports the child's index of a compound shape as the triangle index. It calls
        // this only for hits no farther than the closest so far, so the last value kept belongs to
        // the final hit; -1 wipes the child of an earlier, farther one.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out,
                           bool hitTriggers) const {
    // Reset first, so a miss leaves an empty hit rather than the caller's old one.
    out = RaycastHit{};
    const float len = glm::length(direction);
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (len < 1e-8f || !(maxDistance > 0.f)) return false;
    // Normalised so that maxDistance is in metres: direction (0, -2, 0) with 10 ends 10 m below
    // the origin, not 20.
    const Vec3 dir = direction / len;
    const btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    NearestRay cb(from, to, scene_.get(), hitTriggers);
    scene_->bullet.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.m_collisionObject) return false;
    const btCollisionObject* o = cb.m_collisionObject;
    // A lone collider's object carries its slot directly. A body's object carries the body's slot,
    // and the child index picks the collider: with children {4, 9}, child 1 gives slot 9.
    int slot = -1;
    if (o->getUserIndex2() == static_cast<int>(Kind::Collider)) {
        slot = o->getUserIndex();
    } else if (const BodySlot* b = scene_->bodyAt(o->getUserIndex());
               b && cb.child >= 0 && cb.child < static_cast<int>(b->children.size())) {
        slot = b->children[static_cast<size_t>(cb.child)];
    }
    const ColliderSlot* c = scene_->colliderAt(slot);
    if (!c) return false;
    out.collider = c->collider;
    out.object = &c->collider->object();
    // A collider without a body leaves out.rigidbody at its default.
    if (const BodySlot* b = scene_->bodyAt(c->owner)) out.rigidbody = b->body;
    out.point = ih3(cb.m_hitPointWorld);
    out.normal = ih3(cb.m_hitNormalWorld);
    // The fraction runs from 0 to 1 over the whole ray: 0.25 of a 40 m ray is 10 m.
    out.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

}  // namespace ih
