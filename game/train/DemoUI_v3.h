#pragma once
// The on-screen driving panel: every frame it turns the slider, the direction
// buttons and the brake into the locomotive's limit, throttle and brake.
// Direction changes are accepted only while the train stands still.
//
// It knows no mode. Its manager references are SceneManagers and its cab camera
// a CabCamera (game/common): the brake button tells every manager that is set
// (brakeButtonUsed, which hides the brake hint in the passenger and cargo
// scenes); a direction change turns the cab camera and, for reverse, then tells
// the managers (reverseSelected).

#include "engine/ui/Slider.h"
#include "game/common/CabCamera.h"
#include "game/common/SceneManager.h"
#include "game/train/TrainController_v3.h"

namespace game {

class DemoUI_v3 : public ih::Component {
public:
    ih::Ref<TrainController_v3> train;  // looked up by the "Locomotive" tag when empty
    /// The cargo scene's cab camera; empty in the passenger scene.
    ih::Ref<CabCamera> Tanker;
    ih::Ref<ih::Slider> maxSpeedSlider;  // value = speed limit, km/h
    bool Break = false;
    float Breaksystem = 0.f;  // designer value the panel does not read
    ih::Ref<ih::SceneObject> Forwardbtn;
    ih::Ref<ih::SceneObject> backwordbtn;
    bool fowardorbackword = false;          // false forward, true reverse
    bool locomo = false;                    // designer value the panel does not read
    ih::Ref<ih::SceneObject> cameraswitch;  // designer value the panel does not read
    /// The scene's manager, the one the designer fills: the passenger manager
    /// (GameManager), the cargo manager (Gamemanagers) or the race manager
    /// (GamemanagerRace). The others stay empty.
    ih::Ref<SceneManager> Scriptacs1;
    ih::Ref<SceneManager> Scriptacs2;
    ih::Ref<SceneManager> Scriptacs3;

    /// The brake button's press (true) and release (false).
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
    /// Calls `notice` on each manager reference that is set, 1 to 3.
    template <class F>
    void tellManagers(F&& notice) const;
};

}  // namespace game
