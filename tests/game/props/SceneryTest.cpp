// The scenery animators: motions and scrolls in game time, the pose Rotate puts
// back, the weather zones, and the landslide's stones stopping.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/props/Landslide.h"
#include "game/props/Rotate.h"
#include "game/props/UVScroller_C.h"
#include "game/props/WeatherDetect.h"
#include "game/props/Wings.h"
#include "game/props/textureMoving.h"
#include "tests/support/TestWorld.h"

namespace game::test {
namespace {

class Scenery : public ih::test::TestWorld {
protected:
    // Physics is switched on so that run() also steps it; run() rounds its frame count, so a
    // quotient just under 100 still gives 100 frames.
    Scenery() : TestWorld({.physics = true}) {}
    /// `seconds` of real time in 0.02 s frames (one physics step each).
    void run(float seconds) { frames(static_cast<int>(seconds / 0.02f + 0.5f), 0.02f); }
    // Tests read material() for the object's own scroll and sharedMaterial to see that the common
    // one was left alone.
    ih::Renderer& water(const char* name = "Water") {
        auto& r = obj(name).addComponent<ih::Renderer>();
        r.sharedMaterial = world().assets().add<ih::Material>("WaterMat");
        return r;
    }
};

TEST_F(Scenery, RotateSpinsAndMovesInGameTimeAndPutsItsPoseBackWhenDisabled) {
    struct Case {
        const char* what;
        bool rotate, translate;
        Rotate::Axis axis;
        float timeScale;
        ih::Vec3 euler, position;  // after 2 s of real time, from (0, 0, 0) facing +z
    };
    // The rows rely on Rotate's default speeds, which come to 5 degrees and 5 units a second of
    // game time. Over 2 s of real time that gives 10; at time scale 2 it is 4 s of game time and
    // 20 degrees, and at 0 nothing moves.
    const Case cases[] = {
        {"5 degrees a second about y", true, false, Rotate::Axis::y, 1.f, {0, 10, 0}, {0, 0, 0}},
        {"about x", true, false, Rotate::Axis::x, 1.f, {10, 0, 0}, {0, 0, 0}},
        {"paused", true, true, Rotate::Axis::y, 0.f, {0, 0, 0}, {0, 0, 0}},
        {"fast-forward", true, false, Rotate::Axis::z, 2.f, {0, 0, 20}, {0, 0, 0}},
        {"moves along its own z", false, true, Rotate::Axis::y, 1.f, {0, 0, 0}, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        fresh();
        auto& prop = obj("Windmill");
        prop.setPosition({0, 0, 0});
        auto& r = prop.addComponent<Rotate>();
        r.rotate = c.rotate;
        r.Translate = c.translate;
        r.rotationAxis = c.axis;
        r.direction = Rotate::Direction::z;
        world().time().timeScale = c.timeScale;
        run(2.f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(prop.eulerAngles()[k], c.euler[k], 0.05f) << c.what << ", axis " << k;
            EXPECT_NEAR(prop.position()[k], c.position[k], 0.01f) << c.what << ", axis " << k;
        }
    }

    // Spinning and moving at once, then disabled: back to the authored pose.
    fresh();
    auto& prop = obj("Sign");
    prop.setPosition({3, 1, 2});
    // Starting from a pose that is neither at the origin nor unrotated shows that disabling
    // restores the authored values rather than zeros.
    prop.setEulerAngles({0, 90, 0});
    auto& r = prop.addComponent<Rotate>();
    r.rotate = r.Translate = true;
    r.rotationAxis = Rotate::Axis::y;
    r.direction = Rotate::Direction::z;
    run(1.f);
    // One second at 5 units a second, bent slightly by the 5 degree turn, ends almost 5 units
    // away, so 4 is a margin that proves it moved.
    EXPECT_GT(glm::length(prop.position() - ih::Vec3(3, 1, 2)), 4.f);
    r.setEnabled(false);
    // No frame runs between the disabling and these checks, so the pose has to be back as soon as
    // setEnabled(false) returns.
    EXPECT_NEAR(glm::length(prop.position() - ih::Vec3(3, 1, 2)), 0.f, 1e-4f);
    EXPECT_NEAR(prop.eulerAngles().y, 90.f, 1e-3f);
}

TEST_F(Scenery, WingsTurnAHundredDegreesASecondAboutTheirOwnZ) {
    auto& rotor = obj("Rotor");
    // The quarter turn about y sets the rotor's own z apart from the world's, so a spin about the
    // wrong axis would show in the angles. Half a second at 100 degrees a second gives 50.
    rotor.setEulerAngles({0, 90, 0});
    rotor.addComponent<Wings>();
    run(0.5f);
    EXPECT_NEAR(rotor.localEulerAngles().z, 50.f, 0.1f);
    EXPECT_NEAR(rotor.localEulerAngles().y, 90.f, 0.1f);
}

TEST_F(Scenery, TextureOffsetsFollowTheGameTimeOnTheObjectsOwnMaterial) {
    ih::Renderer& r = water();
    auto& uv = r.object().addComponent<UVScroller_C>();
    uv.MainoffsetX = 1.f;
    frames(1, 0.02f);  // starts
    run(1.5f);
    // The offset is game time times scrollSpeed times MainoffsetX: 1.5 s x 1 x 1.
    EXPECT_NEAR(r.material().mainTextureOffset.x, 1.5f, 1e-3f);
    EXPECT_EQ(r.material().mainTextureOffset.y, 0.f);
    EXPECT_EQ(r.sharedMaterial->mainTextureOffset, ih::Vec2(0.f)) << "the shared material stays";

    // A named texture, twice as fast, and paused time holds it.
    uv.UseCustomTex = true;
    uv.CustomTexName = "_DetailTex";
    uv.scrollSpeed = 2.f;
    uv.MainoffsetY = 0.5f;
    run(0.5f);
    // The named texture gets the offset for the whole game time, not just for the half second
    // since the switch: 2 s x 2 x 1 = 4 in x and 2 s x 2 x 0.5 = 2 in y.
    EXPECT_NEAR(r.material().textureOffset("_DetailTex").x, 4.f, 1e-3f);
    EXPECT_NEAR(r.material().textureOffset("_DetailTex").y, 2.f, 1e-3f);
    world().time().timeScale = 0.f;
    run(1.f);
    EXPECT_NEAR(r.material().textureOffset("_DetailTex").x, 4.f, 1e-3f);
}

TEST_F(Scenery, AConveyorScrollsEveryStepUntilSwitchedOffAndKeepsItsOffset) {
    ih::Renderer& r = water("Belt");
    auto& belt = r.object().addComponent<textureMoving>();
    frames(1, 0.02f);
    run(2.f);
    // The belt moves 0.25 a second on both axes. The tolerance of 0.006 is just over one 0.02 s
    // step, which is worth 0.005.
    EXPECT_NEAR(r.material().mainTextureOffset.x, 0.5f, 0.006f);
    EXPECT_NEAR(r.material().mainTextureOffset.y, 0.5f, 0.006f);
    belt.DoActivateTrigger();
    // Held by value, so that a later change to the material cannot change what it is compared
    // with.
    const ih::Vec2 held = r.material().mainTextureOffset;
    run(1.f);
    EXPECT_EQ(r.material().mainTextureOffset, held);
    belt.DoActivateTrigger();
    run(0.02f);
    // The offset is worked out from the total time, so the second spent switched off counts too:
    // about 3.02 s x 0.25 = 0.755. Resuming from the held value would give about 0.505.
    EXPECT_NEAR(r.material().mainTextureOffset.x, 0.755f, 0.006f) << "absolute, not resumed";

    // Without a renderer: one warning, no fault.
    ih::Log::clear();
    obj("Bare").addComponent<textureMoving>();
    // This is five frames, so a warning repeated per frame would be counted five times.
    run(0.1f);
    int warnings = 0;
    for (auto& l : ih::Log::take()) warnings += l.text.find("no Renderer") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(Scenery, WeatherZonesSwitchTheSnowAndTheRain) {
    auto& train = obj("Train");
    auto& w = train.addComponent<WeatherDetect>();
    w.Snowdetect = &obj("Snow", &train, false);
    w.Raindetect = &obj("Rain", &train, false);
    struct Step {
        const char* tag;
        bool snow, rain;
    };
    // The steps build on one another: each starts from the state the one before it left. Snow and
    // rain switch independently, and an unrelated tag changes neither.
    const Step steps[] = {{"Snow", true, false},    {"RainOn", true, true},
                          {"SnowOff", false, true}, {"Untagged", false, true},
                          {"Snow", true, true},     {"RainOff", true, false}};
    for (const Step& s : steps) {
        auto& zone = obj(s.tag);
        zone.setTag(s.tag);
        // The handler is called directly, so the zone needs no position and no physics step; its
        // tag decides what happens.
        w.onTriggerEnter(zone.addComponent<ih::BoxCollider>());
        EXPECT_EQ(w.Snowdetect->activeSelf(), s.snow) << "after " << s.tag;
        EXPECT_EQ(w.Raindetect->activeSelf(), s.rain) << "after " << s.tag;
    }
}

TEST_F(Scenery, TheFirstStoneHitStopsEveryStoneAndEmptyEntriesAreNamed) {
    auto& slide = obj("Slide").addComponent<Landslide>();
    ih::Rigidbody& a = obj("StoneA").addComponent<ih::Rigidbody>();
    ih::Rigidbody& b = obj("StoneB").addComponent<ih::Rigidbody>();
    // The two faulty entries, an empty one and one without a Rigidbody, sit between the real
    // stones, so StoneB is reached only if the loop skips past both.
    slide.Stone.items() = {&a.object(), nullptr, &obj("Pebble"), &b.object()};
    ih::Log::clear();

    ih::Collision hit;
    hit.object = &obj("Ground");
    slide.onCollisionEnter(hit);
    // The ground does not carry the Stone tag, so hitting it must leave the stones loose.
    EXPECT_FALSE(a.isKinematic);

    auto& stone = obj("Stone");
    stone.setTag("Stone");
    hit.object = &stone;
    slide.onCollisionEnter(hit);
    // The second hit must do nothing: going through the list again would log the two faulty
    // entries twice and make four lines instead of two.
    slide.onCollisionEnter(hit);
    EXPECT_TRUE(a.isKinematic);
    EXPECT_TRUE(b.isKinematic) << "an empty entry before it does not stop the loop";
    auto lines = ih::Log::take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("Stone[1] is empty"), std::string::npos);
    EXPECT_NE(lines[1].text.find("Stone[2] /Pebble has no Rigidbody"), std::string::npos);
}

}  // namespace
}  // namespace game::test
