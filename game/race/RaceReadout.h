#pragma once
// The race's readouts (TrackReadout, game/train/DrivingReadout.h) for the
// player's spline-driven train: its speed in km/h, "Finish in 420 m", and the
// marker where the train would come to rest if the player held the brake from
// now on, by the race's own rules: the brake lets the target decay
// (GamemanagerRace::kBrakeRate), the speed eases after it (TrainData), and a
// boost running out sets the target back to 30 even under the brake.
//
// Distances are measured from the locomotive's front, the point that meets
// the finish, along the spline its body follower is on. The marker shows green
// once the train would reach the finish even if braked now: the finish counts
// as soon as the front touches it, so stopping on or past the line is as good
// as crossing it. A race has no way back, so a passed finish is not reported.

#include "engine/spline/SplineFollower.h"
#include "game/train/DrivingReadout.h"

namespace game {

class GamemanagerRace;
class TrainData;

class RaceReadout : public TrackReadout {
public:
    RaceReadout();

    /// The player's train; the race manager's chosen train when empty.
    ih::Ref<TrainData> train;
    /// Looked up when empty.
    ih::Ref<GamemanagerRace> gmr;

    static void reflect(ih::TypeBuilder<RaceReadout>& t);

protected:
    bool read(Reading& r) override;
    bool alongTrack(ih::Vec3 point, float& ahead) const override;
    bool trackAhead(float ahead, ih::Vec3& at, ih::Vec3& along) const override;
    /// Reaching the finish is enough: resting on or past its near end.
    bool reaches(float predicted, const StopSpan& stop) const override;

private:
    // This frame's reading: the lead body's follower, and the front's place on its spline.
    ih::Ref<ih::SplineFollower> lead_;
    float front_ = 0.f;  // metres along the spline
    float sign_ = 1.f;   // +1 travelling towards the spline's end
};

}  // namespace game
