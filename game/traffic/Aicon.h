#pragma once
// Aicon: the end of an artificial train's run. When a collider tagged
// "AiLocomotive" enters, the train it was given (`train`) is removed, if the
// collider belongs to it. The entering object's parent is not taken on trust:
// it may be a level root, and removing that would end the level's scenery.
// A train that is not this trigger's is left alone and logged once.

#include "engine/core/World.h"

namespace game {

class Aicon : public ih::Component {
public:
    /// The whole artificial train this trigger removes.
    ih::Ref<ih::SceneObject> train;

    static void reflect(ih::TypeBuilder<Aicon>& t);

    /// When a collider enters the volume (public so that a test can hand one over).
    void onTriggerEnter(ih::Collider& other) override;

private:
    bool warned_ = false;
};

}  // namespace game
