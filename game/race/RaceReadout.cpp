/*
 * Measures the player's train for the track readout: speed, the front's place on its spline and
 * the predicted stopping distance under a held brake. read() comes first in a frame, because it
 * stores the follower, front and direction sign that alongTrack() and trackAhead() work from.
 * Without a follower or spline all three return false.
 */
#include "game/race/RaceReadout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/BoxCollider.h"
#include "engine/spline/Spline.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/TrainData.h"

namespace game {

namespace {
// Below this speed the train counts as standing, m/s.
constexpr float kStanding = 0.05f;
// A finish whose centre lies farther than this from the train's spline is on
// another one (the main line while the train is on a branch).
constexpr float kBesideTrack = 10.f;
constexpr float kKphPerMetrePerSecond = 3.6f;
}  // namespace

RaceReadout::RaceReadout() {
    words.ahead = "Finish in ";
    // Both inside texts are the same, since reaching the finish counts whether or not the train
    // has stopped.
    words.insideMoving = "At the finish";
    words.insideStanding = "At the finish";
    words.behind = "Finish ";
    passedRange = 0.f;
}

void RaceReadout::reflect(ih::TypeBuilder<RaceReadout>& t) {
    t.field("train", &RaceReadout::train);
    t.field("gmr", &RaceReadout::gmr);
    reflectReadout(t);
}

bool RaceReadout::read(Reading& r) {
    GamemanagerRace* gm = gmr.get();
    if (!gm) {
        gm = world().findObjectOfType<GamemanagerRace>();
        gmr = gm;
    }
    TrainData* data = train.get();
    // The manager's train is not stored in `train`, so a later change of the manager's choice is
    // picked up at the next reading.
    if (!data && gm) data = gm->train.get();
    ih::SplineFollower* lead =
        data && data->trainpart.inRange(0) ? data->trainpart[0].spline.get() : nullptr;
    // Stored even when null, so a train that is gone also clears the follower the other two
    // methods use.
    lead_ = lead;
    const ih::Spline* spline = lead ? lead->currentSpline() : nullptr;
    if (!spline) return false;

    ih::SceneObject& loco = lead->object();
    // A follower that is halted, disabled or hidden may still hold a speed; it is shown as 0.
    const bool runs = lead->following() && lead->enabled() && loco.activeInHierarchy();
    const float speed = runs ? lead->speed() : 0.f;
    r.kph = speed * kKphPerMetrePerSecond;
    r.moving = speed > kStanding;

    // The front: the far end of the locomotive's collider along its length.
    float nose = 0.f;
    if (const auto* box = loco.getComponent<ih::BoxCollider>())
        nose = (box->center.z + 0.5f * std::abs(box->size.z)) * std::abs(loco.lossyScale().z);
    sign_ = static_cast<float>(lead->travelSign());
    // With the follower at 200 m and a nose of 11 m, the front is at 211 m when the sign is +1 and
    // at 189 m when it is -1.
    front_ = lead->distance() + sign_ * nose;
    const ih::SplineSample at = spline->sampleAtDistance(front_);
    r.origin = at.position;
    r.dir = at.direction * sign_;

    // A standing train has its place and direction but gets no prediction.
    if (!r.moving) return true;
    EasedBraking in;
    in.speed = speed;
    // `data` cannot be null here, because `lead` was taken from it.
    in.easing = data->letsGo ? data->speedfactor : 0.f;
    in.decay = GamemanagerRace::kBrakeRate;
    const float dt = world().time().deltaTime;
    // With time frozen the frame length is 0, so the default of `in.frame` stays.
    if (dt > 0.f) in.frame = dt;
    float target = data->targetspeed;
    const ih::Slider* slider = gm ? gm->SliderControl.get() : nullptr;
    if (slider && slider->value < slider->maxValue) in.firstCap = slider->maxValue;
    // At a target of 30 and a 0.02 s frame the step takes 30 × 0.02 = 0.6, leaving 29.4; the limit
    // of 1 keeps a long frame from turning the target negative. The cap is used up here, so it is
    // lifted for the prediction.
    if (gm && gm->brake && !gm->brakeStepDone()) {
        // This frame's brake step is still to come: it is the first one.
        target -= target * std::min(in.decay * in.frame, 1.f);
        target = std::min(target, in.firstCap);
        in.firstCap = 1e9f;
    } else if (gm && gm->brake) {
        in.firstCap = 1e9f;  // already taken
    }
    in.target = target;
    if (gm) {
        // This is -1 when no boost return is pending.
        in.returnIn = gm->boostReturnIn();
        in.returnTo = GamemanagerRace::kCruiseSpeed;
    }
    r.predicted = predictEasedStop(in);
    return true;
}

bool RaceReadout::alongTrack(ih::Vec3 point, float& ahead) const {
    const ih::SplineFollower* lead = lead_.get();
    const ih::Spline* spline = lead ? lead->currentSpline() : nullptr;
    if (!spline) return false;
    const float s = spline->distanceAt(spline->nearestRelative(point));
    if (glm::length(spline->sampleAtDistance(s).position - point) > kBesideTrack) return false;
    // The sign makes ahead positive in either direction of travel: front 189, sign -1 and a point
    // at 100 give 89. A point already passed gives a negative value.
    ahead = (s - front_) * sign_;
    return true;
}

bool RaceReadout::trackAhead(float ahead, ih::Vec3& at, ih::Vec3& along) const {
    const ih::SplineFollower* lead = lead_.get();
    const ih::Spline* spline = lead ? lead->currentSpline() : nullptr;
    if (!spline) return false;
    const ih::SplineSample sample = spline->sampleAtDistance(front_ + sign_ * ahead);
    at = sample.position;
    along = sample.direction;
    return true;
}

bool RaceReadout::reaches(float predicted, const StopSpan& stop) const {
    // A finish centred 420 m ahead with a half length of 5 is reached from 415 m on, with no upper
    // limit.
    return predicted >= stop.centre - stop.half;
}

}  // namespace game
