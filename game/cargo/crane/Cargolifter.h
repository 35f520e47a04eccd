#pragma once
// On each drivable road vehicle of a vehicle level (with its Rigidbody,
// AudioSource and DrivableVehicle). Its trigger meets the parking places and
// the checkpoints of the route:
//   "Firstparking"   the first vehicle is parked: frozen, controller off, the
//                    marker hidden; the manager hands over to the second vehicle
//   "Secondparking"  the second vehicle is parked: the same; the manager hands
//                    over to the train
//   "checkpoint"     the next checkpoint of this vehicle's route is passed: a
//                    sound, the next one shown
// A parking place counts only for the vehicle being driven (its controller on)
// and only when the manager waits for that place, so the hand-overs run in
// their order: vehicle one, vehicle two, train. Only the next checkpoint of
// the route counts, never one out of order or another vehicle's.

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace game {

class Gamemanagers;

class Cargolifter : public ih::Component {
public:
    /// Shown when the first vehicle is parked (optional).
    ih::Ref<ih::SceneObject> secondparkingon;
    /// Guidance of the first and of the second vehicle (set both or neither).
    ih::Ref<ih::SceneObject> level1;
    ih::Ref<ih::SceneObject> level2;
    /// This vehicle's route, in order; the designer shows element 0.
    ih::Array<ih::Ref<ih::SceneObject>> checkpoint;
    /// Checkpoints passed.
    int newcounter = 0;
    ih::Ref<ih::AudioSource> chpointSound;

    static void reflect(ih::TypeBuilder<Cargolifter>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    /// Freezes the vehicle and switches its controller off; false (nothing
    /// done) when this vehicle is not the one being driven.
    bool park(ih::SceneObject& marker);
    Gamemanagers& manager();

    ih::Ref<Gamemanagers> gm;
};

}  // namespace game
