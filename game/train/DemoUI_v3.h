#pragma once
// The on-screen driving panel: every frame it turns the slider, the direction
// buttons and the brake into the locomotive's limit, throttle and brake.
// Direction changes are accepted only while the train stands still.

#include "engine/ui/Slider.h"
#include "game/train/TrainController_v3.h"

namespace game {

class GameManager;

class DemoUI_v3 : public ih::Component {
public:
    ih::Ref<TrainController_v3> train;  // looked up by the "Locomotive" tag when empty
    ih::Ref<ih::Slider> maxSpeedSlider;  // value = speed limit, km/h
    bool Break = false;
    float Breaksystem = 0.f;  // designer value the panel does not read
    ih::Ref<ih::SceneObject> Forwardbtn;
    ih::Ref<ih::SceneObject> backwordbtn;
    bool fowardorbackword = false;  // false forward, true reverse
    bool locomo = false;            // designer value the panel does not read
    ih::Ref<ih::SceneObject> cameraswitch;  // designer value the panel does not read
    /// The passenger manager, whose brake hint the brake button hides; empty in
    /// the cargo scene.
    ih::Ref<GameManager> Scriptacs1;

    void Breakup(bool held);
    void Breakdown(bool held);
    void Forward();
    void Backword();
    void Honk(bool on);
    void ToggleLights();

    static void reflect(ih::TypeBuilder<DemoUI_v3>& t);

protected:
    void onUpdate() override;

private:
    TrainController_v3& locomotive();
};

}  // namespace game
