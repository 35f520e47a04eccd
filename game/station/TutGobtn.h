#pragma once
// Hides the "go" tutorial object when its car reaches a zone tagged "Gotut".

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game {

class TutGobtn : public ih::Component {
public:
    ih::Ref<ih::SceneObject> TutorialGO;

    static void reflect(ih::TypeBuilder<TutGobtn>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
