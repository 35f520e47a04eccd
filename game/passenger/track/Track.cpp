/*
 * Adds the passenger track's component types to the engine's registry, each under a string name.
 */
#include "game/passenger/track/Track.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"

#include "game/passenger/track/CharcterfollowScript.h"
#include "game/passenger/track/CivilainMovement.h"
#include "game/passenger/track/Movement.h"
#include "game/passenger/track/Pullsignal.h"
#include "game/passenger/track/Signalcont.h"
#include "game/passenger/track/SignalcontRace.h"
#include "game/passenger/track/Thirdpersontracker.h"
#include "game/passenger/track/Trainmanagers.h"
#include "game/passenger/track/Trainsignal.h"

namespace game {

void registerPassengerTrackTypes() {
    // The string is the key, not the C++ identifier, so a class can be renamed while its string
    // stays. A new component of this folder needs its own line here; the shared signal bases have
    // none, since only the signals derived from them are registered.
    ih::Registry::add<Trainmanagers>("Trainmanagers");
    ih::Registry::add<CivilainMovement>("CivilainMovement");
    ih::Registry::add<Thirdpersontracker>("Thirdpersontracker");
    ih::Registry::add<CharcterfollowScript>("CharcterfollowScript");
    ih::Registry::add<Movement>("Movement");
    ih::Registry::add<Pullsignal>("Pullsignal");
    ih::Registry::add<Trainsignal>("Trainsignal");
    ih::Registry::add<Signalcont>("Signalcont");
    ih::Registry::add<SignalcontRace>("SignalcontRace");
}

}  // namespace game
