#pragma once
// A race train that obeys stop zones, as the station trains do: in every
// physics step in a "detect" zone whose TrackController holds, every car stops;
// when the zone lets go, every car gets the running speed again (the first
// car's speed when this component was created).

#include "engine/core/World.h"
#include "engine/spline/SplineFollower.h"

namespace ih {
class Collider;
}

namespace game {

class GamemanagerRace;

class RaceTrainControls : public ih::Component {
public:
    /// One follower per car; the first gives the running speed.
    ih::Array<ih::Ref<ih::SplineFollower>> Buggies;

    /// Every car's speed to 0.
    void StopTrain();
    /// Every car's speed back to the running speed.
    void ResumeTrain();
    /// Every car 25 faster or slower, never below 0; ignored while held.
    void ChangeTrainSpeed(bool increase);

    bool held() const { return stopped; }
    float runningSpeed() const { return speed_; }

    static void reflect(ih::TypeBuilder<RaceTrainControls>& t);

protected:
    void onCreate() override;
    void onTriggerStay(ih::Collider& other) override;

private:
    void setSpeeds(float speed);

    float speed_ = 0.f;
    bool stopped = false;
    ih::Ref<GamemanagerRace> gmr_;
};

}  // namespace game
