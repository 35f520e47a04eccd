/*
 * Loads the track prefabs from the asset folder and checks that they are well formed and that the
 * junction and the crossing signal work once wired to a scene. Scenes are written as text: check()
 * loads one and returns the complaints, while play() makes one the running scene. Tests then fetch
 * objects by path, call the trigger methods directly with the locomotive's collider and let time
 * pass before they look at the result.
 */
#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/scene/SceneBuild.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"
#include "engine/ui/Image.h"
#include "game/cargo/junction/JunctionZone.h"
#include "game/passenger/track/CivilainMovement.h"
#include "game/passenger/track/Movement.h"
#include "game/passenger/track/Pullsignal.h"
#include "tests/game/passenger/track/TrackFixture.h"

using namespace game;

namespace {

class TrackPrefabs : public track_test::TrackWorld {
protected:
    void SetUp() override {
        TrackWorld::SetUp();
        // A static flag that outlives the world, so it is cleared on both sides of each test to
        // keep one junction run from affecting the next.
        Pathcontrollers::TrainEnter = false;
        ih::installSceneFiles(world(), IH_ASSETS_DIR);
    }
    void TearDown() override { Pathcontrollers::TrainEnter = false; }

    /// Every finding of the loader and the validator for `text`.
    std::vector<std::string> check(const std::string& text) {
        ih::SceneBuild build(world());
        ih::SceneLoader loader(world(), IH_ASSETS_DIR);
        // Lets the loader gather its errors, so one call can report several. A problem that still
        // throws becomes the only finding, and the validator is then skipped.
        loader.collectErrors(true);
        std::vector<std::string> findings;
        try {
            loader.loadText(text, "track-test");
        } catch (const std::exception& e) {
            findings.push_back(e.what());
            return findings;
        }
        findings = loader.errors();
        for (auto& f : ih::validateObjects(loader.roots(), "track-test")) findings.push_back(f);
        return findings;
    }
    /// Loads `text` as the running scene.
    void play(const std::string& text) {
        // The text is captured by value because the world keeps the builder, and that copy must
        // outlive this call.
        world().scenes().addBuilder("TrackPrefabTest", [text](ih::World& w) {
            ih::SceneLoader loader(w, IH_ASSETS_DIR);
            loader.loadText(text, "track-test");
        });
        // A failed ASSERT leaves only this helper, not the test that called it. It also requires
        // the helper to return void.
        ASSERT_TRUE(world().loadSceneNow("TrackPrefabTest"));
    }
    ih::SceneObject& at(const std::string& path) {
        ih::SceneObject* o = world().findPath(path);
        if (!o) ADD_FAILURE() << "no " << path;
        return *o;
    }
};

// Each prefab is loaded alone under a new name and without overrides, for example {"prefab":
// "TrackJunction", "name": "Instance"}. It must therefore be valid even while the references to a
// HUD outside it are not filled in.
TEST_F(TrackPrefabs, EachLoadsWithoutFindings) {
    for (const char* name :
         {"TrackBoarding", "TrackDriverGoal", "TrackJunction", "TrackSignalCrossing",
          "TrackSignalRoad", "TrackSignalTrain", "TrackWalkingDriver"}) {
        const std::string text =
            std::string(R"({"prefab": ")") + name + R"(", "name": "Instance"})";
        EXPECT_EQ(check(text), std::vector<std::string>{}) << name;
    }
}

// The overrides connect the prefab's script to HUD images that lie outside it. The direction is
// chosen before the train enters, and the entry then shows the matching path and hides the other
// two.
TEST_F(TrackPrefabs, JunctionFollowsItsButtonsInsideTheZone) {
    play(R"({"roots": [
        {"name": "HUD", "children": [
            {"name": "Left", "components": [{"type": "Image"}]},
            {"name": "Right", "components": [{"type": "Image"}]}]},
        {"prefab": "TrackJunction", "name": "Junction",
         "overrides": {"": {"Leftrightbuttontrain.leftbtnmat": "/HUD/Left",
                            "Leftrightbuttontrain.rightbtnmat": "/HUD/Right"}}},
        {"name": "Loco", "tag": "Locomotive", "components": [{"type": "BoxCollider"}]}]})");
    auto& buttons = *at("/Junction").getComponent<Leftrightbuttontrain>();
    auto& zone = *at("/Junction/Zone").getComponent<Pathcontrollers>();
    auto& loco = *at("/Loco").getComponent<ih::Collider>();
    buttons.Righttraindir();
    EXPECT_TRUE(at("/Junction/Markers/GreenRight").activeSelf());
    zone.onTriggerEnter(loco);
    world().frame(0.02f);
    EXPECT_TRUE(at("/Junction/Paths/Right").activeSelf());
    EXPECT_FALSE(at("/Junction/Paths/Center").activeSelf());
    EXPECT_FALSE(at("/Junction/Paths/Left").activeSelf());
    zone.onTriggerExit(loco);
    // A little over 3 s after the train has left, the choice is back at 0 and its marker is off.
    // The path itself stays as it was set, so the reset of the buttons must not touch it.
    run(3.1f);
    EXPECT_EQ(buttons.righttrainmoveint, 0);
    EXPECT_FALSE(at("/Junction/Markers/GreenRight").activeSelf());
    EXPECT_TRUE(at("/Junction/Paths/Right").activeSelf());
}

// The HUD objects start inactive, so an active one can only have been switched on through the
// overridden references.
TEST_F(TrackPrefabs, CrossingSignalPlaysItsScene) {
    play(R"({"roots": [
        {"name": "HUD", "children": [
            {"name": "Red", "active": false}, {"name": "Green", "active": false}, {"name": "Busy", "active": false}]},
        {"prefab": "TrackSignalCrossing", "name": "Signal",
         "overrides": {"": {"Pullsignal.RedSignalUI": "/HUD/Red", "Pullsignal.GreenSignalUI": "/HUD/Green",
                            "Pullsignal.busypanel": "/HUD/Busy"}}},
        {"name": "Loco", "tag": "Locomotive", "components": [{"type": "BoxCollider"}]}]})");
    auto& signal = *at("/Signal").getComponent<Pullsignal>();
    auto& car = *at("/Signal/Road/Car1").getComponent<Movement>();
    // Kept as the reference for the distance: more than 30 units within 10 s means that the entry
    // really set the car in motion.
    const ih::Vec3 start = car.object().position();
    ih::Log::clear();
    signal.onTriggerEnter(*at("/Loco").getComponent<ih::Collider>());
    EXPECT_TRUE(at("/HUD/Busy").activeSelf());
    EXPECT_TRUE(at("/Signal/Mast/Red").activeSelf());
    run(10.f);
    EXPECT_GT(glm::distance(car.object().position(), start), 30.f);
    // Together the two runs last 20.1 s, just past the red phase of 20 s that the timing table in
    // SignalTest.cpp gives for Pullsignal.
    run(10.1f);
    EXPECT_TRUE(at("/Signal/Mast/Green").activeSelf());
    EXPECT_FALSE(car.enabled());
    EXPECT_EQ(ih::test::takeFaults(), std::vector<std::string>{});
}

}  // namespace
