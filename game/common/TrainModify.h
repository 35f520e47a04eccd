#pragma once
// The livery of one paintable part of a train: the garage and the driving
// scenes pick a livery number and the part's renderer gets that material.

#include <memory>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace game {

class TrainModify : public ih::Component {
public:
    /// Materials by livery number.
    ih::Array<std::shared_ptr<ih::Material>> TrainMats;
    /// The part's renderer.
    ih::Ref<ih::Renderer> Mesh;

    /// Gives Mesh the material TrainMats[no]; a number outside the table is a
    /// fault naming the field, and the renderer keeps what it had.
    void setMat(int no);

    static void reflect(ih::TypeBuilder<TrainModify>& t);
};

}  // namespace game
