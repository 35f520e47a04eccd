/*
 * Moves an object along a spline step by step and sets its trailers on the path behind it.
 * advance() turns speed into metres and spends them stop by stop: at a control point it fires the
 * events, lets handleConnection() change the spline, then lets handleEnd() deal with an open end.
 * place() writes the transforms once the metres are spent. The fields spline, distance_ and
 * direction together say where the follower is, so a reversal, loop or connection must call
 * pushTrail() before changing them, while setPosition() drops the trail and starts afresh.
 */
#include "engine/spline/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/spline/SplineBindingCodec.h"
#include "engine/spline/SplineConnection.h"

namespace ih {

void SplineEventBinding::reflect(RecordBuilder<SplineEventBinding>& b) {
    b.field("target", &SplineEventBinding::target);
    b.field("component", &SplineEventBinding::component);
    b.field("method", &SplineEventBinding::method);
    b.field("argument", &SplineEventBinding::argument);
}

void SplineTrailer::reflect(RecordBuilder<SplineTrailer>& b) {
    b.field("object", &SplineTrailer::object);
    b.field("spacing", &SplineTrailer::spacing);
}

namespace {
// A follower put closer than this to a control point stands on it, so it does
// not pass that point at once. While moving it compares exactly: it stands on a
// point only where it stopped at one, and a step that ends a hair short of a
// point (0.2 m steps add up to 9.999995) still passes it in the next step.
constexpr float kOnPoint = 1e-4f;
// A step never handles more connections and ends than this (a loop of
// zero-length splines must not hang the step).
constexpr int kMaxStopsPerStep = 64;
}  // namespace

// The reference outlives the local shared_ptr because the world holds the service from
// setService() on.
SplineRandom& splineRandom(World& world) {
    if (auto* r = world.findService<SplineRandom>()) return *r;
    auto r = std::make_shared<SplineRandom>();
    world.setService<SplineRandom>(r);
    return *r;
}

void SplineFollower::setSpeed(float metresPerSecond) { speed_ = std::abs(metresPerSecond); }

// The same direction returns early, so it neither adds an empty trail piece nor rearms the end
// event. pushTrail() has to come before the change because it stores the old way of travel; a
// follower not yet placed has no path to store.
void SplineFollower::setDirection(FollowDirection d) {
    if (d == direction) return;
    if (Spline* s = spline.get(); s && placed_) pushTrail(*s);
    direction = d;
    atEnd_ = false;
}

void SplineFollower::reverse() {
    setDirection(direction == FollowDirection::Forward ? FollowDirection::Backward
                                                       : FollowDirection::Forward);
}

// Switches random() from the world's shared generator to this follower's own; calling it again
// restarts the sequence from the new seed.
void SplineFollower::setSeed(uint64_t s) {
    random_.setSeed(s);
    ownRandom_ = true;
}

SplineRandom& SplineFollower::random() { return ownRandom_ ? random_ : splineRandom(world()); }

void SplineFollower::setSpline(Spline* s) {
    // Read before the spline changes, since a relative position is divided by the old spline's
    // length: 25 m along a 100 m spline gives 0.25, which becomes 10 m on a 40 m spline.
    const float value = placed_ ? position() : startPosition;
    spline = s;
    if (s) setPosition(value);
    else startPosition = value;
}

// Without a spline the value is only kept in startPosition, which onCreate() and advance() use
// while the follower is unplaced.
void SplineFollower::setPosition(float value) {
    Spline* s = spline.get();
    if (!s) {
        startPosition = value;
        return;
    }
    distance_ =
        s->normaliseDistance(positionUnit == PositionUnit::Relative ? value * s->length() : value);
    // Snaps to a control point that is within kOnPoint, because advance() compares exactly:
    // 9.99995 becomes 10, so the point at 10 counts as stood on and the next step does not fire
    // its event.
    for (float p : s->controlPointDistances())
        if (std::abs(p - distance_) <= kOnPoint) distance_ = p;
    if (s->isClosed() && distance_ >= s->length()) distance_ = 0.f;
    // The old path does not lead here, so the trailers line up behind the follower on the new
    // spline alone.
    clearTrail();
    atEnd_ = false;
    placed_ = true;
    // Put somewhere new, it has passed none of the train's recorded connections.
    if (SplineRoute* r = route.get()) routeCursor_ = r->next();
    place();
}

float SplineFollower::position() const {
    return positionUnit == PositionUnit::Relative ? relativePosition() : distance_;
}

float SplineFollower::relativePosition() const {
    const Spline* s = spline.get();
    if (!s) return 0.f;
    const float len = s->length();
    // A spline of zero length reads as 0 instead of dividing by zero.
    return len > 0.f ? distance_ / len : 0.f;
}

// A loaded speed may be negative, so its magnitude is taken here. A position that code set before
// creation is kept, since startPosition applies only while placed_ is false.
void SplineFollower::onCreate() {
    speed_ = std::abs(speed_);
    if (seed != 0) setSeed(static_cast<uint64_t>(seed));
    if (!placed_ && spline) setPosition(startPosition);
}

void SplineFollower::onFixedUpdate() { advance(world().time().deltaTime); }

// Spends speed × seconds metres, one control point per round. At 20 m/s a 0.02 s step has 0.4 m:
// from 9.8 with points at 0, 10 and 20, the first round uses 0.2 m to pass point 1 and the second
// ends at 10.2.
void SplineFollower::advance(float seconds) {
    if (!follow || seconds <= 0.f || !spline) return;
    float remaining = speed() * seconds;
    if (remaining <= 0.f) return;
    // Covers a spline that was assigned to the field after onCreate() had run without one.
    if (!placed_) setPosition(startPosition);

    for (int stops = 0; remaining > 0.f && stops < kMaxStopsPerStep; ++stops) {
        // Fetched anew each round, as a connection or an event handler may have changed the spline
        // in the round before.
        Spline* s = spline.get();
        if (!s) break;
        const float len = s->length();
        if (len <= 0.f) break;
        const int sign = travelSign();
        const bool closed = s->isClosed();

        // The next control point ahead in the way of travel. On a closed spline
        // point 0 lies both at 0 and at the full length.
        const std::vector<float>& points = s->controlPointDistances();
        const int count = static_cast<int>(points.size());
        int point = -1;
        float target = 0.f;
        if (sign > 0) {
            // upper_bound finds the first point strictly ahead, so a point the follower stands on
            // is not passed twice: at 10, with points 0, 10 and 20, the target is 20.
            auto it = std::upper_bound(points.begin(), points.end(), distance_);
            if (it != points.end()) {
                point = static_cast<int>(it - points.begin());
                target = *it;
            } else if (closed) {
                point = 0;
                target = len;
            }
        } else {
            // Travelling backward, the start of a closed spline is also its end; counting from the
            // full length makes the last control point the next one, where 0 would leave nothing
            // ahead.
            if (closed && distance_ <= 0.f) distance_ = len;
            // lower_bound gives the first point not below distance_, so the one before it is
            // strictly behind: at 10, with points 0, 10 and 20, the target is 0.
            auto it = std::lower_bound(points.begin(), points.end(), distance_);
            if (it != points.begin()) {
                --it;
                point = static_cast<int>(it - points.begin());
                target = *it;
            }
        }

        // Loop and PingPong put the follower back on a path with metres left, so the next round
        // goes on from there; Stop has to give up the rest.
        if (point < 0) {  // standing at the end of an open spline
            handleEnd(*s);
            if (endMode == SplineEndMode::Stop) remaining = 0.f;
            continue;
        }

        const float gap = std::abs(target - distance_);
        // Strictly less, so a step that ends exactly on a point passes it now, and the exact
        // search above skips it in the next step.
        if (remaining < gap) {
            distance_ += static_cast<float>(sign) * remaining;
            travelled_ += remaining;
            remaining = 0.f;
            atEnd_ = false;
            break;
        }
        remaining -= gap;
        travelled_ += gap;
        distance_ = target;
        atEnd_ = false;
        // Without this wrap the next round would find point 0 at the full length again with a gap
        // of 0, and count another lap.
        if (closed && distance_ >= len) distance_ = 0.f;

        // The object's transform still dates from the last place() while handlers run, though
        // distance() already gives the control point.
        fire(onControlPoint, "onControlPoint");
        if (controlPointPassed) controlPointPassed(*this, point);
        // s, sign and point no longer describe the follower, so the connection and end checks
        // below would act on the wrong spline or way; the next round starts from the new state.
        if (spline.get() != s || travelSign() != sign) continue;  // a handler moved it
        if (handleConnection(*s, point)) continue;

        if (closed) {
            if (point == 0) {
                fire(onEnd, "onEnd");
                if (endReached) endReached(*this);
            }
        } else if ((sign > 0 && point == count - 1) || (sign < 0 && point == 0)) {
            handleEnd(*s);
            if (endMode == SplineEndMode::Stop) remaining = 0.f;
        }
    }
    if (Spline* s = spline.get()) distance_ = s->normaliseDistance(distance_);
    place();
}

// atEnd_ lets the end event fire once per arrival. A stopped follower comes back here in each
// later step without firing again, and still picks up an endMode that was changed in the meantime.
void SplineFollower::handleEnd(Spline& s) {
    if (!atEnd_) {
        atEnd_ = true;
        fire(onEnd, "onEnd");
        if (endReached) endReached(*this);
        if (spline.get() != &s) return;  // a handler moved it elsewhere
    }
    switch (endMode) {
        case SplineEndMode::Stop: break;
        case SplineEndMode::Loop:
            // The piece is closed at the end just reached, before the jump to the other end, so
            // trailers finish the old run while the lead is already on the new one.
            pushTrail(s);
            distance_ = travelSign() > 0 ? 0.f : s.length();
            atEnd_ = false;
            break;
        case SplineEndMode::PingPong:
            // Stored before the flip, because pushTrail() reads the way of travel from direction.
            pushTrail(s);
            direction = direction == FollowDirection::Forward ? FollowDirection::Backward
                                                              : FollowDirection::Forward;
            atEnd_ = false;
            break;
    }
}

// Returns true only when the follower has moved to another spline; false sends advance() on to its
// end check. A route's earlier decision comes before the follower's own.
bool SplineFollower::handleConnection(Spline& s, int point) {
    SplineConnection* c = s.connectionAt(point);
    if (!c) return false;
    const int sign = travelSign();
    SplineRoute* r = route.get();
    if (r) {
        if (const SplineRoute::Decision* d = r->replay(routeCursor_, *c, s, sign)) {
            // The train has decided here already; a choice of this car's own
            // for this connection is spent with it.
            if (Spline* pick = choice_.get(); pick && c->pointOn(*pick) >= 0) choice_ = nullptr;
            // An empty target means the train stayed. The other checks cover a target that has
            // been disabled or has lost control points since the decision was recorded.
            Spline* to = d->to.get();
            if (!to || !to->isLive() || d->point < 0 || d->point >= to->controlPointCount())
                return false;
            take(s, *to, d->point, static_cast<FollowDirection>(d->way), *c);
            return true;
        }
    }
    const SplineJoinPoint* chosen = decide(s, *c);
    Spline* to = chosen ? chosen->spline.get() : nullptr;
    const int q = chosen ? chosen->point : 0;
    // Worked out before take(), since wayOnto() needs the old spline, distance and direction.
    const FollowDirection way = to ? wayOnto(s, *to, q) : direction;
    // Staying is recorded too, with a null target, so the following cars replay it instead of
    // deciding for themselves.
    if (r) r->record(routeCursor_, *c, s, sign, to, q, way);
    if (!to) return false;
    take(s, *to, q, way, *c);
    return true;
}

// The result points into c.points, so it holds only while that array is unchanged; nullptr means
// stay. A pending choice is tested first, then the handling.
const SplineJoinPoint* SplineFollower::decide(Spline& s, SplineConnection& c) {
    auto eligible = [&s](const SplineJoinPoint& p) {
        const Spline* t = p.spline.get();
        return t && t != &s && t->isLive() && p.point >= 0 && p.point < t->controlPointCount();
    };

    if (Spline* pick = choice_.get(); pick && c.pointOn(*pick) >= 0) {
        // Spent as soon as a join includes the chosen spline, even if no entry for it turns out
        // eligible and the follower stays. A join without that spline leaves the choice pending.
        choice_ = nullptr;
        if (pick == &s) return nullptr;  // the player chose to stay
        const SplineJoinPoint* chosen = nullptr;
        for (const SplineJoinPoint& p : c.points)
            if (p.spline.get() == pick && eligible(p)) chosen = &p;
        return chosen;
    }
    if (handling == ConnectionHandling::Stay) return nullptr;
    if (handling == ConnectionHandling::Junction && !c.useJunction()) return nullptr;
    int candidates = 0;
    for (const SplineJoinPoint& p : c.points)
        if (eligible(p)) ++candidates;
    if (candidates == 0) return nullptr;
    // Counting first and then walking to the k-th eligible entry needs no list. With three
    // candidates and k = 1, the first lowers k to 0 and the second is returned. A single candidate
    // still draws a number, which moves a seeded sequence on.
    int k = random().below(candidates);
    for (const SplineJoinPoint& p : c.points) {
        if (!eligible(p)) continue;
        if (k-- == 0) return &p;
    }
    return nullptr;
}

// At the end of an open spline only one way leads onto it. Elsewhere the way that agrees with the
// present travel wins: going backward where the old spline points along +x means travelling along
// -x, so a target pointing along -x is taken Forward. A right angle counts as Forward.
FollowDirection SplineFollower::wayOnto(const Spline& from, const Spline& to, int q) const {
    if (!to.isClosed() && q == 0) return FollowDirection::Forward;
    if (!to.isClosed() && q == to.controlPointCount() - 1) return FollowDirection::Backward;
    const Vec3 travel =
        static_cast<float>(travelSign()) * from.sampleAtDistance(distance_).direction;
    const float dq = to.controlPointDistance(q);
    return glm::dot(travel, to.sampleAtDistance(dq).direction) >= 0.f ? FollowDirection::Forward
                                                                      : FollowDirection::Backward;
}

void SplineFollower::take(Spline& from, Spline& to, int q, FollowDirection way,
                          SplineConnection& c) {
    // Must come first, as it saves the spline, distance and direction that the next lines
    // overwrite. The hook comes last and so sees the follower already on its new spline.
    pushTrail(from);
    spline = &to;
    distance_ = to.controlPointDistance(q);
    direction = way;
    atEnd_ = false;
    if (connectionTaken) connectionTaken(*this, c, from, to);
}

// Closes the current piece and starts a new one at 0 metres. The pieces form a ring: after slot 15
// the head returns to 0 and the oldest piece is overwritten.
void SplineFollower::pushTrail(Spline& s) {
    TrailPiece& p = trail_[static_cast<size_t>(trailHead_)];
    p.spline = &s;
    p.end = distance_;
    p.sign = travelSign();
    p.travelled = travelled_;
    trailHead_ = (trailHead_ + 1) % kTrailPieces;
    if (trailCount_ < kTrailPieces) ++trailCount_;
    travelled_ = 0.f;
}

void SplineFollower::clearTrail() {
    // A count of 0 is enough, because place() reads no more than trailCount_ slots back from the
    // head.
    trailCount_ = 0;
    travelled_ = 0.f;
}

void SplineFollower::placeObject(SceneObject& o, const Spline& s, float d, int sign) const {
    const SplineSample sample = s.sampleAtDistance(d);
    o.setPosition(sample.position);
    if (!orient) return;
    const Vec3 dir = static_cast<float>(sign) * sample.direction;
    // A look rotation needs an up vector that is not parallel to the direction, so within about
    // 0.8 degrees of vertical kForward takes its place.
    const Vec3 up = std::abs(glm::dot(dir, kUp)) > 0.9999f ? kForward : kUp;
    o.setRotation(glm::quatLookAtLH(dir, up));
}

void SplineFollower::place() {
    Spline* s = spline.get();
    if (!s) return;
    placeObject(object(), *s, distance_, travelSign());

    // Each trailer walks back along the path the follower took: first the piece
    // it is on now, then the pieces it left, newest first. Past the oldest piece
    // the trailer stays on that piece's spline.
    float offset = 0.f;
    for (const SplineTrailer& trailer : trailers.items()) {
        // Spacing adds up from car to car, and a trailer without an object still keeps its gap for
        // those behind it. A negative spacing counts as 0.
        offset += std::max(0.f, trailer.spacing);
        SceneObject* o = trailer.object.get();
        if (!o) continue;
        float back = offset;
        const Spline* on = s;
        float end = distance_;
        int sign = travelSign();
        float covered = travelled_;
        int index = trailHead_;
        // With 3 m covered on the current piece and a trailer 5 m back, 2 m remain for the piece
        // before; if that one was left at 40 going forward, the trailer stands at 38, or at 42 if
        // it was left going backward.
        for (int left = trailCount_; back > covered && left > 0; --left) {
            back -= covered;
            index = (index + kTrailPieces - 1) % kTrailPieces;
            const TrailPiece& p = trail_[static_cast<size_t>(index)];
            on = p.spline.get();
            end = p.end;
            sign = p.sign;
            covered = p.travelled;
            // The spline of that piece is gone, so the trailer keeps its last transform.
            if (!on) break;
        }
        if (on) placeObject(*o, *on, end - static_cast<float>(sign) * back, sign);
    }
}

// Runs the bindings in array order; one that cannot be resolved is logged and skipped, and the
// rest still run.
void SplineFollower::fire(Array<SplineEventBinding>& bindings, const char* event) {
    for (int i = 0; i < bindings.size(); ++i) {
        const SplineEventBinding& b = bindings[i];
        SceneObject* target = b.target.get();
        if (!target) {
            logError("SplineFollower on {}: {}[{}] has no target object", object().path(), event,
                     i);
            continue;
        }
        Component* c = target->getComponent(b.component);
        if (!c) {
            logError("SplineFollower on {}: {}[{}] names component '{}', which {} does not have",
                     object().path(), event, i, b.component, target->path());
            continue;
        }
        const MethodInfo* m = c->type().method(b.method);
        if (!m) {
            logError("SplineFollower on {}: {}[{}] names method '{}', which {} does not register",
                     object().path(), event, i, b.method, b.component);
            continue;
        }
        Arg arg;
        if (m->arg == ArgKind::Object) {
            arg.emplace<SceneObject*>(&object());
        } else if (m->arg != ArgKind::None) {
            // Methods of other kinds get the binding's fixed argument, JSON text
            // ("3", "true", "\"Red\""); a bare word counts as text.
            try {
                // Parsing with exceptions off returns a discarded value for text that is not JSON,
                // so a bare word reaches the fallback below instead of the catch.
                Json value = Json::parse(b.argument.text, nullptr, false);
                if (value.is_discarded()) value = b.argument.text;
                arg = parseArg(m->arg, value, world());
            } catch (const std::exception& e) {
                logError("SplineFollower on {}: {}[{}] argument '{}' for {}.{} ({}): {}",
                         object().path(), event, i, b.argument.text, b.component, b.method,
                         argKindName(m->arg), e.what());
                continue;
            }
        }
        world().callMethod(*c, *m, arg);
    }
}

void SplineFollower::reflect(TypeBuilder<SplineFollower>& t) {
    t.field("spline", &SplineFollower::spline);
    // Bound to the member itself and not to setSpeed(), which is why onCreate() and speed() take
    // the magnitude again.
    t.field("speed", &SplineFollower::speed_);
    t.field("direction", &SplineFollower::direction);
    t.field("positionUnit", &SplineFollower::positionUnit);
    t.field("startPosition", &SplineFollower::startPosition);
    t.field("follow", &SplineFollower::follow);
    t.field("handling", &SplineFollower::handling);
    t.field("endMode", &SplineFollower::endMode);
    t.field("orient", &SplineFollower::orient);
    t.field("trailers", &SplineFollower::trailers);
    t.field("seed", &SplineFollower::seed);
    t.field("route", &SplineFollower::route);
    t.field("onEnd", &SplineFollower::onEnd);
    t.field("onControlPoint", &SplineFollower::onControlPoint);
    t.state("_distance", &SplineFollower::distance_);
    // fire() looks methods up by these registered names, so renaming one breaks the scene bindings
    // that use it.
    t.method("setSpeed", &SplineFollower::setSpeed);
    t.method("setFollow", &SplineFollower::setFollow);
    t.method("setPosition", &SplineFollower::setPosition);
    t.method("reverse", &SplineFollower::reverse);
    t.method("setStay", &SplineFollower::setStay);
    t.method("setBranch", &SplineFollower::setBranch);
}

}  // namespace ih
