/*
 * Answers trigger entries by tag, each zone at most once, using one list of zones already met for
 * both kinds of tutorial. A freeze lasts until something sets the time scale again, which `Resume`
 * does.
 */
#include "game/station/TutorialTrafficManager.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/station/StationTags.h"

namespace game {

using namespace station;

void TutorialTrafficManager::reflect(ih::TypeBuilder<TutorialTrafficManager>& t) {
    t.field("Tutorial1", &TutorialTrafficManager::Tutorial1);
    t.field("Tutorial2", &TutorialTrafficManager::Tutorial2);
    t.field("TutorialColliderSlider", &TutorialTrafficManager::TutorialColliderSlider);
    t.method("Resume", &TutorialTrafficManager::Resume);
    t.looksUpTag(kTutorialTag);
}

void TutorialTrafficManager::Resume() { world().time().timeScale = 1.f; }

bool TutorialTrafficManager::firstTime(ih::SceneObject& zone) {
    // Zones are compared by address, so two zones with the same name or tag still count
    // separately.
    for (const auto& seen : seen_)
        if (seen.get() == &zone) return false;
    seen_.push_back(&zone);
    return true;
}

void TutorialTrafficManager::onTriggerEnter(ih::Collider& other) {
    if (other.compareTag(kTutorialTag)) {
        // The zone is recorded before the overlays are checked, so a missing pair is logged once
        // per zone and not on every entry.
        if (!firstTime(other.object())) return;
        // The overlays carry the way back to play: without them, no freeze.
        if (!Tutorial1 && !Tutorial2) {
            ih::logError(
                "TutorialTrafficManager on {}: Tutorial1 and Tutorial2 are not set; play goes on",
                object().path());
            return;
        }
        // One overlay is enough to freeze play; the other may be unset.
        world().time().timeScale = 0.f;
        if (ih::SceneObject* o = Tutorial1.get()) o->setActive(true);
        if (ih::SceneObject* o = Tutorial2.get()) o->setActive(true);
    } else if (other.compareTag(kSliderTutorialTag)) {
        if (!firstTime(other.object())) return;
        ih::logDebug("{}", other.object().name());
        TutorialColliderSlider->setActive(true);
    }
}

}  // namespace game
