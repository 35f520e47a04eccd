/*
 * Gives one train part's renderer the material picked by livery number, and registers the material
 * table, the renderer and the setter by name.
 */
#include "game/common/TrainModify.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void TrainModify::reflect(ih::TypeBuilder<TrainModify>& t) {
    t.field("TrainMats", &TrainModify::TrainMats).minLength(1);
    t.field("Mesh", &TrainModify::Mesh);
    t.method("setMat", &TrainModify::setMat);
}

void TrainModify::setMat(int no) {
    const std::shared_ptr<ih::Material>& m = TrainMats[no];
    Mesh->setMaterial(m);
}

}  // namespace game
