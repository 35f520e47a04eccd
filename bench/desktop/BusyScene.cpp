// Frame rate of the desktop front end on a busy scene: a curved line with its
// track, a long train, a station, a town and a forest along the line, water,
// lamps, a particle effect and a full driving panel, seen from a chase camera
// that runs along the line. Run it through fps.sh (it starts Xvfb).
//
//   ih_desktop_fps [--frames N] [--quality 0..5] [--size WxH] [--screenshot FILE]
//                  [--empty 1]
//
// --empty 1 draws a scene of a camera alone: startup.sh times its first frame.
// It prints the front end's --stats lines; fps.sh averages them. At the end it prints
// "allocations: N M", the heap allocations of the whole run and the operator new calls
// among them; allocations.sh takes two runs
// of different lengths apart to get the allocations of a steady frame.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/desktop/Desktop.h"
#include "bench/common/AllocationCounter.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/services/Device.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTypes.h"

namespace {

using namespace ih;

// Looks the mesh up by its shape name and adds it only on the first request, so the hundreds of
// props built from "box", "cylinder" or "sphere" share one mesh per shape.
std::shared_ptr<Mesh> mesh(World& w, const std::string& shape) {
    if (auto m = w.assets().find<Mesh>(shape)) return m;
    auto m = w.assets().add<Mesh>(shape);
    m->shape = shape;
    return m;
}

// The name alone is the key: colour and texture count only in the call that creates the material.
// A later call with the same name and another colour gets the first one back unchanged, so each
// look needs its own name.
std::shared_ptr<Material> material(World& w, const std::string& name, Color c,
                                   const std::string& texture = {}) {
    if (auto m = w.assets().find<Material>(name)) return m;
    auto m = w.assets().add<Material>(name);
    m->color = c;
    m->texture = texture;
    return m;
}

// Position and scale are local, so they are world values without a parent and relative to the
// parent's own scaled space with one. Rotation is left alone; a caller that needs one sets it on
// the returned object.
SceneObject& prop(World& w, const char* name, const std::string& shape, Vec3 at, Vec3 scale,
                  std::shared_ptr<Material> mat, SceneObject* parent = nullptr) {
    auto& o = w.createObject(name, parent);
    o.setLocalPosition(at);
    o.setLocalScale(scale);
    auto& r = o.addComponent<Renderer>();
    r.mesh = mesh(w, shape);
    r.setMaterial(std::move(mat));
    return o;
}

// The line: a long gentle S-curve along +z.
Vec3 linePoint(float z) { return {std::sin(z * 0.004f) * 60.f, 0.f, z}; }

// Runs along the line at 25 units a second of world time, so 600 frames of 1/60 s cover 250 units.
// The position comes from linePoint() and not from the spline component, so it works without
// looking up the line object.
class ChaseCamera : public Component {
public:
    float z = 0.f;

protected:
    void onUpdate() override {
        z += 25.f * world().time().deltaTime;
        // Starting over at 1800 keeps the look-ahead point, 30 units further on, short of the
        // line's end at 2000.
        if (z > 1800.f) z = 0.f;
        Vec3 at = linePoint(z), ahead = linePoint(z + 30.f);
        // The offset is along the world axes, not turned with the curve. That still reads as
        // behind and to the side because the line's sideways slope is at most 60 * 0.004 = 0.24.
        object().setPosition(at + Vec3{6.f, 5.f, -14.f});
        object().lookAt(ahead + Vec3{0.f, 1.f, 0.f});
    }
};

void buildScene(World& w) {
    auto& cam = w.createObject("Main Camera");
    auto& c = cam.addComponent<Camera>();
    c.farClipPlane = 600.f;
    c.clearColor = {0.3f, 0.5f, 0.8f, 1.f};
    cam.addComponent<ChaseCamera>();

    auto& sun = w.createObject("Sun");
    sun.setEulerAngles({45.f, -30.f, 0.f});
    sun.addComponent<Light>();

    // The ground lies 0.05 below the lake's plane at height 0, so the two surfaces do not compete
    // for the same depth.
    prop(w, "Ground", "plane", {0.f, -0.05f, 900.f}, {60.f, 1.f, 200.f},
         material(w, "grass", {1, 1, 1, 1}, "grass"));
    auto& water = prop(w, "Lake", "plane", {-120.f, 0.f, 600.f}, {8.f, 1.f, 30.f},
                       material(w, "water", {1, 1, 1, 1}, "water"));
    water.getComponent<Renderer>()->material().mainTextureOffset = {0.3f, 0.1f};

    // Track along the line.
    auto& line = w.createObject("Line");
    std::vector<Vec3> pts;
    // Steps of 50 are exact in float, so the end at 2000 is included: 41 points.
    for (float z = 0.f; z <= 2000.f; z += 50.f) pts.push_back(linePoint(z));
    auto& spline = line.addComponent<Spline>();
    spline.setPoints(pts);
    auto& tr = line.addComponent<Renderer>();
    tr.mesh = mesh(w, "track");
    tr.setMaterial(material(w, "track", {1, 1, 1, 1}));

    // The train: a locomotive and twelve cars of a body, a roof and four wheels.
    auto livery = material(w, "livery", {1, 1, 1, 1}, "livery");
    auto dark = material(w, "wheels", {0.15f, 0.15f, 0.17f, 1});
    for (int car = 0; car < 13; ++car) {
        // Car 0 leads at z = 300 and car 12 ends the train at 300 - 168 = 132. Bodies are 13 long
        // at a spacing of 14, which leaves a gap of 1.
        float z = 300.f - static_cast<float>(car) * 14.f;
        auto& body =
            prop(w, "Car", "box", linePoint(z) + Vec3{0.f, 2.2f, 0.f}, {3.f, 3.2f, 13.f}, livery);
        // Roof, wheels and headlamp are children of the scaled body, so their offsets are
        // fractions of its size: 0.5 of the height 3.2 is 1.6 above the centre, the top face.
        prop(w, "Roof", "cylinder", {0.f, 0.5f, 0.f}, {0.95f, 0.06f, 0.95f}, dark, &body);
        for (int k = 0; k < 4; ++k) {
            // k = 0 and 1 are the rear pair, 2 and 3 the front pair; odd k goes to negative x.
            // With a body of 3 by 13 the wheels sit at x = ±1.35 and z = ±4.55 from its centre.
            float dz = (k < 2 ? -0.35f : 0.35f), dx = (k % 2 ? -0.45f : 0.45f);
            auto& wheel =
                prop(w, "Wheel", "cylinder", {dx, -0.55f, dz}, {0.3f, 0.03f, 0.07f}, dark, &body);
            // Turns the cylinder's upright axis sideways, so it lies like an axle.
            wheel.setLocalEulerAngles({0.f, 0.f, 90.f});
        }
        if (car == 0) {
            auto& lamp = w.createObject("Lamp", &body);
            // The front face is at 0.5, so 0.55 puts the lamp just ahead of the body.
            lamp.setLocalPosition({0.f, 0.f, 0.55f});
            auto& l = lamp.addComponent<Light>();
            l.type = LightType::Spot;
            l.range = 60.f;
            l.spotAngle = 50.f;
            l.intensity = 2.f;
        }
    }

    // Station, town and forest beside the line.
    auto concrete = material(w, "concrete", {1, 1, 1, 1}, "concrete");
    auto brick = material(w, "brick", {1, 1, 1, 1}, "brick");
    auto bark = material(w, "bark", {0.4f, 0.28f, 0.18f, 1});
    auto leaves = material(w, "leaves", {0.25f, 0.55f, 0.2f, 1});
    auto sign = material(w, "sign", {1, 1, 1, 1}, "sign_station");
    prop(w, "Platform", "box", linePoint(420.f) + Vec3{5.f, 0.5f, 0.f}, {5.f, 1.f, 120.f},
         concrete);
    prop(w, "StationSign", "quad", linePoint(420.f) + Vec3{6.f, 3.f, 0.f}, {2.f, 2.f, 1.f}, sign);
    // Remainders scatter the houses instead of a random generator, so every run draws the same
    // scene. House 1 stands on the positive side at 25 + 37 % 30 = 32 from the line, with height 6
    // + 13 % 10 = 9 and its centre at 4.5, so its base is at height 0.
    for (int i = 0; i < 160; ++i) {
        float z = static_cast<float>(i) * 12.f;
        float side = i % 2 ? 1.f : -1.f;
        Vec3 at = linePoint(z) + Vec3{side * (25.f + static_cast<float>((i * 37) % 30)), 0.f, 0.f};
        float h = 6.f + static_cast<float>((i * 13) % 10);
        prop(w, "House", "box", at + Vec3{0.f, h * 0.5f, 0.f}, {8.f, h, 9.f}, brick);
    }
    // Trees use the same scheme closer in, 10 to 21 units from the line, inside the nearest
    // houses' centres at 25.
    for (int i = 0; i < 500; ++i) {
        float z = static_cast<float>(i) * 4.f;
        float side = i % 2 ? 1.f : -1.f;
        Vec3 at = linePoint(z) + Vec3{side * (10.f + static_cast<float>((i * 53) % 12)), 0.f, 0.f};
        prop(w, "Trunk", "cylinder", at + Vec3{0.f, 1.5f, 0.f}, {0.4f, 1.5f, 0.4f}, bark);
        prop(w, "Crown", "sphere", at + Vec3{0.f, 4.f, 0.f}, {3.f, 3.5f, 3.f}, leaves);
    }
    // These are lights without a mesh. A range of 18 at a spacing of 20 makes neighbours overlap.
    for (int i = 0; i < 6; ++i) {
        auto& pole = w.createObject("StreetLamp");
        pole.setPosition(linePoint(380.f + static_cast<float>(i) * 20.f) + Vec3{8.f, 5.f, 0.f});
        auto& l = pole.addComponent<Light>();
        l.type = LightType::Point;
        l.range = 18.f;
        l.color = {1.f, 0.85f, 0.6f, 1.f};
    }
    auto& smoke = w.createObject("Smoke");
    smoke.setPosition(linePoint(300.f) + Vec3{0.f, 4.f, 6.f});
    auto& fx = smoke.addComponent<ParticleEffect>();
    fx.loop = true;
    fx.color = {0.8f, 0.8f, 0.8f, 0.7f};

    // A driving panel: slider, five buttons with icons and labels, a speed readout.
    auto& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    // Minimum and maximum anchor coincide, so the size is the element's own and does not stretch
    // with the parent. A null parent means the canvas.
    auto place = [&](const char* name, Vec2 at, Vec2 size, SceneObject* parent) -> SceneObject& {
        auto& o = w.createObject(name, parent ? parent : &canvas);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0.f, 0.f};
        r.anchoredPosition = at;
        r.size = size;
        return o;
    };
    auto& panel = place("Panel", {0.f, 0.f}, {1920.f, 260.f}, nullptr);
    panel.addComponent<Image>().color = {0.05f, 0.07f, 0.1f, 0.55f};
    auto& slider = place("maxSpeedSlider", {80.f, 60.f}, {90.f, 600.f}, nullptr);
    auto& s = slider.addComponent<Slider>();
    s.direction = Slider::BottomToTop;
    s.maxValue = 120.f;
    s.value = 60.f;
    const char* icons[] = {"brake", "horn", "lamp", "camera", "pause"};
    for (int i = 0; i < 5; ++i) {
        // Buttons are 160 wide at a spacing of 180; the last ends at 1000 + 720 + 160 = 1880,
        // within the panel's 1920. The icon's inset of 30 centres its 100 in the 160.
        auto& b =
            place("Btn", {1000.f + static_cast<float>(i) * 180.f, 40.f}, {160.f, 160.f}, nullptr);
        auto& btn = b.addComponent<Button>();
        btn.normalColor = {0.15f, 0.45f, 0.85f, 0.95f};
        auto& icon = place("Icon", {30.f, 30.f}, {100.f, 100.f}, &b);
        auto& img = icon.addComponent<Image>();
        img.sprite = w.assets().add<Sprite>(std::string("icon_") + icons[i]);
        img.sprite->shape = icons[i];
        // Lets a pointer hit pass through the icon to the button under it.
        img.raycastTarget = false;
    }
    auto& speed = place("Speed", {250.f, 60.f}, {500.f, 120.f}, nullptr);
    auto& label = speed.addComponent<Label>();
    // Fixed text that matches the slider's starting value; nothing here links the two.
    label.text = "60 km/h";
    label.fontSize = 72.f;
    auto& coins = place("Coins", {1500.f, 960.f}, {400.f, 90.f}, nullptr);
    auto& cl = coins.addComponent<Label>();
    cl.text = "12 500";
    cl.fontSize = 56.f;
    cl.alignment = 2;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, quality = 3, width = 1280, height = 720;
    bool empty = false;
    std::string shot;
    // Options are read in pairs: a last option without a value is ignored, and an unknown name is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--frames") frames = std::atoi(argv[i + 1]);
        else if (a == "--quality") quality = std::atoi(argv[i + 1]);
        else if (a == "--screenshot") shot = argv[i + 1];
        else if (a == "--empty") empty = std::atoi(argv[i + 1]) != 0;
        else if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    Log::setEchoLevel(LogLevel::Warning);
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerSplineTypes();
    // ChaseCamera is local to this program, so it is registered here beside the engine's types,
    // before buildScene() adds it.
    Registry::add<ChaseCamera>("ChaseCamera");
    World world;
    auto device = std::make_shared<HeadlessDevice>();
    device->setQualityLevel(quality);
    world.setService<Device>(device);
    if (empty) world.createObject("Main Camera").addComponent<Camera>();
    else buildScene(world);
    DesktopOptions o;
    o.frames = frames;
    o.stats = true;
    o.screenshotPath = shot;
    o.width = width;
    o.height = height;
    const int status = runDesktop(world, o);
    // Read after the run, so start-up and scene building are included. They cancel out between two
    // runs: with 600 and 1200 frames, the difference divided by 600 is the cost of a frame. The
    // line is printed whatever the status.
    std::printf("allocations: %ld %ld\n", ih::bench::allocations(), ih::bench::newCalls());
    return status;
}
