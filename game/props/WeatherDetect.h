#pragma once
// WeatherDetect: rides with the train and switches the snow and rain effects at
// tagged zones: "Snow" shows the snow, "SnowOff" hides it, "RainOn" shows the
// rain, "RainOff" hides it. Any other tag does nothing.

#include "engine/core/World.h"

namespace game {

class WeatherDetect : public ih::Component {
public:
    ih::Ref<ih::SceneObject> Snowdetect;
    ih::Ref<ih::SceneObject> Raindetect;

    /// When a collider enters the volume (public so that a test can hand one over).
    void onTriggerEnter(ih::Collider& other) override;

    static void reflect(ih::TypeBuilder<WeatherDetect>& t);
};

}  // namespace game
