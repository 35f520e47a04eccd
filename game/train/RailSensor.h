#pragma once
// Tells whether a car stands on rails: a short ray straight down from the sensor.
//
// Most of the time the answer is known from the track the car runs on: the car
// is held on its piece's centre line, so the top of that piece's rail bed lies
// a known distance below the sensor. There the sensor only asks whether
// anything stands between it and the bed (a shorter ray that stops just above
// the bed's top, which Bullet answers without testing the bed's own boxes);
// nothing there means the ray would have hit the bed. The full ray is kept
// where the track cannot say: an unbound car, near a piece's ends (another
// piece's bed may lie there), a bed that is not live, a sensor off the bed's
// width or out of the ray's reach.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace ih {
class RailCar;
class RailCollider;
}  // namespace ih

namespace game {

class RailSensor : public ih::Component {
public:
    static constexpr float kRayLength = 0.5f;

    bool onRails = false;
    bool grounded = false;

    /// What the track under the sensor's car says the ray would meet.
    struct TrackAnswer {
        /// Along the ray, metres, to the top of the bed.
        float bedDistance = 0.f;
        const ih::RailCollider* bed = nullptr;
    };
    /// The bed of the piece the car at `car` is bound to, straight below a
    /// sensor at `origin` looking along `down`, when it lies surely within
    /// the ray's reach and inside the bed's width, away from the piece's ends;
    /// false where only the ray can tell.
    static bool trackAnswer(const ih::RailCar& car, ih::Vec3 origin, ih::Vec3 down,
                            TrackAnswer& out);

    static void reflect(ih::TypeBuilder<RailSensor>& t);

protected:
    void onUpdate() override;

private:
    const ih::RailCar* car();

    ih::Ref<ih::RailCar> car_;
    bool carSought_ = false;
};

}  // namespace game
