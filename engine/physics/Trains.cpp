// [SECTION] Route: the track a train occupies, as a run of pieces
// [SECTION] Binding cars and coupling them into trains
// [SECTION] One step of a train

#include "engine/physics/Trains.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BrakingPrediction.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TrackPiece.h"

namespace ih {

namespace {

// Ends of two pieces closer than this meet (a joint or a switch), metres.
constexpr float kMeetDistance = 0.5f;
// A piece continues another when the direction turns by less than ~45 degrees.
constexpr float kContinueDot = 0.7f;
// How far the route is searched for a coupled car when a train is made, metres.
constexpr float kCouplingSearch = 300.f;
// Route kept behind the last car and ahead of the first, so that a train that
// reverses rolls back over the pieces it came by.
constexpr float kRouteMargin = 25.f;
// A car found this far from where it was put has been moved by the game.
constexpr float kTeleportDistance = 0.01f;

Vec3 upAcross(Vec3 t) {
    Vec3 up = kUp - t * glm::dot(kUp, t);
    const float l = glm::length(up);
    return l > 1e-4f ? up / l : kRight;
}

Quat facingRotation(Vec3 forward, Vec3 up) {
    const Vec3 right = glm::normalize(glm::cross(up, forward));
    const Vec3 trueUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

struct Segment {
    Ref<TrackPiece> piece;
    bool reversed = false;  // the route runs against the piece's own direction
    float length = 0.f;
    double u0 = 0.0;  // route coordinate of the segment's start
    double u1() const { return u0 + static_cast<double>(length); }
};

struct CarSlot {
    int entry = -1;
    float rel = 0.f;     // route coordinate relative to the train's head
    float facing = 1.f;  // +1: the car looks along the route
    float height = 0.f;  // origin above the centre line
    Vec3 lastTangent{0.f};
    // Where the step found the car before it moved the train (advance): the sweep for
    // obstacles asks the same place again.
    bool placed = false;
    Vec3 tangentBefore{0.f};
};

struct Train {
    std::vector<CarSlot> cars;
    std::vector<Segment> route;
    double head = 0.0;
    float speed = 0.f;  // along the route, m/s
    float minRel = 0.f, maxRel = 0.f;
};

}  // namespace

struct Trains::State {
    struct Entry {
        Ref<RailCar> car;
        Ref<Rigidbody> body;
        Ref<Joint> joint;                      // the coupling on the car's object, if any
        bool resolved = false;                 // body and joint looked up since components changed
        const Rigidbody* coupledTo = nullptr;  // the joint's connected body when last seen
        int coupledEntry = -1;                 // the car that body belongs to, live or not
        int leader = -1;                       // entry index of the car it is coupled to
        bool live = false;
        bool bound = false;
        Ref<TrackPiece> piece;
        float distance = 0.f;
        bool against = false;  // car forward runs against the piece direction
        Vec3 lastPos{0.f};
        float wroteAlong = 0.f;  // the speed along the route it was given at the last step
        bool wrote = false;
        bool warned = false;
        int train = -1;
    };
    std::vector<Entry> entries;
    std::vector<Ref<TrackPiece>> tracks;
    struct Near {
        float low;  // the gap to the piece's box
        int index;  // in tracks
    };
    std::vector<Near> nearby;  // kept for bindNearest, so that binding allocates nothing
    std::vector<Train> trains;
    bool dirty = true;
    struct Bump {
        Ref<RailCar> a, b;
        Vec3 normal{0.f};
    };
    std::vector<Bump> bumps;
    long generation = 0;

    // =================================================================================
    // [SECTION] Route: the track a train occupies, as a run of pieces
    // =================================================================================

    static const Segment* segmentAt(const Train& t, double u) {
        const Segment* best = nullptr;
        for (const Segment& s : t.route) {
            best = &s;
            if (u <= s.u1()) break;
        }
        return best;
    }

    static float pieceDistance(const Segment& s, double u) {
        const float local = std::clamp(static_cast<float>(u - s.u0), 0.f, s.length);
        return s.reversed ? s.length - local : local;
    }

    static bool place(const Train& t, double u, Vec3& point, Vec3& tangent,
                      const Segment** seg = nullptr) {
        const Segment* s = segmentAt(t, u);
        if (!s || !s->piece) return false;
        const float d = pieceDistance(*s, u);
        point = s->piece->pointAt(d);
        tangent = s->piece->tangentAt(d) * (s->reversed ? -1.f : 1.f);
        if (seg) *seg = s;
        return true;
    }

    /// The piece in service that continues the route beyond its front (ahead)
    /// or its back; false at a buffer stop.
    bool extend(Train& t, bool ahead) const {
        if (t.route.empty()) return false;
        const Segment& edge = ahead ? t.route.back() : t.route.front();
        if (!edge.piece) return false;
        const TrackPiece& p = *edge.piece;
        // The end we leave and the direction we travel there.
        const bool atPieceEnd = ahead != edge.reversed;
        const Vec3 end = atPieceEnd ? p.endPoint() : p.startPoint();
        const Vec3 travel = (atPieceEnd ? p.tangentAt(p.length()) : -p.tangentAt(0.f));
        TrackPiece* best = nullptr;
        bool bestEntersAtStart = true;
        float bestScore = kContinueDot;
        for (const auto& r : tracks) {
            TrackPiece* q = r.get();
            if (!q || q == &p || !q->inService() || q->length() <= 0.f) continue;
            if (q->boundsGap(end) >= kMeetDistance) continue;  // neither end comes near
            if (glm::length(q->startPoint() - end) < kMeetDistance) {
                const float score = glm::dot(travel, q->tangentAt(0.f));
                if (score > bestScore) {
                    best = q;
                    bestEntersAtStart = true;
                    bestScore = score;
                }
            }
            if (glm::length(q->endPoint() - end) < kMeetDistance) {
                const float score = glm::dot(travel, -q->tangentAt(q->length()));
                if (score > bestScore) {
                    best = q;
                    bestEntersAtStart = false;
                    bestScore = score;
                }
            }
        }
        if (!best) return false;
        Segment s;
        s.piece = best;
        s.length = best->length();
        // Entering at the start we travel along the piece: with the route when
        // ahead, against it when behind.
        s.reversed = ahead ? !bestEntersAtStart : bestEntersAtStart;
        if (ahead) {
            s.u0 = edge.u1();
            t.route.push_back(s);
        } else {
            s.u0 = edge.u0 - static_cast<double>(s.length);
            t.route.insert(t.route.begin(), s);
        }
        return true;
    }

    /// Route coordinate nearest `near` at which the route passes `piece` at
    /// `distance`; the route grows backwards, then forwards, to find it.
    bool locate(Train& t, const TrackPiece* piece, float distance, double near, double& out) const {
        auto scan = [&]() {
            bool found = false;
            double bestGap = std::numeric_limits<double>::max();
            for (const Segment& s : t.route) {
                if (s.piece.get() != piece) continue;
                const double u =
                    s.u0 + static_cast<double>(s.reversed ? s.length - distance : distance);
                if (std::abs(u - near) < bestGap) {
                    bestGap = std::abs(u - near);
                    out = u;
                    found = true;
                }
            }
            return found;
        };
        if (scan()) return true;
        while (t.route.front().u0 > near - kCouplingSearch && extend(t, false)) {
            if (scan()) return true;
        }
        while (t.route.back().u1() < near + kCouplingSearch && extend(t, true)) {
            if (scan()) return true;
        }
        return false;
    }

    /// Keeps the route covering the cars (plus margins); false when the track
    /// ends before the train does.
    bool cover(Train& t, double back, double front) const {
        bool ok = true;
        while (t.route.back().u1() < front) {
            if (!extend(t, true)) {
                ok = false;
                break;
            }
        }
        while (t.route.front().u0 > back) {
            if (!extend(t, false)) {
                ok = false;
                break;
            }
        }
        return ok;
    }

    static void trim(Train& t, double back, double front) {
        while (t.route.size() > 1 && t.route.front().u1() < back) t.route.erase(t.route.begin());
        while (t.route.size() > 1 && t.route.back().u0 > front) t.route.pop_back();
    }

    // =================================================================================
    // [SECTION] Binding cars and coupling them into trains
    // =================================================================================

    int indexOf(const RailCar* car) const {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].car.get() == car) return static_cast<int>(i);
        return -1;
    }

    int leaderOf(Entry& e) const {
        const Joint* j = e.joint.get();
        if (!j || !j->isLive()) return -1;
        const Rigidbody* other = j->connectedBody.get();
        if (!other) return -1;
        if (other != e.coupledTo) {
            // The game coupled it to another body: find that body's car once.
            e.coupledTo = other;
            e.coupledEntry = -1;
            for (const SceneObject* o = &other->object(); o; o = o->parent()) {
                if (const RailCar* r = o->getComponent<RailCar>(); r && r != e.car.get()) {
                    e.coupledEntry = indexOf(r);
                    break;
                }
            }
        }
        const int i = e.coupledEntry;
        return i >= 0 && entries[static_cast<size_t>(i)].live ? i : -1;
    }

    bool bindNearest(Entry& e) {
        RailCar& car = *e.car;
        const Vec3 pos = car.object().position();
        const float radius = std::max(car.searchRadius, 0.f);
        // Pieces whose boxes come within reach, nearest box first: once a box lies
        // farther than the best gap found, no piece after it can be nearer. Among
        // pieces equally near the one added last wins.
        nearby.clear();
        for (size_t i = 0; i < tracks.size(); ++i) {
            const TrackPiece* p = tracks[i].get();
            if (!p || !p->inService() || p->length() <= 0.f) continue;
            const float low = p->boundsGap(pos);
            if (low <= radius) nearby.push_back({low, static_cast<int>(i)});
        }
        std::sort(nearby.begin(), nearby.end(), [](const Near& a, const Near& b) {
            return a.low < b.low || (a.low == b.low && a.index > b.index);
        });
        TrackPiece* best = nullptr;
        int bestIndex = -1;
        float bestGap = radius, bestD = 0.f;
        for (const Near& n : nearby) {
            if (n.low > bestGap) break;
            TrackPiece* p = tracks[static_cast<size_t>(n.index)].get();
            float gap = 0.f;
            const float d = p->nearestDistance(pos, &gap);
            if (gap < bestGap || (gap == bestGap && n.index > bestIndex)) {
                best = p;
                bestIndex = n.index;
                bestGap = gap;
                bestD = d;
            }
        }
        if (!best) {
            if (!e.warned) {
                logWarning("RailCar on {} finds no track within {} m", car.object().path(),
                           car.searchRadius);
                e.warned = true;
            }
            return false;
        }
        e.piece = best;
        e.distance = bestD;
        e.against = glm::dot(car.object().forward(), best->tangentAt(bestD)) < 0.f;
        e.bound = true;
        return true;
    }

    void rebuild() {
        trains.clear();
        for (Entry& e : entries) {
            e.train = -1;
            if (e.live && (!e.bound || !e.piece || !e.piece->inService())) {
                // A car keeps its piece while it rolls on it; a new or moved car
                // is bound where it stands.
                if (!e.bound || !e.piece) bindNearest(e);
            }
        }
        auto rootOf = [&](int i) {
            for (int guard = 0; guard < 256; ++guard) {
                const int l = entries[static_cast<size_t>(i)].leader;
                if (l < 0 || !entries[static_cast<size_t>(l)].bound) return i;
                i = l;
            }
            return i;  // a ring of couplings: any car leads
        };
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (!e.live || !e.bound || e.train >= 0) continue;
            const int root = rootOf(static_cast<int>(i));
            if (entries[static_cast<size_t>(root)].train >= 0) continue;
            makeTrain(root);
        }
        // Cars whose root was visited through another car.
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (e.live && e.bound && e.train < 0) makeTrain(static_cast<int>(i));
        }
        dirty = false;
    }

    void makeTrain(int root) {
        Entry& r = entries[static_cast<size_t>(root)];
        Train t;
        t.route.reserve(32);
        Segment s;
        s.piece = r.piece;
        s.reversed = r.against;
        s.length = r.piece->length();
        s.u0 = 0.0;
        t.route.push_back(s);
        t.head = s.reversed ? s.length - r.distance : r.distance;
        const int index = static_cast<int>(trains.size());
        r.train = index;
        t.cars.push_back(CarSlot{root, 0.f, 1.f, 0.f, Vec3(0.f)});
        // Followers in coupling order: each after the car it hangs on.
        bool grew = true;
        while (grew) {
            grew = false;
            for (size_t i = 0; i < entries.size(); ++i) {
                Entry& e = entries[i];
                if (!e.live || !e.bound || e.train >= 0 || e.leader < 0) continue;
                const Entry& l = entries[static_cast<size_t>(e.leader)];
                if (l.train != index) continue;
                float leaderRel = 0.f;
                for (const CarSlot& c : t.cars)
                    if (c.entry == e.leader) leaderRel = c.rel;
                const double leaderU = t.head + static_cast<double>(leaderRel);
                double u = 0.0;
                float rel;
                if (locate(t, e.piece.get(), e.distance, leaderU, u)) {
                    rel = static_cast<float>(u - t.head);
                } else {
                    rel = leaderRel -
                          glm::length(e.car->object().position() - l.car->object().position());
                }
                if (const Joint* j = e.joint.get(); j && j->distance > 0.f) {
                    rel = leaderRel + (rel > leaderRel ? j->distance : -j->distance);
                }
                e.train = index;
                t.cars.push_back(CarSlot{static_cast<int>(i), rel, 1.f, 0.f, Vec3(0.f)});
                grew = true;
            }
        }
        t.minRel = t.maxRel = 0.f;
        for (const CarSlot& c : t.cars) {
            t.minRel = std::min(t.minRel, c.rel);
            t.maxRel = std::max(t.maxRel, c.rel);
        }
        cover(t, t.head + t.minRel - 1.0, t.head + t.maxRel + 1.0);
        float mass = 0.f, momentum = 0.f;
        for (CarSlot& c : t.cars) {
            Entry& e = entries[static_cast<size_t>(c.entry)];
            Vec3 p, tan;
            if (!place(t, t.head + c.rel, p, tan)) continue;
            const SceneObject& o = e.car->object();
            c.facing = glm::dot(o.forward(), tan) < 0.f ? -1.f : 1.f;
            c.height = glm::dot(o.position() - p, upAcross(tan));
            c.lastTangent = tan;
            if (Rigidbody* b = e.body.get()) {
                const float m = std::max(b->mass, 0.001f);
                mass += m;
                momentum += m * glm::dot(b->velocity, tan);
            }
        }
        t.speed = mass > 0.f ? momentum / mass : 0.f;
        trains.push_back(std::move(t));
    }

    // =================================================================================
    // [SECTION] One step of a train
    // =================================================================================

    bool held(const Train& t) const {
        for (const CarSlot& c : t.cars) {
            const Rigidbody* b = entries[static_cast<size_t>(c.entry)].body.get();
            if (b && (b->isKinematic || b->frozen(Freeze::Position))) return true;
        }
        return false;
    }

    float trainMass(const Train& t) const {
        float m = 0.f;
        for (const CarSlot& c : t.cars)
            if (const Rigidbody* b = entries[static_cast<size_t>(c.entry)].body.get())
                m += std::max(b->mass, 0.001f);
        return m;
    }

    /// Gives every car of `t` the route speed whose share along `n` is `along`.
    void setAlong(Train& t, Vec3 n, float along) {
        Vec3 p, tan;
        if (!place(t, t.head, p, tan)) return;
        const float share = glm::dot(tan, n);
        const float speed = std::abs(share) > 0.2f ? along / share : 0.f;
        for (CarSlot& c : t.cars) {
            if (Rigidbody* b = entries[static_cast<size_t>(c.entry)].body.get()) {
                if (place(t, t.head + c.rel, p, tan)) b->velocity = tan * speed;
            }
        }
    }

    void applyBumps() {
        for (const Bump& bump : bumps) {
            const int ia = indexOf(bump.a.get()), ib = indexOf(bump.b.get());
            if (ia < 0 || ib < 0) continue;
            const int ta = entries[static_cast<size_t>(ia)].train,
                      tb = entries[static_cast<size_t>(ib)].train;
            if (ta < 0 || tb < 0 || ta == tb) continue;
            Train& A = trains[static_cast<size_t>(ta)];
            Train& B = trains[static_cast<size_t>(tb)];
            const Rigidbody* ba = entries[static_cast<size_t>(ia)].body.get();
            const Rigidbody* bb = entries[static_cast<size_t>(ib)].body.get();
            if (!ba || !bb) continue;
            const Vec3 n = bump.normal;
            const float va = glm::dot(ba->velocity, n), vb = glm::dot(bb->velocity, n);
            if (va - vb >= 0.f) continue;  // already parting
            const bool heldA = held(A), heldB = held(B);
            if (heldA && heldB) continue;
            if (heldA) {
                setAlong(B, n, 0.f);
            } else if (heldB) {
                setAlong(A, n, 0.f);
            } else {
                const float ma = trainMass(A), mb = trainMass(B);
                const float common = (ma * va + mb * vb) / (ma + mb);
                setAlong(A, n, common);
                setAlong(B, n, common);
            }
        }
        bumps.clear();
    }

    void advance(Train& t, float dt, Vec3 gravity, Obstacles* obstacles) {
        float mass = 0.f, momentum = 0.f, resistance = 0.f, allowed = 1.f;
        bool held = false;
        for (CarSlot& c : t.cars) {
            c.placed = false;
            Entry& e = entries[static_cast<size_t>(c.entry)];
            Rigidbody* b = e.body.get();
            if (!b) continue;
            Vec3 p, tan;
            if (!place(t, t.head + c.rel, p, tan)) continue;
            c.placed = true;
            c.tangentBefore = tan;
            const float m = std::max(b->mass, 0.001f);
            if (b->isKinematic || b->frozen(Freeze::Position)) held = true;
            // A freeze on some axes keeps only the share of the motion along free axes.
            float free = 0.f;
            if (!(b->constraints & Freeze::PositionX)) free += tan.x * tan.x;
            if (!(b->constraints & Freeze::PositionY)) free += tan.y * tan.y;
            if (!(b->constraints & Freeze::PositionZ)) free += tan.z * tan.z;
            allowed = std::min(allowed, free);
            float v = glm::dot(b->velocity, tan);
            // What the game's own controller took off the speed since the last step.
            const float slowedByGame = speedLost(e.wrote ? e.wroteAlong : v, v);
            float a = glm::dot(b->pendingForce(), tan) / m;
            if (b->useGravity) a += glm::dot(gravity, tan);
            v += a * dt;
            v *= std::max(0.f, 1.f - std::max(b->drag, 0.f) * dt);
            mass += m;
            momentum += m * v;
            resistance +=
                m * rollingSlowdown(e.car->rollingResistance, b->angularDrag, dt, slowedByGame);
        }
        float speed = mass > 0.f ? momentum / mass : 0.f;
        const float slow = mass > 0.f ? resistance / mass : 0.f;
        // Rolling resistance only ever slows: a car it can hold stays put.
        speed = std::abs(speed) <= slow ? 0.f : speed - std::copysign(slow, speed);
        if (held) speed = 0.f;
        if (allowed < 0.9999f) speed *= std::max(allowed, 0.f);

        double travel = static_cast<double>(speed) * static_cast<double>(dt);
        if (speed != 0.f && obstacles) {
            // A standing solid ahead of any car's leading face: the train goes
            // as far as it may and stops there, whatever the step's length.
            const float wanted = std::abs(speed) * dt;
            float may = wanted;
            // One look over the whole train's sweeps first: most steps nothing stands
            // near any of its cars, and a hundred trains' cars each looking on their
            // own was the larger part of the step.
            Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            bool sweeps = false;
            for (const CarSlot& c : t.cars) {
                const Rigidbody* b = entries[static_cast<size_t>(c.entry)].body.get();
                if (!b || !c.placed) continue;
                Vec3 l, h;
                if (!obstacles->sweepBounds(*b, c.tangentBefore * (speed > 0.f ? 1.f : -1.f),
                                            wanted, l, h))
                    continue;
                lo = glm::min(lo, l);
                hi = glm::max(hi, h);
                sweeps = true;
            }
            const bool near = sweeps && obstacles->anyIn(lo, hi);
            for (const CarSlot& c : t.cars) {
                if (!near) break;
                const Rigidbody* b = entries[static_cast<size_t>(c.entry)].body.get();
                if (!b || !c.placed) continue;
                const Vec3 tan = c.tangentBefore;
                may = std::min(may,
                               obstacles->clearance(*b, tan * (speed > 0.f ? 1.f : -1.f), wanted));
            }
            if (may < wanted) {
                travel = static_cast<double>(std::copysign(std::max(may, 0.f), speed));
                speed = 0.f;
            }
        }
        double head = t.head + travel;
        const double back = head + t.minRel, front = head + t.maxRel;
        if (!cover(t, back - kRouteMargin, front + kRouteMargin)) {
            // The buffer stop: no car rolls past the last piece.
            if (front > t.route.back().u1()) {
                head = t.route.back().u1() - static_cast<double>(t.maxRel);
                speed = std::min(speed, 0.f);
            }
            if (back < t.route.front().u0) {
                head = t.route.front().u0 - static_cast<double>(t.minRel);
                speed = std::max(speed, 0.f);
            }
        }
        t.head = head;
        t.speed = speed;
        trim(t, head + t.minRel - kRouteMargin - 1.0, head + t.maxRel + kRouteMargin + 1.0);

        const int size = static_cast<int>(t.cars.size());
        for (CarSlot& c : t.cars) {
            Entry& e = entries[static_cast<size_t>(c.entry)];
            Vec3 p, tan;
            const Segment* seg = nullptr;
            if (!place(t, t.head + c.rel, p, tan, &seg)) continue;
            const Vec3 up = upAcross(tan);
            SceneObject& o = e.car->object();
            o.setPosition(p + up * c.height);
            o.setRotation(facingRotation(tan * c.facing, up));
            e.lastPos = o.position();
            e.wrote = true;
            e.piece = seg->piece;
            e.distance = pieceDistance(*seg, t.head + c.rel);
            e.against = seg->reversed != (c.facing < 0.f);
            RailCar& car = *e.car;
            car.track_ = seg->piece;
            car.distance_ = e.distance;
            car.forwardSpeed_ = speed * c.facing;
            car.railGap_ = 0.f;
            car.trainSize_ = size;
            e.wroteAlong = speed;
            if (Rigidbody* b = e.body.get()) {
                b->velocity = speed == 0.f ? Vec3(0.f) : tan * speed;
                b->angularVelocity = speed == 0.f ? Vec3(0.f) : glm::cross(c.lastTangent, tan) / dt;
            }
            c.lastTangent = tan;
        }
    }
};

// =====================================================================================

Trains::Trains() : s_(std::make_unique<State>()) {
    s_->entries.reserve(64);
    s_->trains.reserve(16);
    s_->bumps.reserve(64);
}
Trains::~Trains() = default;

void Trains::addCar(RailCar& car) {
    // Also when it comes back to life: the carriers of bodies are found again.
    ++s_->generation;
    if (s_->indexOf(&car) >= 0) return;
    State::Entry e;
    e.car = &car;
    s_->entries.push_back(std::move(e));
    s_->dirty = true;
}

void Trains::addTrack(TrackPiece& track) {
    for (auto& r : s_->tracks)
        if (r.get() == &track) return;
    s_->tracks.emplace_back(&track);
}

void Trains::forget(const Trackable& thing) {
    auto& s = *s_;
    if (auto* car = dynamic_cast<const RailCar*>(&thing)) {
        const int i = s.indexOf(car);
        if (i < 0) return;
        s.entries.erase(s.entries.begin() + i);
        // Indices past it moved: every coupling is found again.
        for (auto& e : s.entries) e.coupledTo = nullptr;
        s.dirty = true;
        ++s.generation;
    } else if (auto* t = dynamic_cast<const TrackPiece*>(&thing)) {
        auto& v = s.tracks;
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](const Ref<TrackPiece>& r) { return !r || r.get() == t; }),
                v.end());
        for (auto& e : s.entries)
            if (e.piece.get() == t) e.bound = false;
        s.dirty = true;
    } else if (dynamic_cast<const Rigidbody*>(&thing) || dynamic_cast<const Joint*>(&thing)) {
        for (auto& e : s.entries) e.resolved = false;
        s.dirty = true;
        ++s.generation;
    }
}

void Trains::step(float dt, Vec3 gravity, Obstacles* obstacles) {
    auto& s = *s_;
    if (dt <= 0.f) return;
    // Which cars run, who is coupled to whom, and who was moved by the game.
    for (auto& e : s.entries) {
        RailCar* car = e.car.get();
        if (!e.resolved && car) {
            e.body = car->object().getComponent<Rigidbody>();
            e.joint = car->object().getComponent<Joint>();
            e.coupledTo = nullptr;
            e.resolved = true;
        }
        Rigidbody* body = car ? e.body.get() : nullptr;
        const bool live = car && car->isLive() && body && body->isLive();
        if (live != e.live || body != e.body.get()) s.dirty = true;
        e.live = live;
        e.body = body;
        if (live && e.wrote &&
            glm::length(car->object().position() - e.lastPos) > kTeleportDistance) {
            e.bound = false;
            e.wrote = false;
            s.dirty = true;
        }
        if (e.bound && (!e.piece || !e.piece->isLive())) {
            // Its piece went out of service under it (or was destroyed): the car
            // keeps rolling on it while it still exists.
            if (!e.piece) {
                e.bound = false;
                s.dirty = true;
            }
        }
    }
    for (auto& e : s.entries) {
        if (!e.live) continue;
        const int l = s.leaderOf(e);
        if (l != e.leader) {
            e.leader = l;
            s.dirty = true;
        }
    }
    if (s.dirty) s.rebuild();
    s.applyBumps();
    for (Train& t : s.trains) s.advance(t, dt, gravity, obstacles);
}

void Trains::trackMoved() { s_->dirty = true; }

void Trains::bump(RailCar& a, RailCar& b, Vec3 normal) {
    auto& v = s_->bumps;
    for (const auto& x : v)
        if ((x.a.get() == &a && x.b.get() == &b) || (x.a.get() == &b && x.b.get() == &a)) return;
    if (v.size() < v.capacity() || v.size() < 64) v.push_back(State::Bump{&a, &b, normal});
}

void Trains::componentsChanged() {
    for (auto& e : s_->entries) e.resolved = false;
}

long Trains::generation() const { return s_->generation; }

RailCar* Trains::carrierOf(const Rigidbody& body) {
    for (const SceneObject* o = &body.object(); o; o = o->parent()) {
        if (RailCar* r = o->getComponent<RailCar>(); r && r->isLive()) return r;
    }
    return nullptr;
}

}  // namespace ih
