/*
 * Works out each frame how far a train is from its stop and where braking now would leave it, then
 * shows both through labels and a track marker. onLateUpdate drives the work: read fills a
 * Reading, measure turns each stop into a span, and place puts the marker. In DrivingReadout, read
 * has to run first, since alongTrack and trackAhead use the car and travel sign it stores.
 * Distances share one axis: zero at the train, positive ahead.
 */
#include "game/train/DrivingReadout.h"

#include <cmath>
#include <string>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TrackPiece.h"
#include "game/train/DemoUI_v3.h"
#include "game/train/TrainController_v3.h"

namespace game {

namespace {
// A stop whose centre lies farther than this from the train's track is on
// another piece (a branch beyond a junction): measured in a straight line.
constexpr float kBesideTrack = 10.f;
// Below this speed the train counts as standing, m/s.
constexpr float kStanding = 0.05f;
// The marker rests on the rails, a little above the centre line.
constexpr float kMarkerLift = 0.1f;

// Acts only when the state differs, so it can be called every frame; an empty reference is
// skipped.
void setActive(const ih::Ref<ih::SceneObject>& o, bool on) {
    if (ih::SceneObject* obj = o.get(); obj && obj->activeSelf() != on) obj->setActive(on);
}

void setText(const ih::Ref<ih::Label>& label, const std::string& text) {
    if (ih::Label* l = label.get(); l && l->text != text) l->setText(text);
}

std::string metres(float m) { return std::to_string(static_cast<int>(std::lround(m))); }
}  // namespace

// =====================================================================================
// [SECTION] TrackReadout: what every driving mode shows
// =====================================================================================

bool TrackReadout::reaches(float predicted, const StopSpan& stop) const {
    // Both ends count: with centre 120 and half 10, a rest point from 110 to 130 m reaches the
    // stop.
    return std::abs(stop.centre - predicted) <= stop.half;
}

bool TrackReadout::measure(const ih::SceneObject& stop, const Reading& r, StopSpan& span) const {
    const auto* box = stop.getComponent<ih::BoxCollider>();
    if (!box) return false;
    const ih::Vec3 centre = stop.transformPoint(box->center);
    const ih::Vec3 half = box->size * stop.lossyScale() * 0.5f;
    span.half = 0.f;
    const ih::Vec3 axes[3] = {stop.right(), stop.up(), stop.forward()};
    // Projects the box on the travel direction, adding each axis's share. A 4 by 3 by 20 m box
    // gives 10 when its long side lies along the travel and 2 when it lies square across; abs
    // keeps a mirrored scale from shrinking the sum.
    for (int i = 0; i < 3; ++i) span.half += std::abs(glm::dot(axes[i], r.dir)) * std::abs(half[i]);
    if (alongTrack(centre, span.centre)) return true;
    span.centre = glm::dot(centre - r.origin, r.dir);
    return true;
}

void TrackReadout::place(const Reading& r) {
    ih::SceneObject* m = marker.get();
    if (!m) return;
    ih::Vec3 at = r.origin + r.dir * r.predicted;
    ih::Vec3 along = r.dir;
    // Overwrites the straight-line values only when there is a track, so the result can be
    // ignored.
    trackAhead(r.predicted, at, along);
    m->setPosition(at + ih::Vec3{0.f, kMarkerLift, 0.f});
    // Flattened so the marker stays upright on a slope; a vertical direction leaves nothing to
    // normalize and is skipped.
    along.y = 0.f;
    if (glm::length(along) > 1e-4f) m->lookAt(m->position() + glm::normalize(along));
}

void TrackReadout::onLateUpdate() {
    Reading r;
    if (!read(r)) return;
    setText(speedText, std::to_string(static_cast<int>(std::lround(r.kph))) + " km/h");
    predictedStop = r.moving ? r.predicted : 0.f;
    r.predicted = predictedStop;

    // The next stop: the nearest one not wholly behind; else the nearest passed one.
    bool haveNext = false, havePassed = false;
    StopSpan next, passed;
    for (const ih::Ref<ih::SceneObject>& ref : stops) {
        const ih::SceneObject* stop = ref.get();
        if (!stop || !stop->activeInHierarchy()) continue;
        StopSpan span;
        if (!measure(*stop, r, span)) continue;
        // The far end decides. Centre 5 and half 10 span -5 to 15, so the train is inside and
        // stopDistance can become -5. With centre -30 the far end is at -20: the stop is passed,
        // and the text says 20 m behind.
        if (span.centre + span.half >= 0.f) {
            if (!haveNext || span.centre - span.half < next.centre - next.half) next = span;
            haveNext = true;
        } else if (span.centre + span.half > -passedRange) {
            if (!havePassed || span.centre > passed.centre) passed = span;
            havePassed = true;
        }
    }

    stopDistance = haveNext ? next.centre - next.half : -1.f;
    predictedInside = haveNext && reaches(predictedStop, next);
    passedStop = !haveNext && havePassed;
    if (haveNext) {
        if (stopDistance <= 0.f)
            setText(stopText, r.moving ? words.insideMoving : words.insideStanding);
        else setText(stopText, words.ahead + metres(stopDistance) + " m");
    } else if (passedStop) {
        setText(stopText, words.behind + metres(-(passed.centre + passed.half)) + " m behind");
    } else {
        setText(stopText, "");
    }
    setActive(overshoot, passedStop);

    const bool show = r.moving && haveNext;
    setActive(marker, show);
    if (show) {
        place(r);
        setActive(markerInside, predictedInside);
        setActive(markerOutside, !predictedInside);
    }
}

// =====================================================================================
// [SECTION] DrivingReadout: the physical train on its track pieces
// =====================================================================================

void DrivingReadout::reflect(ih::TypeBuilder<DrivingReadout>& t) {
    t.field("train", &DrivingReadout::train);
    t.field("panel", &DrivingReadout::panel);
    reflectReadout(t);
    t.looksUpTag("Locomotive");
}

TrainController_v3* DrivingReadout::locomotive() {
    if (!train) {
        if (ih::SceneObject* o = world().findWithTag("Locomotive"))
            train = o->getComponent<TrainController_v3>();
    }
    return train.get();
}

bool DrivingReadout::read(Reading& r) {
    TrainController_v3* loco = locomotive();
    if (!loco) return false;
    r.kph = loco->Speed_KPH();

    ih::SceneObject& body = loco->object();
    auto* car = body.getComponent<ih::RailCar>();
    car_ = car;
    const ih::Rigidbody* rb = loco->_rigidbody.get();
    if (!rb) rb = body.getComponent<ih::Rigidbody>();
    r.moving = rb && glm::length(rb->velocity) > kStanding;
    r.origin = body.position();
    r.dir = body.forward();
    if (r.moving) {
        r.dir = glm::normalize(rb->velocity);
    } else {
        const DemoUI_v3* p = panel.get();
        if (!p) p = object().getComponent<DemoUI_v3>();
        if (p && p->fowardorbackword) r.dir = -r.dir;
    }
    travelSign_ = 1.f;
    ih::Vec3 along = r.dir;
    if (car && car->track()) {
        const ih::Vec3 tan = car->track()->tangentAt(car->distanceOnTrack());
        // The tangent points the way track distance grows; the sign turns it to the way the train
        // goes, so a stop ahead measures positive in either direction.
        travelSign_ = glm::dot(tan, r.dir) < 0.f ? -1.f : 1.f;
        along = tan * travelSign_;
    }
    // Rise per metre of level run, in the direction of travel.
    const float level = std::hypot(along.x, along.z);
    // A climb of 3 m over 100 m of level run gives 0.03, and a descent is negative; a
    // near-vertical direction counts as flat, which avoids dividing by almost zero.
    const float grade = level > 1e-4f ? along.y / level : 0.f;

    BrakingModel model;
    model.brakeRate = SharedMethods::kAccelerationRate;
    model.resistance = car ? car->rollingResistance * SharedMethods::kBrakeDrag : 0.f;
    // The body's velocity, not the controller's speed, which was measured at the
    // start of the last step.
    r.predicted = r.moving ? predictStopDistance(glm::length(rb->velocity), grade, model) : 0.f;
    return true;
}

bool DrivingReadout::alongTrack(ih::Vec3 point, float& ahead) const {
    const ih::RailCar* car = car_.get();
    if (!car || !car->track()) return false;
    ih::TrackPiece* track = car->track();
    const Along* known = nullptr;
    for (const Along& a : along_) {
        // An entry is reused only if point, revision and piece all match, so a moved stop is
        // searched afresh. The gap is kept too, which spares a stop found to be off this track a
        // new search each frame.
        if (a.point == point && a.revision == track->revision() && a.track.get() == track) {
            known = &a;
            break;
        }
    }
    if (!known) {
        Along& a = along_[nextAlong_];
        // Slots are replaced in turn, so the array serves up to eight stops measured per frame;
        // with more, entries are pushed out before their reuse.
        nextAlong_ = (nextAlong_ + 1) % along_.size();
        a.track = track;
        a.revision = track->revision();
        a.point = point;
        a.distance = track->nearestDistance(point, &a.gap);
        known = &a;
    }
    const float gap = known->gap;
    const float s = known->distance;
    if (gap > kBesideTrack) return false;
    // With the car at 500 m and sign -1, a stop at 380 m gives (380 - 500) * -1 = 120 m ahead.
    ahead = (s - car->distanceOnTrack()) * travelSign_;
    return true;
}

bool DrivingReadout::trackAhead(float ahead, ih::Vec3& at, ih::Vec3& along) const {
    const ih::RailCar* car = car_.get();
    if (!car || !car->track()) return false;
    const float s = car->distanceOnTrack() + travelSign_ * ahead;
    at = car->track()->pointAt(s);
    // The tangent keeps the piece's own sense whichever way the train runs; only the position uses
    // the sign.
    along = car->track()->tangentAt(s);
    return true;
}

}  // namespace game
