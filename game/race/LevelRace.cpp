/*
 * Publishes the inherited levelscript members under LevelRace, so a race scene can fill the
 * release list and call its two methods by name.
 */
#include "game/race/LevelRace.h"

#include "engine/core/ReflectionCodec.h"

#include "game/station/trainController.h"

namespace game {

void LevelRace::reflect(ih::TypeBuilder<LevelRace>& t) {
    t.field("Train", &levelscript::Train);
    t.field("TrainIndicator", &levelscript::TrainIndicator).parallelTo("Train");
    t.field("TrainEngines", &levelscript::TrainEngines);
    t.field("spawningTime", &levelscript::spawningTime).parallelTo("Train");
    // Matched by index to `TrainEngines`, not to `Train` as the indicators and delays are.
    t.field("Trainplusone", &levelscript::Trainplusone).parallelTo("TrainEngines");
    t.method("spawnTrain", &LevelRace::spawnTrain);
    t.method("DeactivateAllTrain", &LevelRace::DeactivateAllTrain);
}

}  // namespace game
