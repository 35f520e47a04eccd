#pragma once
// The line signal at a road crossing: two road vehicles appear while red and
// stay. Red for 20 s, busy panel for 4 s.

#include "game/passenger/track/LineSignal.h"

namespace game {

class Signalcont : public ScreenSignal {
public:
    ih::Ref<ih::SceneObject> vehicle1;
    ih::Ref<ih::SceneObject> vehicle2;

    void Delay() override;

    static void reflect(ih::TypeBuilder<Signalcont>& t);

protected:
    void red() override;
};

}  // namespace game
