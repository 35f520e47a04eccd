/*
 * Switches the referenced tutorial object off when a trigger with the go-tutorial tag is entered;
 * triggers with other tags leave it as it is.
 */
#include "game/station/TutGobtn.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/physics/Collider.h"
#include "game/station/StationTags.h"

namespace game {

void TutGobtn::reflect(ih::TypeBuilder<TutGobtn>& t) {
    t.field("TutorialGO", &TutGobtn::TutorialGO);
    t.looksUpTag(station::kGoTutorialTag);
}

void TutGobtn::onTriggerEnter(ih::Collider& other) {
    if (other.compareTag(station::kGoTutorialTag)) TutorialGO->setActive(false);
}

}  // namespace game
