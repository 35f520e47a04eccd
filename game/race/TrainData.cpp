/*
 * Moves a train made of separate spline followers by keeping their track, route and speed in step.
 * onCreate sets the starting speed and gives the followers one shared route; place() puts cars and
 * axles on a stage's track. In each frame onUpdate eases currentSpeed if letsGo is set and, once
 * the initial delay is over, passes it on through applySpeed. StartTrain and StopTrain write to
 * the followers outside that rhythm.
 */
#include "game/race/TrainData.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/spline/SplineRoute.h"
#include "game/race/RivalTrainController.h"
#include "game/race/levelData.h"

namespace game {

namespace {

// Seconds of game time from a frame to the moment its speed reaches the followers.
constexpr double kHandOverDelay = 4.5;

}  // namespace

void TrainData::train::reflect(ih::RecordBuilder<train>& b) { b.field("spline", &train::spline); }

void TrainData::reflect(ih::TypeBuilder<TrainData>& t) {
    t.field("trainpart", &TrainData::trainpart).minLength(1);
    t.field("axilfront", &TrainData::axilfront).parallelTo("trainpart");
    t.field("axilback", &TrainData::axilback).parallelTo("trainpart");
    t.field("TrainSpeed", &TrainData::TrainSpeed);
    t.field("currentSpeed", &TrainData::currentSpeed);
    t.field("targetspeed", &TrainData::targetspeed);
    t.field("speedfactor", &TrainData::speedfactor);
    t.field("RTC", &TrainData::RTC);
    t.state("letsGo", &TrainData::letsGo);
    t.method("applySpeed", &TrainData::applySpeed);
    t.method("StartTrain", &TrainData::StartTrain);
    t.method("StopTrain", &TrainData::StopTrain);
}

void TrainData::onCreate() {
    // Overwrites an authored currentSpeed, so TrainSpeed decides the start.
    currentSpeed = TrainSpeed;
    shareOneRoute();
}

void TrainData::shareOneRoute() {
    // Two passes are needed: the first route found, in the order bodies, front axles, back axles,
    // may sit on a late follower, and the earlier ones must get it too. If none has a route, the
    // one on this object is used or added.
    ih::SplineRoute* route = nullptr;
    eachFollower([&](ih::SplineFollower& f) {
        if (!route) route = f.route.get();
    });
    if (!route) {
        route = getComponent<ih::SplineRoute>();
        if (!route) route = &object().addComponent<ih::SplineRoute>();
    }
    eachFollower([&](ih::SplineFollower& f) { f.route = route; });
}

void TrainData::onUpdate() {
    const ih::Time& time = world().time();
    // Easing comes before the hand-over, so the followers get this frame's value. From 25 toward 0
    // with factor 1 and a 0.02 s frame the step is -0.5, giving 24.5; a frame of 1 s or more lands
    // on the target.
    if (letsGo)
        currentSpeed += (targetspeed - currentSpeed) * std::min(speedfactor * time.deltaTime, 1.f);
    if (!handOverStarted_) {
        handOverStarted_ = true;
        // A first frame at 2 s puts the first hand-over at 6.5 s; the small tolerance in the test
        // below keeps rounding from pushing it a frame later.
        handOverFrom_ = time.time + kHandOverDelay;
        return;
    }
    // One hand-over per frame of moving game time: the speed a long queue of
    // per-frame calls would hand over, without the queue.
    if (time.time + 1e-9 >= handOverFrom_ && time.time > lastHandOver_) {
        lastHandOver_ = time.time;
        applySpeed();
    }
}

// --- [SECTION] placing ---------------------------------------------------------------------

void TrainData::SetplayerSpline(ih::Spline* spline, levelData& data) {
    place(spline, data.trainPositions, data.Playertrainaxilfront, data.Playertrainaxilback, data);
}

void TrainData::SetRivalSpline(ih::Spline* spline, levelData& data) {
    place(spline, data.RivalPositions, data.Rivaltrainaxilfront, data.Rivaltrainaxilback, data);
}

void TrainData::place(ih::Spline* spline, const ih::Array<float>& bodies,
                      const ih::Array<float>& front, const ih::Array<float>& back,
                      const levelData& data) {
    if (!spline)
        ih::logError("TrainData on {}: the stage {} gives no track", object().path(),
                     data.object().path());
    auto put = [&](const ih::Array<train>& parts, const ih::Array<float>& at, int i,
                   const char* list) {
        ih::SplineFollower* f = parts.inRange(i) ? parts[i].spline.get() : nullptr;
        if (!f) {
            ih::logError("TrainData on {}: car {} has no follower in {}", object().path(), i,
                         parts.name() ? parts.name() : list);
            return static_cast<ih::SplineFollower*>(nullptr);
        }
        // The track comes before the position, because the stage's start position belongs to the
        // new track.
        f->setSpline(spline);
        if (at.inRange(i)) f->setPosition(at[i]);
        else
            ih::logError("TrainData on {}: the stage {} has no start position {} in {}",
                         object().path(), data.object().path(), i, list);
        return f;
    };
    // A new start forgets the decisions taken from the old one.
    eachFollower([](ih::SplineFollower& f) {
        if (ih::SplineRoute* route = f.route.get()) route->clear();
    });
    // The loop runs over the bodies, so surplus axle entries are not placed. Only bodies are set
    // to follow and enabled; axles get just track and position.
    for (int i = 0; i < trainpart.size(); ++i) {
        if (ih::SplineFollower* body = put(trainpart, bodies, i, "the body positions")) {
            body->setFollow(true);
            body->setEnabled(true);
        }
        put(axilfront, front, i, "the front axle positions");
        put(axilback, back, i, "the back axle positions");
    }
}

void TrainData::SetSpline(ih::Spline* spline) {
    // Unlike place(), this leaves the decisions in the shared route as they are.
    for (const train& part : trainpart) {
        if (ih::SplineFollower* f = part.spline.get()) {
            f->setSpline(spline);
            f->setEnabled(true);
        }
    }
}

// --- [SECTION] speed -----------------------------------------------------------------------

void TrainData::applySpeed() {
    eachFollower([this](ih::SplineFollower& f) { f.setSpeed(currentSpeed); });
}

// Does not wait for the initial delay: the followers get currentSpeed at once, even in the first
// 4.5 s.
void TrainData::StartTrain() { applySpeed(); }

void TrainData::StopTrain() {
    eachFollower([](ih::SplineFollower& f) { f.setSpeed(0.f); });
}

}  // namespace game
