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
// A stop whose centre lies farther than this from the locomotive's piece is on
// another piece (a branch beyond a junction): measured in a straight line.
constexpr float kBesideTrack = 10.f;
// Below this speed the train counts as standing, m/s.
constexpr float kStanding = 0.05f;
// The marker rests on the rails, a little above the centre line.
constexpr float kMarkerLift = 0.1f;

void setActive(const ih::Ref<ih::SceneObject>& o, bool on) {
    if (ih::SceneObject* obj = o.get(); obj && obj->activeSelf() != on) obj->setActive(on);
}

void setText(const ih::Ref<ih::Label>& label, const std::string& text) {
    if (ih::Label* l = label.get(); l && l->text != text) l->setText(text);
}
}  // namespace

void DrivingReadout::reflect(ih::TypeBuilder<DrivingReadout>& t) {
    t.field("train", &DrivingReadout::train);
    t.field("panel", &DrivingReadout::panel);
    t.field("speedText", &DrivingReadout::speedText);
    t.field("stopText", &DrivingReadout::stopText);
    t.field("stops", &DrivingReadout::stops);
    t.field("marker", &DrivingReadout::marker);
    t.field("markerInside", &DrivingReadout::markerInside);
    t.field("markerOutside", &DrivingReadout::markerOutside);
    t.field("overshoot", &DrivingReadout::overshoot);
    t.field("passedRange", &DrivingReadout::passedRange);
    t.state("predictedStop", &DrivingReadout::predictedStop);
    t.state("stopDistance", &DrivingReadout::stopDistance);
    t.state("predictedInside", &DrivingReadout::predictedInside);
    t.state("passedStop", &DrivingReadout::passedStop);
    t.looksUpTag("Locomotive");
}

TrainController_v3* DrivingReadout::locomotive() {
    if (!train) {
        if (ih::SceneObject* o = world().findWithTag("Locomotive"))
            train = o->getComponent<TrainController_v3>();
    }
    return train.get();
}

bool DrivingReadout::measure(const ih::SceneObject& stop, const ih::RailCar* car, ih::Vec3 dir,
                             float travelSign, StopSpan& span) const {
    const auto* box = stop.getComponent<ih::BoxCollider>();
    if (!box) return false;
    const ih::Vec3 centre = stop.transformPoint(box->center);
    const ih::Vec3 half = box->size * stop.lossyScale() * 0.5f;
    span.half = 0.f;
    const ih::Vec3 axes[3] = {stop.right(), stop.up(), stop.forward()};
    for (int i = 0; i < 3; ++i) span.half += std::abs(glm::dot(axes[i], dir)) * std::abs(half[i]);
    if (car && car->track()) {
        float gap = 0.f;
        const float s = car->track()->nearestDistance(centre, &gap);
        if (gap <= kBesideTrack) {
            span.centre = (s - car->distanceOnTrack()) * travelSign;
            return true;
        }
    }
    span.centre = glm::dot(centre - train->object().position(), dir);
    return true;
}

void DrivingReadout::place(const ih::RailCar* car, ih::Vec3 dir, float travelSign, float distance) {
    ih::SceneObject* m = marker.get();
    if (!m) return;
    ih::Vec3 at = train->object().position() + dir * distance;
    ih::Vec3 along = dir;
    if (car && car->track()) {
        const float s = car->distanceOnTrack() + travelSign * distance;
        at = car->track()->pointAt(s);
        along = car->track()->tangentAt(s);
    }
    m->setPosition(at + ih::Vec3{0.f, kMarkerLift, 0.f});
    along.y = 0.f;
    if (glm::length(along) > 1e-4f) m->lookAt(m->position() + glm::normalize(along));
}

void DrivingReadout::onLateUpdate() {
    TrainController_v3* loco = locomotive();
    if (!loco) return;
    const float kph = loco->Speed_KPH();
    setText(speedText, std::to_string(static_cast<int>(std::lround(kph))) + " km/h");

    ih::SceneObject& body = loco->object();
    const auto* car = body.getComponent<ih::RailCar>();
    const ih::Rigidbody* rb = loco->_rigidbody.get();
    if (!rb) rb = body.getComponent<ih::Rigidbody>();
    const bool moving = rb && glm::length(rb->velocity) > kStanding;
    ih::Vec3 dir = body.forward();
    if (moving) {
        dir = glm::normalize(rb->velocity);
    } else {
        const DemoUI_v3* p = panel.get();
        if (!p) p = object().getComponent<DemoUI_v3>();
        if (p && p->fowardorbackword) dir = -dir;
    }
    float travelSign = 1.f;
    ih::Vec3 along = dir;
    if (car && car->track()) {
        const ih::Vec3 tan = car->track()->tangentAt(car->distanceOnTrack());
        travelSign = glm::dot(tan, dir) < 0.f ? -1.f : 1.f;
        along = tan * travelSign;
    }
    // Rise per metre of level run, in the direction of travel.
    const float level = std::hypot(along.x, along.z);
    const float grade = level > 1e-4f ? along.y / level : 0.f;

    BrakingModel model;
    model.brakeRate = SharedMethods::kAccelerationRate;
    model.resistance = car ? car->rollingResistance * SharedMethods::kBrakeDrag : 0.f;
    // The body's velocity, not the controller's speed, which was measured at the
    // start of the last step.
    predictedStop = moving ? predictStopDistance(glm::length(rb->velocity), grade, model) : 0.f;

    // The next stop: the nearest one not wholly behind; else the nearest passed one.
    bool haveNext = false, havePassed = false;
    StopSpan next, passed;
    for (const ih::Ref<ih::SceneObject>& ref : stops) {
        const ih::SceneObject* stop = ref.get();
        if (!stop || !stop->activeInHierarchy()) continue;
        StopSpan span;
        if (!measure(*stop, car, dir, travelSign, span)) continue;
        if (span.centre + span.half >= 0.f) {
            if (!haveNext || span.centre - span.half < next.centre - next.half) next = span;
            haveNext = true;
        } else if (span.centre + span.half > -passedRange) {
            if (!havePassed || span.centre > passed.centre) passed = span;
            havePassed = true;
        }
    }

    stopDistance = haveNext ? next.centre - next.half : -1.f;
    predictedInside = haveNext && std::abs(next.centre - predictedStop) <= next.half;
    passedStop = !haveNext && havePassed;
    if (haveNext) {
        if (stopDistance <= 0.f)
            setText(stopText, moving ? "At the stop: brake now" : "At the stop");
        else
            setText(
                stopText,
                "Stop in " + std::to_string(static_cast<int>(std::lround(stopDistance))) + " m");
    } else if (passedStop) {
        setText(stopText,
                "Stop " +
                    std::to_string(static_cast<int>(std::lround(-(passed.centre + passed.half)))) +
                    " m behind");
    } else {
        setText(stopText, "");
    }
    setActive(overshoot, passedStop);

    const bool show = moving && haveNext;
    setActive(marker, show);
    if (show) {
        place(car, dir, travelSign, predictedStop);
        setActive(markerInside, predictedInside);
        setActive(markerOutside, !predictedInside);
    }
}

}  // namespace game
