/*
 * Paints the state of one switch, held by another component, onto scene objects and an optional
 * image. Creation paints once; from then on each late update polls the switch and repaints only
 * when the answer differs from the last one painted, so no toggle has to notify the indicator.
 */
#include "game/station/RouteIndicator.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"

namespace game {

void RouteIndicator::reflect(ih::TypeBuilder<RouteIndicator>& t) {
    t.field("signal", &RouteIndicator::signal);
    t.field("junction", &RouteIndicator::junction);
    t.field("onObjects", &RouteIndicator::onObjects);
    t.field("offObjects", &RouteIndicator::offObjects);
    t.field("onColor", &RouteIndicator::onColor);
    t.field("offColor", &RouteIndicator::offColor);
    t.field("onSprite", &RouteIndicator::onSprite);
    t.field("offSprite", &RouteIndicator::offSprite);
}

bool RouteIndicator::switchOn() const {
    // A set zone decides alone: the junction is not read even while the zone's flag is false.
    if (const TrackController* zone = signal.get()) return zone->Stop;
    if (const JunctionController* j = junction.get()) return j->usejunction;
    return false;
}

void RouteIndicator::onCreate() {
    image_ = getComponent<ih::Image>();
    if (!signal && !junction)
        ih::logError("RouteIndicator on {}: neither signal nor junction is set; it shows nothing",
                     object().path());
    showState(switchOn());
}

void RouteIndicator::onLateUpdate() {
    const bool on = switchOn();
    if (!known_ || on != shown_) showState(on);
}

void RouteIndicator::showState(bool on) {
    known_ = true;
    shown_ = on;
    for (const auto& o : onObjects)
        if (ih::SceneObject* s = o.get()) s->setActive(on);
    for (const auto& o : offObjects)
        if (ih::SceneObject* s = o.get()) s->setActive(!on);
    if (ih::Image* i = image_.get()) {
        i->color = on ? onColor : offColor;
        const std::shared_ptr<ih::Sprite>& sprite = on ? onSprite : offSprite;
        // An unset sprite leaves the current picture in place, so with only `onSprite` set it
        // stays after switching off, while the colour still changes.
        if (sprite) i->setSprite(sprite);
    }
}

}  // namespace game
