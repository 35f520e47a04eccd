/*
 * Shows a badge and reports the pickup to the manager on each locomotive entry, then hides the
 * badge through a delayed call.
 */
#include "game/passenger/zones/Score.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"
#include "game/passenger/zones/ZoneTags.h"

namespace game {

void Score::reflect(ih::TypeBuilder<Score>& t) {
    t.field("score", &Score::score);
    t.method("Delayd", &Score::Delayd);
    t.looksUpTag("Locomotive");
}

// The only lookup, so the manager must already exist when this zone is created.
void Score::onCreate() { gme = world().findObjectOfType<GameManager>(); }

void Score::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    score->setActive(true);
    gme->scorecollect();
    invoke("Delayd", 5.f);
}

void Score::Delayd() { score->setActive(false); }

}  // namespace game
