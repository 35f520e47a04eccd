// [SECTION] Joining and leaving
// [SECTION] The step
// [SECTION] Sync: components -> Bullet
// [SECTION] Write-back: Bullet -> components
// [SECTION] Trains that touch

#include "engine/physics/FixedStep.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TrackPiece.h"

namespace ih::phys {

namespace {

void applyFactors(btRigidBody& rb, int constraints) {
    auto f = [&](int bit) { return (constraints & bit) ? 0.f : 1.f; };
    rb.setLinearFactor(btVector3(f(Freeze::PositionX), f(Freeze::PositionY), f(Freeze::PositionZ)));
    rb.setAngularFactor(
        btVector3(f(Freeze::RotationX), f(Freeze::RotationY), f(Freeze::RotationZ)));
}

// A train's leading face is swept from this far inside the car, so that a
// solid it already presses on is found again, metres.
constexpr float kSweepBackoff = 0.1f;
// How far a train presses into what stops it: enough for the contact to count.
constexpr float kPress = 0.005f;
// The swept face is this much smaller than the car all round, so that the ground
// or a platform edge merely touching the car does not stop it, metres.
constexpr float kFaceInset = 0.05f;

struct FaceSweep : btCollisionWorld::ClosestConvexResultCallback {
    const BulletScene& scene;
    btVector3 dir;
    FaceSweep(const BulletScene& s, const btVector3& from, const btVector3& to, btVector3 d)
        : ClosestConvexResultCallback(from, to), scene(s), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o && scene.blocksTrains(o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        const btVector3 n =
            inWorld ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Only what stands across the way: not a floor or a wall alongside.
        if (std::abs(n.dot(dir)) < 0.5f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, inWorld);
    }
};

float damping(float perSecond) {
    return std::clamp(1.f - std::exp(-std::max(perSecond, 0.f)), 0.f, 1.f);
}

}  // namespace

FixedStep::FixedStep(BulletScene& scene, Contacts& contacts) : scene_(scene), contacts_(contacts) {}

// =====================================================================================
// [SECTION] Joining and leaving
// =====================================================================================

void FixedStep::addTrack(TrackPiece& t) {
    for (auto& r : tracks_)
        if (r.get() == &t) return;
    tracks_.emplace_back(&t);
    trains_.addTrack(t);
}

void FixedStep::addCar(RailCar& r) { trains_.addCar(r); }

void FixedStep::jointsChanged() {
    trains_.componentsChanged();
    ++componentsGeneration_;
}

void FixedStep::forget(const Trackable& thing) {
    trains_.forget(thing);
    if (auto* t = dynamic_cast<const TrackPiece*>(&thing)) {
        auto& v = tracks_;
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](const Ref<TrackPiece>& r) { return !r || r.get() == t; }),
                v.end());
    }
}

// =====================================================================================
// [SECTION] The step
// =====================================================================================

void FixedStep::run(float dt, Vec3 gravity) {
    // 1. Bring track, colliders and bodies up to date.
    syncComponents();

    // 2. Trains move along the rails; their bodies become kinematic poses.
    trains_.step(dt, gravity, this);
    followTrains();
    placeBodies(dt, gravity);

    // 3. Dynamic bodies move.
    scene_.bullet.stepSimulation(dt, 0, dt);
    scene_.keepTreesBalanced();
    writeBack();

    // 4. Notices.
    contacts_.collect();
    bumpTrains();
    contacts_.notify();
}

// =====================================================================================
// [SECTION] Sync: components -> Bullet
// =====================================================================================

RailCar* FixedStep::carrierOf(BodySlot& b) {
    // The chain of parents changes only with the world's structure.
    const uint64_t structure = scene_.structure();
    const long generation = trains_.generation() + componentsGeneration_;
    // Nor can the car stop being live or go away without moving the structure on: while
    // neither moved, the answer is the one kept, and neither the car nor its reference
    // is read.
    if (structure != 0 && structure == b.carrierStructure && generation == b.carrierGeneration)
        return b.carrierKept;
    const uintptr_t chain = structure != 0 && structure == b.carrierStructure
                                ? b.carrierChain
                                : chainOf(b.body->object());
    b.carrierStructure = structure;
    RailCar* car = b.carrier.get();
    if (chain != b.carrierChain || generation != b.carrierGeneration || (car && !car->isLive())) {
        car = Trains::carrierOf(*b.body);
        b.carrier = car;
        b.carrierBody = car ? car->object().getComponent<Rigidbody>() : nullptr;
        b.carrierChain = chain;
        b.carrierGeneration = generation;
    }
    b.carrierKept = car;
    return car;
}

Mode FixedStep::modeOf(BodySlot& b) {
    if (RailCar* car = carrierOf(b))
        return &car->object() == &b.body->object() ? Mode::Rail : Mode::Carried;
    return b.body->isKinematic ? Mode::Kinematic : Mode::Dynamic;
}

void FixedStep::syncComponents() {
    for (auto& t : tracks_)
        if (TrackPiece* p = t.get(); p && p->refresh()) trains_.trackMoved();
    // Whether a body is in play changes only with the world's structure.
    const uint64_t structure = scene_.structure();
    const bool sameStructure = structure != 0 && structure == bodiesStructure_;
    bodiesStructure_ = structure;
    if (!sameStructure) {
        for (auto& b : scene_.bodies) {
            if (b && inPlay(*b->body) != b->live) scene_.bodiesChanged = true;
        }
    }
    if (scene_.bodiesChanged) {
        // A body joined, left or changed its live state: carriers and cars'
        // bodies and couplings are looked up again.
        trains_.componentsChanged();
        ++componentsGeneration_;
    }
    for (auto& b : scene_.bodies) {
        if (!b) continue;
        if (!sameStructure || scene_.bodiesChanged) b->live = inPlay(*b->body);
        const Mode m = modeOf(*b);
        if (m != b->mode) {
            b->mode = m;
            b->dirty = true;
        }
    }
    scene_.syncColliders(scene_.structure());
    scene_.bodiesChanged = false;
}

void FixedStep::followTrains() {
    // Triggers of rail cars (a rear detector) are objects of their own: they go
    // where the train has just put them, not where it stood before the step.
    for (ColliderSlot* c : scene_.bodyOwned) {
        if (c->place != Place::Own || c->owner < 0) continue;
        const BodySlot* b = scene_.bodyAt(c->owner);
        if (b && (b->mode == Mode::Rail || b->mode == Mode::Carried)) scene_.followPose(*c);
    }
}

void FixedStep::placeBodies(float dt, Vec3 gravity) {
    for (auto& bp : scene_.bodies) {
        if (!bp) continue;
        BodySlot& b = *bp;
        Rigidbody& body = *b.body;
        if (!b.live) {
            if (b.inWorld) {
                scene_.bullet.removeRigidBody(b.rb.get());
                b.inWorld = false;
                b.dirty = true;
            }
            if (b.outside) {
                b.outside = false;
                b.dirty = true;
            }
            continue;
        }
        bool reshaped = false;
        if (b.dirty || (!b.inWorld && !b.outside)) {
            scene_.rebuildBody(b);
            reshaped = true;
        } else if (b.inWorld) {
            reshaped = scene_.refreshChildren(b);
        }
        btRigidBody& rb = *b.rb;
        const Vec3 p = body.object().position();
        const Quat q = body.object().rotation();
        if (b.mode == Mode::Dynamic) {
            // The game may have moved the object since the last write-back.
            if (glm::length(p - b.lastPos) > 1e-5f ||
                std::abs(glm::dot(q, b.lastRot)) < 0.999999f) {
                rb.setWorldTransform(pose(p, q));
                rb.setInterpolationWorldTransform(pose(p, q));
            }
            applyFactors(rb, body.constraints);
            rb.setGravity(body.useGravity ? bt(gravity) : btVector3(0, 0, 0));
            rb.setDamping(damping(body.drag), damping(body.angularDrag));
            auto mask = [&](Vec3 v, int x, int y, int z) {
                return Vec3(body.constraints & x ? 0.f : v.x, body.constraints & y ? 0.f : v.y,
                            body.constraints & z ? 0.f : v.z);
            };
            rb.setLinearVelocity(
                bt(mask(body.velocity, Freeze::PositionX, Freeze::PositionY, Freeze::PositionZ)));
            rb.setAngularVelocity(bt(mask(body.angularVelocity, Freeze::RotationX,
                                          Freeze::RotationY, Freeze::RotationZ)));
            rb.clearForces();
            rb.applyCentralForce(bt(body.pendingForce()));
            rb.applyTorque(bt(body.pendingTorque()));
            b.moveVelocity = body.velocity;
        } else {
            const bool moved = reshaped || !b.hasPose || p != b.lastPos || q != b.lastRot;
            b.moveVelocity = b.hasPose ? (p - b.lastPos) / dt : Vec3(0.f);
            // Only what moves has its bounds brought up to date and its pairs
            // tested: a standing body sleeps until the game or a train moves it.
            if (moved) {
                rb.setWorldTransform(pose(p, q));
                if (rb.getActivationState() == ISLAND_SLEEPING)
                    rb.forceActivationState(DISABLE_DEACTIVATION);
            } else if (rb.getActivationState() != ISLAND_SLEEPING) {
                rb.forceActivationState(ISLAND_SLEEPING);
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
                rb.setInterpolationWorldTransform(rb.getWorldTransform());
            }
            b.lastPos = p;
            b.lastRot = q;
            b.hasPose = true;
        }
    }
}

bool FixedStep::facePath(const Rigidbody& body, Vec3 direction, float distance,
                         FaceSweepPath& out) {
    const BodySlot* b = scene_.slotOf(body);
    if (!b || !b->inWorld || b->children.empty() || !b->compound) return false;
    // The car's solids in its own axes; the face is the side it moves towards.
    btVector3 mn, mx;
    b->compound->getAabb(btTransform::getIdentity(), mn, mx);
    const Vec3 lo = ih3(mn), hi = ih3(mx);
    const Quat q = body.object().rotation();
    const Vec3 local = glm::inverse(q) * direction;
    const float sign = local.z >= 0.f ? 1.f : -1.f;
    const Vec3 half((hi.x - lo.x) * 0.5f - kFaceInset, (hi.y - lo.y) * 0.5f - kFaceInset, 0.01f);
    if (half.x <= 0.f || half.y <= 0.f) return false;
    const float faceZ = sign > 0.f ? hi.z : lo.z;
    const Vec3 start((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f,
                     faceZ - sign * (kSweepBackoff + half.z));
    out.from = body.object().position() + q * start;
    out.reach = kSweepBackoff + distance;
    out.to = out.from + direction * out.reach;
    out.half = half;
    out.rotation = q;
    btBoxShape face(bt(half));
    btVector3 amin, amax, bmin, bmax;
    face.getAabb(pose(out.from, q), amin, amax);
    face.getAabb(pose(out.to, q), bmin, bmax);
    amin.setMin(bmin);
    amax.setMax(bmax);
    out.lo = ih3(amin);
    out.hi = ih3(amax);
    return true;
}

bool FixedStep::sweepBounds(const Rigidbody& body, Vec3 direction, float distance, Vec3& lo,
                            Vec3& hi) {
    FaceSweepPath path;
    if (!facePath(body, direction, distance, path)) return false;
    lo = path.lo;
    hi = path.hi;
    return true;
}

bool FixedStep::anyIn(Vec3 lo, Vec3 hi) { return scene_.anyBlockerIn(bt(lo), bt(hi)); }

float FixedStep::clearance(const Rigidbody& body, Vec3 direction, float distance) {
    FaceSweepPath path;
    if (!facePath(body, direction, distance, path)) return distance;
    // Most steps nothing stands near a car's face: far cheaper than the sweep.
    if (!scene_.anyBlockerIn(bt(path.lo), bt(path.hi))) return distance;
    btBoxShape face(bt(path.half));
    const Quat q = path.rotation;
    FaceSweep sweep(scene_, bt(path.from), bt(path.to), bt(direction));
    scene_.bullet.convexSweepTest(&face, pose(path.from, q), pose(path.to, q), sweep);
    if (!sweep.hasHit()) return distance;
    const float may = sweep.m_closestHitFraction * path.reach - kSweepBackoff + kPress;
    return std::clamp(may, 0.f, distance);
}

// =====================================================================================
// [SECTION] Write-back: Bullet -> components
// =====================================================================================

void FixedStep::writeBack() {
    for (auto& bp : scene_.bodies) {
        if (!bp || !(bp->inWorld || bp->outside)) continue;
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
            if (const Rigidbody* cb = carrierOf(b) ? b.carrierBody.get() : nullptr) {
                body.velocity = cb->velocity;
                body.angularVelocity = cb->angularVelocity;
            }
        }
        body.clearForces();
    }
}

// =====================================================================================
// [SECTION] Trains that touch
// =====================================================================================

void FixedStep::bumpTrains() {
    // Rail-bound trains do not pass through each other: touching solids of two
    // cars of different trains become a bump, applied at the next step.
    for (const Contact& k : contacts_.current()) {
        if (k.trigger) continue;
        BodySlot* a = scene_.bodyAt(scene_.colliders[static_cast<size_t>(k.slotA)]->owner);
        BodySlot* b = scene_.bodyAt(scene_.colliders[static_cast<size_t>(k.slotB)]->owner);
        if (!a || !b || (a->mode != Mode::Rail && a->mode != Mode::Carried) ||
            (b->mode != Mode::Rail && b->mode != Mode::Carried))
            continue;
        RailCar* ca = carrierOf(*a);
        RailCar* cb = carrierOf(*b);
        if (ca && cb && ca != cb) trains_.bump(*ca, *cb, k.points[0].normal);
    }
}

}  // namespace ih::phys
