/*
 * Passes a collision with a "Crash" object on to the race manager, which is looked up at the first
 * such hit if gmr is not set and then kept.
 */
#include "game/race/AiSpeedControlRace.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/physics/Collision.h"
#include "game/race/GamemanagerRace.h"

namespace game {

void AiSpeedControlRace::reflect(ih::TypeBuilder<AiSpeedControlRace>& t) {
    t.field("gmr", &AiSpeedControlRace::gmr);
    t.looksUpTag("Crash");
}

void AiSpeedControlRace::onCollisionEnter(const ih::Collision& collision) {
    if (!collision.compareTag("Crash")) return;
    if (!gmr) gmr = world().findObjectOfType<GamemanagerRace>();
    gmr->Crash();
}

}  // namespace game
