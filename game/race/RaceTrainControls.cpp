/*
 * Drives a row of spline followers as one train by writing a speed to each of them. onCreate keeps
 * the first car's speed in speed_, and that stored value is what comes back after a halt.
 * onTriggerStay turns a zone's Stop flag into a halt or a release, with `stopped` as the memory
 * between physics steps.
 */
#include "game/race/RaceTrainControls.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/race/GamemanagerRace.h"
#include "game/station/TrackController.h"

namespace game {

namespace {
constexpr float kSpeedStep = 25.f;
}

void RaceTrainControls::reflect(ih::TypeBuilder<RaceTrainControls>& t) {
    t.field("Buggies", &RaceTrainControls::Buggies).minLength(1);
    t.state("TrainSpeed", &RaceTrainControls::speed_);
    t.state("stopped", &RaceTrainControls::stopped);
    t.method("StopTrain", &RaceTrainControls::StopTrain);
    t.method("ResumeTrain", &RaceTrainControls::ResumeTrain);
    t.method("ChangeTrainSpeed", &RaceTrainControls::ChangeTrainSpeed);
    t.looksUpTag("detect");
}

void RaceTrainControls::onCreate() {
    if (!Buggies.empty() && Buggies[0]) speed_ = Buggies[0]->speed();
    gmr_ = world().findObjectOfType<GamemanagerRace>();
}

void RaceTrainControls::setSpeeds(float speed) {
    for (const auto& car : Buggies)
        if (ih::SplineFollower* f = car.get()) f->setSpeed(speed);
}

void RaceTrainControls::StopTrain() { setSpeeds(0.f); }

void RaceTrainControls::ResumeTrain() { setSpeeds(speed_); }

void RaceTrainControls::ChangeTrainSpeed(bool increase) {
    if (stopped) return;
    // Each car steps from its own speed and speed_ is not touched, so the next release returns to
    // the stored speed. A car at 10 slowed by 25 would reach -15 and gets 0.
    for (const auto& car : Buggies) {
        ih::SplineFollower* f = car.get();
        if (!f) continue;
        // A follower keeps magnitudes only: below 0 would turn into a faster train.
        f->setSpeed(std::max(0.f, f->speed() + (increase ? kSpeedStep : -kSpeedStep)));
    }
}

void RaceTrainControls::onTriggerStay(ih::Collider& other) {
    ih::SceneObject& zone = other.object();
    if (!zone.compareTag("detect")) return;
    const TrackController* track = zone.getComponent<TrackController>();
    if (!track) return;
    // The stay event repeats, so speeds are written only when Stop and `stopped` differ.
    if (track->Stop && !stopped) {
        stopped = true;
        setSpeeds(0.f);
    } else if (!track->Stop && stopped) {
        stopped = false;
        setSpeeds(speed_);
    }
}

}  // namespace game
