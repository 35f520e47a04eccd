#include "game/train/RailSensor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/TrackPiece.h"

namespace game {

namespace {

// How far the answer from the track may differ from the bed Bullet holds: the
// bed's boxes follow chords of up to two metres between the line's samples.
constexpr float kBedTolerance = 0.02f;
// The shorter ray stops this far above the bed's top: beyond Bullet's margin
// round the bed's boxes (0.04 m), so their bounds are not reached and the bed
// itself is never tested.
constexpr float kAboveBed = 0.06f;
// Another piece's bed can lie within this many metres of a piece's ends (a
// switch, a buffer); there the full ray decides.
constexpr float kEndMargin = 2.f;
// Keep clear of the bed's long edges by this much, metres.
constexpr float kEdgeMargin = 0.1f;
// On a curve the bed's boxes (chords of up to two metres, each 5 cm longer at
// both ends) open wedges between them on the outside; a ray there falls
// through. Within this share of the lateral reach where that starts, the bed
// is whole.
constexpr float kCurveShare = 0.5f;
constexpr float kBoxOverlap = 0.1f;
constexpr float kBoxLength = 2.f;

}  // namespace

void RailSensor::reflect(ih::TypeBuilder<RailSensor>& t) {
    t.state("onRails", &RailSensor::onRails);
    t.state("grounded", &RailSensor::grounded);
}

bool RailSensor::trackAnswer(const ih::RailCar& car, ih::Vec3 origin, ih::Vec3 down,
                             TrackAnswer& out) {
    const ih::TrackPiece* track = car.track();
    if (!track || !car.isLive()) return false;
    const auto* bed = track->getComponent<ih::RailCollider>();
    if (!bed || !bed->isLive() || bed->isTrigger) return false;
    const std::vector<ih::TrackSample>& s = track->samples();
    if (s.size() < 2) return false;
    const float length = s.back().distance;
    // The chord of the line's samples holding `distance`: the car's own one
    // by search, the sensor's by stepping from there (it is a few metres off).
    size_t k = static_cast<size_t>(
        std::upper_bound(s.begin(), s.end(), car.distanceOnTrack(),
                         [](float d, const ih::TrackSample& x) { return d < x.distance; }) -
        s.begin());
    k = std::clamp<size_t>(k, 1, s.size() - 1) - 1;
    auto chord = [&](size_t i) { return s[i + 1].point - s[i].point; };
    auto stepTo = [&](float distance) {
        while (k + 2 < s.size() && distance > s[k + 1].distance) ++k;
        while (k > 0 && distance < s[k].distance) --k;
    };
    // Where along the line the sensor is: its offset from the car along the
    // car's chord, then along the chord it lands on.
    float along = car.distanceOnTrack();
    for (int pass = 0; pass < 2; ++pass) {
        const ih::Vec3 d = chord(k);
        const float span = s[k + 1].distance - s[k].distance;
        if (!(span > 1e-4f)) return false;
        const ih::Vec3 dir = d / glm::length(d);
        const ih::Vec3 at = s[k].point + d * ((along - s[k].distance) / span);
        along += glm::dot(origin - at, dir);
        stepTo(along);
    }
    if (!(along >= kEndMargin && along <= length - kEndMargin)) return false;
    const ih::Vec3 d = chord(k);
    const float span = s[k + 1].distance - s[k].distance;
    if (!(span > 1e-4f)) return false;
    const ih::Vec3 forward = d / glm::length(d);
    const ih::Vec3 centre = s[k].point + d * ((along - s[k].distance) / span);
    // The bed's top as its boxes lie: level across the line, along it with the grade.
    const ih::Vec3 across = glm::cross(ih::Vec3(0.f, 1.f, 0.f), forward);
    if (glm::length(across) < 1e-3f) return false;
    const ih::Vec3 side = glm::normalize(across);
    const ih::Vec3 top = glm::cross(forward, side);
    const float facing = -glm::dot(down, top);
    if (facing < 0.5f) return false;  // a ray nowhere near straight down
    const float distance = glm::dot(origin - centre, top) / facing;
    if (!(distance >= kAboveBed + kBedTolerance && distance <= kRayLength - kBedTolerance)) {
        return false;
    }
    // How sharply the line turns here, radians per metre, from the chords on
    // either side of the sensor's.
    float turn = 0.f;
    if (k > 0 && k + 2 < s.size()) {
        const ih::Vec3 before = glm::normalize(chord(k - 1)), after = glm::normalize(chord(k + 1));
        // From the middle of the chord before to the middle of the one after.
        const float apart =
            0.5f * (s[k + 1].distance + s[k + 2].distance - s[k - 1].distance - s[k].distance);
        const float cosine = std::clamp(glm::dot(before, after), -1.f, 1.f);
        if (apart > 1e-4f) turn = std::acos(cosine) / apart;
    }
    float reach = bed->width * 0.5f - kEdgeMargin;
    if (turn > 0.f) reach = std::min(reach, kCurveShare * kBoxOverlap / (kBoxLength * turn));
    const ih::Vec3 foot = origin + down * distance;
    if (std::abs(glm::dot(foot - centre, side)) > reach) return false;
    out.bedDistance = distance;
    out.bed = bed;
    return true;
}

const ih::RailCar* RailSensor::car() {
    if (ih::RailCar* c = car_.get()) return c;
    if (carSought_) return nullptr;
    // The car this sensor rides on: the nearest RailCar on its object or above.
    carSought_ = true;
    for (const ih::SceneObject* o = &object(); o; o = o->parent()) {
        if (ih::RailCar* c = o->getComponent<ih::RailCar>()) {
            car_ = c;
            return c;
        }
    }
    return nullptr;
}

void RailSensor::onUpdate() {
    const ih::PhysicsWorld* physics = world().findService<ih::PhysicsWorld>();
    if (!physics) {
        grounded = false;
        onRails = false;
        return;
    }
    const ih::Vec3 origin = object().position();
    const ih::Vec3 down = -object().up();
    ih::RaycastHit hit;
    TrackAnswer answer;
    if (const ih::RailCar* c = car(); c && trackAnswer(*c, origin, glm::normalize(down), answer)) {
        // Something above the bed is met first, as the full ray would meet it;
        // nothing there, and the ray meets the bed.
        grounded = true;
        if (physics->raycast(origin, down, answer.bedDistance - kAboveBed, hit)) {
            onRails = hit.compareTag("Rails");
        } else {
            onRails = answer.bed->compareTag("Rails");
        }
        return;
    }
    if (physics->raycast(origin, down, kRayLength, hit)) {
        grounded = true;
        onRails = hit.compareTag("Rails");
    } else {
        grounded = false;
        onRails = false;
    }
}

}  // namespace game
