#pragma once
// A level-up zone: counts the physics steps in which a train car stays in it,
// and when the count reaches 4 asks the manager to complete the level and hides
// its parent. The count is raised before it is compared; from the usual start
// of 4 it passes 4 at once, so such a zone completes nothing unless the designer
// starts it lower (`startCount`).

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game {

class GamemanagerStation;

class StationManagerLevelup : public ih::Component {
public:
    /// The count when the zone is created.
    int startCount = 4;

    static void reflect(ih::TypeBuilder<StationManagerLevelup>& t);

protected:
    void onCreate() override;
    void onTriggerStay(ih::Collider& other) override;

private:
    int count = 4;
    ih::Ref<GamemanagerStation> gm;
};

}  // namespace game
