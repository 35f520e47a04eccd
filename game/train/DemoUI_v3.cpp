#include "game/train/DemoUI_v3.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void DemoUI_v3::reflect(ih::TypeBuilder<DemoUI_v3>& t) {
    t.field("train", &DemoUI_v3::train);
    t.field("Tanker", &DemoUI_v3::Tanker);
    t.field("maxSpeedSlider", &DemoUI_v3::maxSpeedSlider);
    t.field("Break", &DemoUI_v3::Break);
    t.field("Breaksystem", &DemoUI_v3::Breaksystem);
    t.field("Forwardbtn", &DemoUI_v3::Forwardbtn);
    t.field("backwordbtn", &DemoUI_v3::backwordbtn);
    t.field("fowardorbackword", &DemoUI_v3::fowardorbackword);
    t.field("locomo", &DemoUI_v3::locomo);
    t.field("cameraswitch", &DemoUI_v3::cameraswitch);
    t.field("Scriptacs1", &DemoUI_v3::Scriptacs1);
    t.field("Scriptacs2", &DemoUI_v3::Scriptacs2);
    t.field("Scriptacs3", &DemoUI_v3::Scriptacs3);
    t.method("Breakup", &DemoUI_v3::Breakup);
    t.method("Breakdown", &DemoUI_v3::Breakdown);
    t.method("Forward", &DemoUI_v3::Forward);
    t.method("Backword", &DemoUI_v3::Backword);
    t.method("Honk", &DemoUI_v3::Honk);
    t.method("ToggleLights", &DemoUI_v3::ToggleLights);
    t.looksUpTag("Locomotive");
}

TrainController_v3& DemoUI_v3::locomotive() {
    if (!train) {
        if (ih::SceneObject* o = world().findWithTag("Locomotive"))
            train = o->getComponent<TrainController_v3>();
    }
    return train.require();
}

void DemoUI_v3::onUpdate() {
    TrainController_v3& loco = locomotive();
    ih::Slider& slider = maxSpeedSlider.require();
    if (Break) {
        // A limit of 80 keeps the speed control working, so the brake brings the
        // train to a stop; the throttle is left as it was.
        loco.brake = 1.f;
        slider.setValue(0.f);
        loco.maxSpeedKph = 80.f;
        return;
    }
    loco.brake = 0.f;
    // Uses the limit written in the previous frame, so the throttle follows the
    // slider one frame late.
    if (loco.maxSpeedKph > 2.f) {
        loco.acceleration = fowardorbackword ? -1.f : 1.f;
    } else {
        loco.acceleration = 0.f;
    }
    loco.maxSpeedKph = slider.value;
}

template <class F>
void DemoUI_v3::tellManagers(F&& notice) const {
    for (const ih::Ref<SceneManager>* manager : {&Scriptacs1, &Scriptacs2, &Scriptacs3})
        if (SceneManager* m = manager->get()) notice(*m);
}

void DemoUI_v3::Breakup(bool held) {
    Break = held;
    // On press and on release alike.
    tellManagers([](SceneManager& m) { m.brakeButtonUsed(); });
}

void DemoUI_v3::Breakdown(bool held) { Break = held; }

void DemoUI_v3::Forward() {
    if (locomotive().Speed_KPH() != 0.f) return;
    fowardorbackword = false;
    Forwardbtn->setActive(false);
    backwordbtn->setActive(true);
    if (CabCamera* cab = Tanker.get()) cab->camerarotate(true);
}

void DemoUI_v3::Backword() {
    if (locomotive().Speed_KPH() != 0.f) return;
    fowardorbackword = true;
    backwordbtn->setActive(false);
    Forwardbtn->setActive(true);
    // The camera turns first: the cargo manager's speed hint follows the view.
    if (CabCamera* cab = Tanker.get()) cab->camerarotate(false);
    tellManagers([](SceneManager& m) { m.reverseSelected(); });
}

void DemoUI_v3::Honk(bool on) { locomotive().Honk(on); }

void DemoUI_v3::ToggleLights() { locomotive().ToggleLights(); }

}  // namespace game
