/*
 * Ties each component class of the cargo scene to a string name in the engine's type registry,
 * through a single function that keeps no state.
 */
#include "game/cargo/Cargo.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Reflection.h"
#include "game/cargo/coupling/Coupling.h"
#include "game/cargo/crane/Cargolifter.h"
#include "game/cargo/crane/Cargomovement.h"
#include "game/cargo/crane/Containerdown.h"
#include "game/cargo/crane/Dects.h"
#include "game/cargo/crane/containterlift.h"
#include "game/cargo/flow/Gamemanagers.h"
#include "game/cargo/zones/CargoZones.h"
#include "game/cargo/zones/Tankertrainman.h"

namespace game {

// The template argument picks the class and the string is the name it is registered under. Both
// are spelled alike in each line, unusual spellings such as Sencondfail and containterlift
// included, so a rename has to change the two together or the registered name no longer matches
// its class.
void registerCargoTypes() {
    ih::Registry::add<Gamemanagers>("Gamemanagers");
    ih::Registry::add<Tankertrainman>("Tankertrainman");
    ih::Registry::add<Levelcombarrier>("Levelcombarrier");
    ih::Registry::add<Levelup>("Levelup");
    ih::Registry::add<Sencondfail>("Sencondfail");
    ih::Registry::add<Scebrake>("Scebrake");
    ih::Registry::add<Scorecoll>("Scorecoll");
    ih::Registry::add<Secamera>("Secamera");
    ih::Registry::add<Gateon>("Gateon");
    ih::Registry::add<Bokinew>("Bokinew");
    ih::Registry::add<Bokislection>("Bokislection");
    ih::Registry::add<Attachdetach>("Attachdetach");
    ih::Registry::add<Thirdpersonindud>("Thirdpersonindud");
    ih::Registry::add<Cargolifter>("Cargolifter");
    ih::Registry::add<Cargomovement>("Cargomovement");
    ih::Registry::add<containterlift>("containterlift");
    ih::Registry::add<Containerdown>("Containerdown");
    ih::Registry::add<Dects>("Dects");
}

}  // namespace game
