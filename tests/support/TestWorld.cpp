#include "tests/support/TestWorld.h"

namespace ih::test {

TestWorld::TestWorld(WorldServices services) : services_(services) { make(); }

TestWorld::~TestWorld() { drop(); }

void TestWorld::make() {
    world_ = std::make_unique<World>();
    if (prefs_) world_->setPrefs(prefs_);
    if (services_.physics) physics = PhysicsWorld::install(*world_);
    if (services_.input) input = &Input::install(*world_);
    if (services_.busy) {
        busy = std::make_shared<BusyIndicator>();
        world_->setService<BusyIndicator>(busy);
    }
    if (services_.device) {
        device = std::make_shared<HeadlessDevice>();
        world_->setService<Device>(device);
    }
    if (services_.audio) audio = &HeadlessAudio::install(*world_);
}

void TestWorld::drop() {
    // The physics world leaves the world it was installed in as the last owner
    // lets it go: ours goes first, the world's own with the world.
    physics.reset();
    input = nullptr;
    busy.reset();
    device.reset();
    audio = nullptr;
    world_.reset();
}

void TestWorld::fresh() {
    drop();
    make();
}

void TestWorld::usePrefs(std::shared_ptr<Prefs> prefs) {
    prefs_ = std::move(prefs);
    world_->setPrefs(prefs_);
}

SceneObject& TestWorld::obj(const std::string& name, SceneObject* parent, bool active) {
    SceneObject& o = world_->createObject(name, parent);
    o.setActive(active);
    return o;
}

void TestWorld::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world_->frame(dt);
}

}  // namespace ih::test
