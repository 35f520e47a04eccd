/*
 * Records the locomotive's passage as a preference, so the zone needs no reference to the manager.
 */
#include "game/passenger/zones/Cameraswit.h"

#include "engine/core/Prefs.h"
#include "engine/core/ReflectionCodec.h"
#include "game/common/ProgressKeys.h"
#include "game/passenger/zones/ZoneTags.h"

namespace game {

void Cameraswit::reflect(ih::TypeBuilder<Cameraswit>& t) { t.looksUpTag("Locomotive"); }

void Cameraswit::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    // Writes 1 on every entry, whatever the key held.
    world().prefs().setInt(keys::Tut3, 1);
}

}  // namespace game
