#include "game/common/TrainModify.h"

namespace game {

void TrainModify::setMat(int no) {
    const std::shared_ptr<ih::Material>& m = TrainMats[no];
    Mesh->setMaterial(m);
}

}  // namespace game
