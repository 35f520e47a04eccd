#pragma once
// On the walking driver (a third-person character with a rigid body): reaching
// one of the level's goal markers freezes the character and hands the goal to
// the scene manager, which plays the fade and the change of place.

#include "engine/core/World.h"

namespace game {

class GameManager;

class Thirdpersontracker : public ih::Component {
public:
    /// Per level, indexed by `Menu.Levelnumberspass` − 1: the ticket point, the
    /// way back to the train, and the finish.
    ih::Array<ih::Ref<ih::SceneObject>> firstcollider;
    ih::Array<ih::Ref<ih::SceneObject>> Secondcollider;
    ih::Array<ih::Ref<ih::SceneObject>> Thirdcollider;

    ih::Ref<GameManager> gm;

    void onTriggerEnter(ih::Collider& other) override;

    static void reflect(ih::TypeBuilder<Thirdpersontracker>& t);

protected:
    void onCreate() override;

private:
    GameManager& manager();
    void freeze();
};

}  // namespace game
