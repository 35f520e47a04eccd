/*
 * Counts trigger-stay calls from colliders with the train tag and ends the level when the count
 * lands exactly on the target. The manager is looked up once, at creation, and told before the
 * zone's parent, or the zone itself without one, is switched off.
 */
#include "game/station/StationManagerLevelup.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/station/GamemanagerStation.h"
#include "game/station/StationTags.h"

namespace game {

namespace {
constexpr int kCompleteAt = 4;
}  // namespace

void StationManagerLevelup::reflect(ih::TypeBuilder<StationManagerLevelup>& t) {
    t.field("startCount", &StationManagerLevelup::startCount);
    t.state("count", &StationManagerLevelup::count);
    t.looksUpTag(station::kTrainTag);
}

void StationManagerLevelup::onCreate() {
    count = startCount;
    gm = world().findObjectOfType<GamemanagerStation>();
}

void StationManagerLevelup::onTriggerStay(ih::Collider& other) {
    if (!other.compareTag(station::kTrainTag)) return;
    ++count;
    ih::logDebug("TRAINCOUNT");
    // Equality, not a minimum: a start of 3 completes on the first counted call, while a start of
    // 4 goes to 5.
    if (count != kCompleteAt) return;
    gm->lvlcomp();
    ih::SceneObject* parent = object().parent();
    (parent ? *parent : object()).setActive(false);
}

}  // namespace game
