/*
 * Gives the reflection data for the race scene's small holder components, plus the one lookup
 * among them. BridgeRace, SignalLight and AiTrainRace publish references as fields, while
 * SignalController finds its stage itself.
 */
#include "game/race/RaceMarkers.h"

#include "engine/core/ReflectionCodec.h"

#include "game/race/levelData.h"

namespace game {

void BridgeRace::reflect(ih::TypeBuilder<BridgeRace>& t) {
    t.field("shipanim", &BridgeRace::shipanim);
    t.field("path1", &BridgeRace::path1);
    t.field("path2", &BridgeRace::path2);
}

void SignalController::reflect(ih::TypeBuilder<SignalController>& t) {
    // Declared as state rather than as a field, because onCreate fills it from the world.
    t.state("stage", &SignalController::stage_);
}

void SignalController::onCreate() { stage_ = world().findObjectOfType<levelData>(); }

void SignalLight::reflect(ih::TypeBuilder<SignalLight>& t) {
    t.field("greenlight", &SignalLight::greenlight);
    t.field("redlight", &SignalLight::redlight);
}

void AiTrainRace::reflect(ih::TypeBuilder<AiTrainRace>& t) {
    t.field("level", &AiTrainRace::level);
}

// Nothing to publish: the type carries no data, so the parameter stays unnamed.
void LevelcombarrierRace::reflect(ih::TypeBuilder<LevelcombarrierRace>&) {}

void LevelupRace::reflect(ih::TypeBuilder<LevelupRace>&) {}

void SecameraRace::reflect(ih::TypeBuilder<SecameraRace>&) {}

}  // namespace game
