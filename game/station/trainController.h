#pragma once
// One station train: the cars (each moved along the splines by its own
// follower), the stop zones and junction zones it meets, and its collisions.
// It sits on the car whose follower reports the train's arrival to the manager:
// put it on the first car, so the train is held as its front reaches a stop
// zone and switched as its front enters a junction zone (zones are read from
// this car's collider only). Collisions count on every car (TrainCarContact.h).
//
// All cars always get the same speed and the same connection handling, and
// share one route (SplineRoute.h): the first car decides at each connection and
// the others follow it, so the train never splits. A train whose cars have no
// route gets one on this object when it is created.
//
// Speeds are the followers' (metres per second); they are never negative.

#include <vector>

#include "engine/core/World.h"
#include "engine/spline/SplineFollower.h"

namespace ih {
class Collider;
struct Collision;
}  // namespace ih

namespace game {

class GamemanagerStation;

class trainController : public ih::Component {
public:
    /// One follower per car; the first gives the running speed.
    ih::Array<ih::Ref<ih::SplineFollower>> Buggies;
    /// Shown when the train collides with another.
    ih::Ref<ih::SceneObject> Explode;

    /// Every car's speed to 0.
    void StopTrain();
    /// Every car's speed back to the speed the train was created with.
    void ResumeTrain();
    /// Hides every car.
    void DeactivateTrain();
    /// Every car 25 faster or slower (never below 0); ignored while held.
    void ChangeTrainSpeed(bool increase);
    /// Every car takes the branch at the connections ahead.
    void JunctionOn();
    /// Every car keeps to its spline at the connections ahead.
    void JunctionOff();

    /// Whether `car` is one of this train's followers.
    bool hasCar(const ih::SplineFollower* car) const;
    /// One of the cars touched something: a car of another train fails the level.
    void carCollided(const ih::Collision& collision);
    float trainSpeed() const { return TrainSpeed; }
    bool held() const { return stopped; }
    bool branching() const { return change; }

    static void reflect(ih::TypeBuilder<trainController>& t);

protected:
    /// Takes the running speed, finds the manager, joins the cars into one route.
    void onCreate() override;
    /// Junction zones, as the train's collider enters them.
    void onTriggerEnter(ih::Collider& other) override;
    /// Stop zones, in every physics step the train's collider spends in them.
    void onTriggerStay(ih::Collider& other) override;
    void onCollisionEnter(const ih::Collision& collision) override;

private:
    void shareOneRoute();
    /// Every other car hands its collisions to this component.
    void listenToEveryCar();
    /// Whether the other side of the contact is a car of another train.
    bool isForeignTrain(const ih::Collision& collision) const;
    /// A zone without its component is logged once, not in every step.
    void reportZone(ih::SceneObject& zone, const char* needs);
    bool levelDecided() const;

    float TrainSpeed = 0.f;
    bool stopped = false;
    bool change = false;
    ih::Ref<GamemanagerStation> gm;
    std::vector<ih::Ref<ih::SceneObject>> reported_;
};

}  // namespace game
