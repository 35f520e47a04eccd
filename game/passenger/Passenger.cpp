/*
 * Hands the passenger scene's component classes to the engine registry, pairing each class with a
 * string identical to its class name. The manager and the zone components are added directly, and
 * the track components follow through their own registration function, so a single call covers the
 * whole mode.
 */
#include "game/passenger/Passenger.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"
#include "game/passenger/track/Track.h"
#include "game/passenger/zones/Barkeindicatore.h"
#include "game/passenger/zones/Cameraswit.h"
#include "game/passenger/zones/Levelcom.h"
#include "game/passenger/zones/Levupbarrier.h"
#include "game/passenger/zones/Score.h"
#include "game/passenger/zones/Singledect.h"
#include "game/passenger/zones/Slowdown.h"
#include "game/passenger/zones/SpeedChangeBtn.h"
#include "game/passenger/zones/StopReveal.h"

namespace game {

void registerPassengerTypes() {
    ih::Registry::add<GameManager>("GameManager");
    ih::Registry::add<Levelcom>("Levelcom");
    ih::Registry::add<Levupbarrier>("Levupbarrier");
    ih::Registry::add<Singledect>("Singledect");
    ih::Registry::add<Slowdown>("Slowdown");
    ih::Registry::add<Score>("Score");
    ih::Registry::add<Barkeindicatore>("Barkeindicatore");
    ih::Registry::add<Cameraswit>("Cameraswit");
    ih::Registry::add<SpeedChangeBtn>("SpeedChangeBtn");
    ih::Registry::add<StopReveal>("StopReveal");
    // A new track component belongs in that function, while a new zone component needs its own
    // line above.
    registerPassengerTrackTypes();
}

}  // namespace game
