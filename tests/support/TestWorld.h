#pragma once
// The fixture every suite's own fixture derives from: a fresh World per test
// with the services the suite asks for. The log and the type registration are
// the test program's (TestMain.h); the scene a suite builds is its own.
//
//   class Contacts : public ih::test::TestWorld {
//   protected:
//       Contacts() : TestWorld({.physics = true}) {}
//   };
//   TEST_F(Contacts, ...) { world().createObject("Box"); frames(3); }

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/HeadlessAudio.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "engine/ui/Input.h"
#include "tests/support/TestLog.h"

namespace ih::test {

/// What a suite's worlds come with besides the engine's own parts.
struct WorldServices {
    bool physics = false;  ///< a PhysicsWorld as stepper and service
    bool input = false;    ///< Input::install: keys, axes and pointers, edges ended per frame
    bool busy = false;     ///< a BusyIndicator service
    bool device = false;   ///< a HeadlessDevice as the Device service
    bool audio = false;    ///< the HeadlessAudio backend, which records what plays
};

class TestWorld : public ::testing::Test {
protected:
    explicit TestWorld(WorldServices services = {});
    ~TestWorld() override;

    World& world() { return *world_; }
    const World& world() const { return *world_; }

    /// Replaces the world by a new one with the same services, for the next row
    /// of a table (or a "restart" over the same store, see usePrefs).
    void fresh();
    /// The store this world uses from now on and every fresh() world after it.
    void usePrefs(std::shared_ptr<Prefs> prefs);

    /// A new object at the root or under `parent`, active or not.
    SceneObject& obj(const std::string& name, SceneObject* parent = nullptr, bool active = true);
    /// `n` frames of `dt` real seconds each.
    void frames(int n, float dt = 1.f / 60.f);

    // The services asked for, renewed by fresh(); null when not asked for.
    std::shared_ptr<PhysicsWorld> physics;
    Input* input = nullptr;
    std::shared_ptr<BusyIndicator> busy;
    std::shared_ptr<HeadlessDevice> device;
    HeadlessAudio* audio = nullptr;

private:
    void make();
    void drop();

    WorldServices services_;
    std::shared_ptr<Prefs> prefs_;
    std::unique_ptr<World> world_;
};

}  // namespace ih::test
