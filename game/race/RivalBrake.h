#pragma once
// On the rival's locomotive (the object whose body meets the zones), beside
// its TrainData or below it: a stop zone ("detect" with a TrackController)
// that holds the rival marks it held; when the zone lets go, the rival's
// current speed reaches its followers at once instead of with the next frame's
// hand-over. The zone's own effect on the speed is the rival controller's.

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game {

class RivalBrake : public ih::Component {
public:
    bool held() const { return held_; }

    static void reflect(ih::TypeBuilder<RivalBrake>& t);

protected:
    void onTriggerStay(ih::Collider& other) override;

private:
    bool held_ = false;
};

}  // namespace game
