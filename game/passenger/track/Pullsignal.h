#pragma once
// The line signal with a second animated object beside the line (a bridge or a
// gate that closes while the signal is red) and two vehicles that cross on
// their `Movement` during the red phase. Red for 20 s, busy panel for 5 s.

#include "game/passenger/track/LineSignal.h"
#include "game/passenger/track/Movement.h"

namespace game {

class Pullsignal : public ScreenSignal {
public:
    /// Optional: the second animated object ("Shippullopen", "Shippullclose").
    ih::Ref<ih::Animator> shipanim;
    /// Optional vehicles.
    ih::Ref<Movement> car1;
    ih::Ref<Movement> car2;
    /// Hidden while red, shown when green.
    ih::Ref<ih::SceneObject> pathon;
    ih::Ref<ih::SceneObject> pathoff;

    void Delay() override;
    /// Tolerates an empty busy panel (logged).
    void Delay1() override;

    static void reflect(ih::TypeBuilder<Pullsignal>& t);

protected:
    void onCreate() override;
    void red() override;
};

}  // namespace game
