/*
 * Keeps a lamp image in step with a stop flag of its own. Presses flip that flag at once, and a
 * late update then lets the zone's flag, when there is a zone, overrule it.
 */
#include "game/station/TrafficLightData.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"

namespace game {

void TrafficLightData::reflect(ih::TypeBuilder<TrafficLightData>& t) {
    t.field("green", &TrafficLightData::green);
    t.field("Red", &TrafficLightData::Red);
    t.field("zone", &TrafficLightData::zone);
    t.state("Stop", &TrafficLightData::Stop);
    t.method("StopTrain", &TrafficLightData::StopTrain);
}

void TrafficLightData::onCreate() {
    image_ = getComponent<ih::Image>();
    if (!image_)
        ih::logError("TrafficLightData on {}: the object has no Image to show the lamp on",
                     object().path());
    // Copied before the first paint, so a zone that starts closed shows red from the start.
    if (TrackController* z = zone.get()) Stop = z->Stop;
    showLamp();
}

void TrafficLightData::onLateUpdate() {
    const TrackController* z = zone.get();
    // The sprite is set again only on a difference; a press that toggled both flags leaves nothing
    // to do here.
    if (z && z->Stop != Stop) {
        Stop = z->Stop;
        showLamp();
    }
}

void TrafficLightData::StopTrain() {
    Stop = !Stop;
    showLamp();
}

void TrafficLightData::showLamp() {
    if (ih::Image* i = image_.get()) i->setSprite(Stop ? Red : green);
}

}  // namespace game
