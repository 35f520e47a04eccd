/*
 * Supplies a test component and the scene it lives in, with both reachable by name.
 * registerConsoleTypes puts the component in the registry, and addConsoleTestScene gives the world
 * a builder that creates the objects and their UI. The UI bindings hold the component and method
 * as strings, so those strings must match the names given in registerConsoleTypes and
 * ConsoleProbe::reflect.
 */
#include "app/console/ConsoleProbe.h"

#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"

namespace ih::console {

void ProbeLevel::reflect(RecordBuilder<ProbeLevel>& b) {
    b.field("Scenename", &ProbeLevel::Scenename);
    b.field("levelno", &ProbeLevel::levelno);
}

// Nothing here resets it, so it counts onStart calls across all probes and scene loads, while
// ticks_ and fired_ belong to one instance.
int ConsoleProbe::runs = 0;

void ConsoleProbe::Say(std::string text) {
    message = std::move(text);
    // Logs the member because text has already been moved from.
    logDebug("ConsoleProbe says {}", message);
}

void ConsoleProbe::Fire() {
    ++fired_;
    logDebug("ConsoleProbe fired");
}

void ConsoleProbe::Boom() { throwFault("boom on purpose"); }

void ConsoleProbe::onStart() {
    ++runs;
    invoke("Fire", kFireDelay);
}

void ConsoleProbe::onUpdate() {
    ++ticks_;
    // Either service may be absent. Its fields then keep their last values, or the header's
    // defaults if it was never found.
    if (auto* input = world().findService<Input>()) {
        horizontal_ = input->axis("Horizontal");
        jump_ = input->key("Jump");
    }
    if (auto* device = world().findService<Device>()) {
        memoryMB_ = device->memoryMB();
        screenWidth_ = device->screenWidth();
        platform_ = platformName(device->platform());
        network_ = device->networkReachable();
    }
}

// Public members go in through field, private ones through state with a leading underscore in the
// name. A renamed member can keep its string, but a changed string breaks whoever looks it up.
void ConsoleProbe::reflect(TypeBuilder<ConsoleProbe>& t) {
    t.field("count", &ConsoleProbe::count);
    t.field("level", &ConsoleProbe::level);
    t.field("flag", &ConsoleProbe::flag);
    t.field("message", &ConsoleProbe::message);
    t.field("target", &ConsoleProbe::target);
    t.field("numbers", &ConsoleProbe::numbers);
    t.field("levels", &ConsoleProbe::levels);
    t.state("_ticks", &ConsoleProbe::ticks_);
    t.state("_fired", &ConsoleProbe::fired_);
    t.state("_paused", &ConsoleProbe::paused_);
    t.state("_horizontal", &ConsoleProbe::horizontal_);
    t.state("_jump", &ConsoleProbe::jump_);
    t.state("_memoryMB", &ConsoleProbe::memoryMB_);
    t.state("_screenWidth", &ConsoleProbe::screenWidth_);
    t.state("_platform", &ConsoleProbe::platform_);
    t.state("_network", &ConsoleProbe::network_);
    t.staticField("runs", &ConsoleProbe::runs);
    t.method("Bump", &ConsoleProbe::Bump);
    t.method("Add", &ConsoleProbe::Add);
    t.method("SetLevel", &ConsoleProbe::SetLevel);
    t.method("SetFlag", &ConsoleProbe::SetFlag);
    t.method("Say", &ConsoleProbe::Say);
    t.method("Point", &ConsoleProbe::Point);
    t.method("Fire", &ConsoleProbe::Fire);
    t.method("Later", &ConsoleProbe::Later);
    t.method("Boom", &ConsoleProbe::Boom);
}

void registerConsoleTypes() { Registry::add<ConsoleProbe>("ConsoleProbe"); }

namespace {

void buildConsoleTest(World& world) {
    SceneObject& root = world.createObject("ConsoleTest");
    root.setTag("Probe");
    auto& probe = root.addComponent<ConsoleProbe>();
    // Index and levelno agree: entry 0 is a default record with an empty Scenename, then come 1
    // and 2.
    probe.levels.items() = {ProbeLevel{}, ProbeLevel{"NearScene", 1}, ProbeLevel{"FarScene", 2}};
    SceneObject& target = world.createObject("Target", &root);
    target.setLocalPosition({1.f, 2.f, 3.f});
    probe.target = &target;

    SceneObject& canvas = world.createObject("Canvas");
    SceneObject& title = world.createObject("Title", &canvas);
    SceneObject& go = world.createObject("Go", &canvas);
    SceneObject& locked = world.createObject("Locked", &canvas);
    SceneObject& volume = world.createObject("Volume", &canvas);
    SceneObject& swatch = world.createObject("Swatch", &canvas);
    SceneObject& hidden = world.createObject("Hidden", &canvas);
    // Shares root's tag, so the tag matches one active and one inactive object once the builder
    // ends.
    hidden.setTag("Probe");
    SceneObject& secret = world.createObject("Secret", &hidden);
    auto bind = [&](const char* method, const char* kind = "none") {
        UiBinding b;
        b.target = &root;
        b.component = "ConsoleProbe";
        b.method = method;
        b.argument.kind = kind;
        return b;
    };
    title.addComponent<Label>().text = "Console test";
    go.addComponent<Button>().onClick.items().push_back(bind("Bump"));
    auto& lockedButton = locked.addComponent<Button>();
    lockedButton.interactable = false;
    // Same binding as Go, so a click that gets past interactable shows up in count.
    lockedButton.onClick.items().push_back(bind("Bump"));
    auto& slider = volume.addComponent<Slider>();
    // Set before the binding is added, so this assignment cannot reach SetLevel: the slider starts
    // at 0.5 while the probe's level is still 0.
    slider.value = 0.5f;
    slider.onValueChanged.items().push_back(bind("SetLevel", "dynamic float"));
    swatch.addComponent<Image>().color = Color{1.f, 0.f, 0.f, 1.f};
    hidden.addComponent<Slider>().value = 0.5f;
    secret.addComponent<Button>().onClick.items().push_back(bind("Bump"));
    // Only the parent is switched off; Secret's own active flag is left alone.
    hidden.setActive(false);
}

}  // namespace

void addConsoleTestScene(World& world) {
    world.scenes().addBuilder("ConsoleTest", buildConsoleTest);
}

}  // namespace ih::console
