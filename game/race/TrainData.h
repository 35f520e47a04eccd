#pragma once
// A race train, the player's or the rival's: every car body and every axle has
// its own spline follower, and the train moves by giving all of them one
// speed. The current speed eases toward the target once the manager has set
// `letsGo` (the start prompt):
//
//     currentSpeed += (targetspeed - currentSpeed) * min(speedfactor * frame time, 1)
//
// so with factor 1 about 63 % of a step change is covered in a second, and the
// speed never passes the target.
//
// WHEN THE FOLLOWERS GET THE SPEED
//   From 4.5 s of game time after the train's first frame, in every frame in
//   which game time moves on, the followers get the current speed of that frame
//   (applySpeed). Until then they keep the speed they were authored with. At
//   time scale 0 nothing is handed on and nothing piles up: the work is one
//   hand-over per frame whatever the pauses were.
//
// All followers of one train (bodies and axles) share one route, so the train
// takes one decision at every connection and never splits there.

#include "engine/core/World.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"

namespace game {

class levelData;
class RivalTrainController;

class TrainData : public ih::Component {
public:
    /// One body or axle: its follower.
    struct train {
        ih::Ref<ih::SplineFollower> spline;
        static void reflect(ih::RecordBuilder<train>& b);
    };

    /// The car bodies, by car index.
    ih::Array<train> trainpart;
    /// Parallel to `trainpart`: each car's front axle and back axle.
    ih::Array<train> axilfront;
    ih::Array<train> axilback;
    /// The current speed the train starts with.
    float TrainSpeed = 25.f;
    float currentSpeed = 0.f;
    float targetspeed = 0.f;
    /// The easing rate, per second.
    float speedfactor = 1.f;
    /// Easing on; set by the manager at the start prompt.
    bool letsGo = false;
    /// On the rival: its controller, which the start lights release.
    ih::Ref<RivalTrainController> RTC;

    /// Puts every car and axle on `spline` at the stage's player start positions.
    void SetplayerSpline(ih::Spline* spline, levelData& data);
    /// The same with the stage's rival start positions.
    void SetRivalSpline(ih::Spline* spline, levelData& data);
    /// Every body follower onto `spline` and enabled; axles and positions unchanged.
    void SetSpline(ih::Spline* spline);
    /// Every body and axle follower gets `currentSpeed`.
    void applySpeed();
    void StartTrain();
    /// Every body and axle follower to 0 now; the next applySpeed undoes it
    /// unless the current speed is 0.
    void StopTrain();

    /// Every follower of the train, bodies and axles (missing entries skipped).
    template <class F>
    void eachFollower(F&& f) const {
        for (const ih::Array<train>* list : {&trainpart, &axilfront, &axilback})
            for (const train& part : *list)
                if (ih::SplineFollower* s = part.spline.get()) f(*s);
    }

    static void reflect(ih::TypeBuilder<TrainData>& t);

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    void place(ih::Spline* spline, const ih::Array<float>& bodies, const ih::Array<float>& front,
               const ih::Array<float>& back, const levelData& data);
    void shareOneRoute();

    bool handOverStarted_ = false;
    double handOverFrom_ = 0.0;
    double lastHandOver_ = -1.0;
};

}  // namespace game
