#pragma once
// Tells whether a car stands on rails: a short ray straight down from the sensor.

#include "engine/core/World.h"

namespace game {

class RailSensor : public ih::Component {
public:
    static constexpr float kRayLength = 0.5f;

    bool onRails = false;
    bool grounded = false;

    static void reflect(ih::TypeBuilder<RailSensor>& t);

protected:
    void onUpdate() override;
};

}  // namespace game
