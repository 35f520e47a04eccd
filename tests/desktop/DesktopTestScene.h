/*
 * Builds a small scene in a World whose widgets report to one recording component, so a test can
 * compare the input it sent with the calls that arrived. The TestScene constructor registers the
 * types, creates the objects and ties the brake button and slider to the recorder by component and
 * method name. Input then travels from widget to binding to DeskRecorder method, which updates
 * plain fields the test reads. In the other direction, the recorder can push scripted SDL events
 * at chosen frames.
 */
#pragma once
// Shared by the desktop tests: registration of every type once, a recorder
// component that widgets bind to, and the small scenes the tests play.

#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <vector>

#include "engine/audio/AudioTypes.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/KeyBinding.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTypes.h"

namespace ih::desktop::test {

/// What the widgets of the test scenes reached, and when.
class DeskRecorder : public Component {
public:
    int presses = 0, releases = 0, clicks = 0, speedCalls = 0;
    // Starts at -1, below the slider's range of 0 to 100, so a call that passed 0 can be told from
    // no call at all.
    float lastSpeed = -1.f;
    bool braking = false;
    // Latches: once a speed call arrives between a press and its release, this stays true after
    // the brake is let go.
    bool slidWhileBraking = false;
    bool sawF9 = false;
    std::vector<bool> pauses;  // onApplicationPause calls, in order
    /// Runs at the start of every frame's onUpdate with the frame number.
    std::function<void(int64_t)> everyFrame;
    /// Frame number -> events pushed during that frame (read at the next one).
    std::map<int64_t, std::vector<SDL_Event>> script;
    // Filled in by TestScene once the slider exists; the recorder itself does not read it.
    Ref<Slider> slider;

    // Serves both ends of a hold: the brake's onPress binding passes true and its onRelease
    // binding passes false.
    void Breakup(bool down) {
        if (down) ++presses;
        else ++releases;
        braking = down;
    }
    void clicked() { ++clicks; }
    void speed(float v) {
        ++speedCalls;
        if (braking) slidWhileBraking = true;
        lastSpeed = v;
    }
    // These strings are what bind() stores in UiBinding::method, so a renamed method must change
    // in both places.
    static void reflect(TypeBuilder<DeskRecorder>& t) {
        t.method("Breakup", &DeskRecorder::Breakup);
        t.method("clicked", &DeskRecorder::clicked);
        t.method("speed", &DeskRecorder::speed);
    }

protected:
    void onApplicationPause(bool paused) override { pauses.push_back(paused); }
    void onUpdate() override {
        // Runs before the script lookup, so the callback can still add events for the current
        // frame.
        if (everyFrame) everyFrame(world().time().frameCount);
        if (auto* in = world().findService<Input>(); in && in->keyDown("f9")) sawF9 = true;
        auto it = script.find(world().time().frameCount);
        if (it == script.end()) return;
        // Iterates by value because SDL_PushEvent takes a non-const pointer; SDL copies the event
        // into its queue, so the local may die afterwards.
        for (SDL_Event e : it->second) SDL_PushEvent(&e);
    }
};

inline void registerTypesOnce() {
    // The static's initializer runs once per process, however many scenes the tests build.
    static bool done = [] {
        registerUiTypes();
        registerRenderTypes();
        registerAudioTypes();
        Registry::add<DeskRecorder>("DeskRecorder");
        return true;
    }();
    (void)done;
}

// boolValue matters for kind "bool"; "dynamic float" hands the method the slider's current value
// instead of a stored one.
inline UiBinding bind(SceneObject& target, const char* method, const char* kind = "none",
                      bool boolValue = false) {
    UiBinding b;
    b.target = &target;
    b.component = "DeskRecorder";
    b.method = method;
    b.argument.kind = kind;
    b.argument.boolValue = boolValue;
    return b;
}

// With anchors and pivot all at zero, position and size are plain canvas units: the GO button
// spans x 150 to 600 and y 150 to 330.
inline UiRect& place(SceneObject& o, Vec2 anchoredPosition, Vec2 size) {
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0.f, 0.f};
    r.anchoredPosition = anchoredPosition;
    r.size = size;
    return r;
}

/// Sky, sun, a checker-textured box ahead of the camera, and a canvas with a
/// red "GO" button, a hold button and a speed slider bound to a recorder.
struct TestScene {
    // Borrowed pointers: the world owns the objects, so use them only while it lives.
    DeskRecorder* recorder = nullptr;
    Button* go = nullptr;
    Button* brake = nullptr;
    Slider* slider = nullptr;
    SceneObject* goObject = nullptr;
    SceneObject* brakeObject = nullptr;
    SceneObject* sliderObject = nullptr;

    explicit TestScene(World& world) {
        registerTypesOnce();
        auto& cam = world.createObject("Main Camera");
        cam.setPosition({0.f, 1.f, -5.f});
        auto& c = cam.addComponent<Camera>();
        c.clearColor = {0.2f, 0.4f, 0.8f, 1.f};
        c.farClipPlane = 300.f;

        auto& sun = world.createObject("Sun");
        sun.setEulerAngles({50.f, 30.f, 0.f});
        sun.addComponent<Light>().type = LightType::Directional;

        auto& box = world.createObject("Box");
        box.setPosition({0.f, 1.f, 0.f});
        box.setLocalScale(Vec3{2.f});
        auto& r = box.addComponent<Renderer>();
        r.mesh = world.assets().add<Mesh>("box");
        r.mesh->shape = "box";
        auto mat = world.assets().add<Material>("checkered");
        mat->texture = "checker";
        r.setMaterial(mat);

        auto& rec = world.createObject("Recorder");
        recorder = &rec.addComponent<DeskRecorder>();

        auto& canvas = world.createObject("Canvas");
        canvas.addComponent<Canvas>();

        goObject = &world.createObject("GoButton", &canvas);
        place(*goObject, {150.f, 150.f}, {450.f, 180.f});
        // Gets no bindings here, so clicking it leaves the recorder's counters alone.
        go = &goObject->addComponent<Button>();
        go->normalColor = {0.85f, 0.15f, 0.15f, 1.f};
        auto& text = world.createObject("Text", goObject);
        auto& tr = text.addComponent<UiRect>();
        // Anchors from 0 to 1 with zero size stretch the text over its whole parent button.
        tr.anchorMin = {0.f, 0.f};
        tr.anchorMax = {1.f, 1.f};
        tr.size = {0.f, 0.f};
        auto& label = text.addComponent<Label>();
        label.text = "GO";
        label.fontSize = 90.f;
        label.alignment = 1;

        brakeObject = &world.createObject("BrakeBtn", &canvas);
        place(*brakeObject, {1500.f, 150.f}, {300.f, 300.f});
        brake = &brakeObject->addComponent<Button>();
        brake->onPress.push_back(bind(rec, "Breakup", "bool", true));
        brake->onRelease.push_back(bind(rec, "Breakup", "bool", false));
        brake->onClick.push_back(bind(rec, "clicked"));
        auto& brakeKeys = brakeObject->addComponent<KeyBinding>();
        brakeKeys.keys = {"Space"};
        // Makes the key act as a press lasting until key-up, rather than a tap, so Space yields
        // one press and one release.
        brakeKeys.hold = true;

        sliderObject = &world.createObject("SpeedSlider", &canvas);
        place(*sliderObject, {700.f, 150.f}, {600.f, 80.f});
        slider = &sliderObject->addComponent<Slider>();
        // Makes the value read as a percentage of the track: a drag to the middle gives 50.
        slider->maxValue = 100.f;
        slider->onValueChanged.push_back(bind(rec, "speed", "dynamic float"));
        recorder->slider = slider;
        auto& sliderKeys = sliderObject->addComponent<KeyBinding>();
        sliderKeys.keys = {"Up"};
        sliderKeys.decreaseKeys = {"Down"};
    }
};

}  // namespace ih::desktop::test
