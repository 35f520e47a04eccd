/*
 * Registers the three fields of a level table entry under the names scene data uses.
 */
#include "game/common/levelsData.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void levelsData::reflect(ih::RecordBuilder<levelsData>& b) {
    b.field("Scenename", &levelsData::Scenename);
    b.field("levelno", &levelsData::levelno);
    b.field("nextLevelUnlock", &levelsData::nextLevelUnlock);
}

}  // namespace game
