/*
 * Exercises material copies per renderer, the animator's parameters and clips, the choice of the
 * current camera and the clock of particle effects, all on a live world supplied by the fixture.
 * The clip tests build a mast with an "Arm" child, hand the animator its JSON through reflected
 * fields, raise a parameter, run a frame of zero length so that the clip starts, then advance time
 * and read the arm's pose. Warnings are counted by taking the log, so lines left from earlier
 * steps have to be taken first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

using RenderTest = test::TestWorld;

TEST_F(RenderTest, MaterialIsCopiedOnFirstUseAndOnlyForThatRenderer) {
    auto livery = world().assets().add<Material>("Livery");
    Renderer& car1 = world().createObject("Car1").addComponent<Renderer>();
    Renderer& car2 = world().createObject("Car2").addComponent<Renderer>();
    // Both cars hold the same asset, so an edit that leaked into the shared material would show on
    // car2 and on livery in the checks below.
    car1.sharedMaterial = car2.sharedMaterial = livery;

    Material& own = car1.material();
    own.setTextureOffset("_MainTex", {0.5f, 0.f});
    own.color = {1.f, 0.f, 0.f, 1.f};
    EXPECT_EQ(&car1.material(), &own);  // made once
    EXPECT_EQ(car1.drawnMaterial(), &own);
    EXPECT_EQ(own.name, "Livery (Instance)");
    EXPECT_EQ(livery->mainTextureOffset, Vec2(0.f, 0.f));
    EXPECT_EQ(livery->color, Color(1.f));
    EXPECT_EQ(car2.drawnMaterial(), livery.get());

    // A new livery replaces the copy; the next material() copies the new one.
    auto gold = world().assets().add<Material>("Gold");
    gold->color = {1.f, 0.8f, 0.f, 1.f};
    car1.setMaterial(gold);
    EXPECT_EQ(car1.drawnMaterial(), gold.get());
    // This call to material() also makes the copy of gold, which is why the next check no longer
    // finds gold itself being drawn. Equal colours show that the copy starts from gold's values.
    EXPECT_EQ(car1.material().color, gold->color);
    EXPECT_NE(car1.drawnMaterial(), gold.get());
    // Writing the field directly counts the same.
    car1.sharedMaterial = livery;
    // Until the assignment car1 was drawing its copy of gold; no setMaterial() call is needed for
    // drawnMaterial() to stop using that copy.
    EXPECT_EQ(car1.drawnMaterial(), livery.get());
}

TEST_F(RenderTest, AnimatorStoresParametersAndWarnsOnceAboutUnknownNames) {
    SceneObject& cam = world().createObject("MenuCamera");
    Animator& anim = cam.addComponent<Animator>();
    ReadContext r = world().readContext();
    // Declares "rotate" alone, which makes the "rotat" used below an unknown name.
    anim.type().field("parameters")->set(anim, Json::parse(R"(["rotate"])"), r);

    anim.setBool("rotate", true);
    EXPECT_TRUE(anim.getBool("rotate"));
    EXPECT_TRUE(Log::take().empty());

    // The undeclared name is written twice and read once, and "never set" is read without ever
    // being written. All this may log one line: the repeat is silent, and so is reading an unset
    // name, which answers false.
    anim.setBool("rotat", true);
    anim.setBool("rotat", false);
    EXPECT_FALSE(anim.getBool("rotat"));
    EXPECT_FALSE(anim.getBool("never set"));
    auto lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find("/MenuCamera"), std::string::npos);
    EXPECT_NE(lines[0].text.find("'rotat'"), std::string::npos);

    // An undeclared name is warned about but stored all the same: both keys come back, each with
    // the last value written to it.
    EXPECT_EQ(anim.type().field("bools")->get(anim, world().writeContext()),
              Json::parse(R"({"rotate": true, "rotat": false})"));
}

TEST_F(RenderTest, TheLiveCameraWithTheHighestDepthIsCurrent) {
    Camera& low = world().createObject("Low").addComponent<Camera>();
    Camera& high = world().createObject("High").addComponent<Camera>();
    high.depth = 1.f;
    EXPECT_EQ(Camera::current(world()), &high);
    // Deactivating the object, not the component, is enough to rule the camera out, though its
    // depth is still the highest.
    high.object().setActive(false);
    EXPECT_EQ(Camera::current(world()), &low);
    EXPECT_EQ(low.farClipPlane, 1000.f);

    // The answer follows cameras that come and go after it was first asked, and asking
    // again in a steady frame allocates nothing.
    high.object().setActive(true);
    Camera& top = world().createObject("Top").addComponent<Camera>();
    top.depth = 5.f;
    EXPECT_EQ(Camera::current(world()), &top);
    // The baseline is taken after current() has already answered with Top present, so one-time
    // work caused by adding that camera is not counted.
    const long before = ih::test::allocations();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Camera::current(world()), &top);
    EXPECT_EQ(ih::test::allocations() - before, 0);
    world().destroy(top.object());
    // A frame runs between destroy() and the check, so the test does not ask that the camera be
    // gone at once. High, at depth 1, then comes ahead of Low again.
    world().frame(1.f / 60.f);
    EXPECT_EQ(Camera::current(world()), &high);

    // Another world has its own cameras, and none is none.
    World other;
    EXPECT_EQ(Camera::current(other), nullptr);
    Camera& there = other.createObject("There").addComponent<Camera>();
    EXPECT_EQ(Camera::current(other), &there);
    // Asked again after the other world has answered, so an answer remembered for one world and
    // given to another would be caught.
    EXPECT_EQ(Camera::current(world()), &high);
}

TEST_F(RenderTest, ParticleEffectsRunInGameTime) {
    ParticleEffect& fx = world().createObject("Crash").addComponent<ParticleEffect>();
    fx.duration = 1.f;
    EXPECT_TRUE(fx.isPlaying());  // plays on awake
    world().time().timeScale = 0.f;
    // Ten frames of 0.25 s are 2.5 s of real time, well past the duration of 1 s, yet at time
    // scale 0 the effect does not age. At scale 1 four such frames make exactly 1 s, and reaching
    // the duration already counts as finished.
    for (int i = 0; i < 10; ++i) world().frame(0.25f);
    EXPECT_TRUE(fx.isPlaying());
    world().time().timeScale = 1.f;
    for (int i = 0; i < 4; ++i) world().frame(0.25f);
    EXPECT_FALSE(fx.isPlaying());
}

// --- clips ------------------------------------------------------------------------------

// A barrier arm: its Animator sits on the mast and turns the "Arm" child.
class ClipTest : public RenderTest {
protected:
    // Uses `on` or makes a mast, hangs a new "Arm" under it, then adds the Animator and fills its
    // fields, parameters before clips. Each call overwrites `arm`, so armZ() reads the arm made
    // last.
    Animator& animator(const char* clipsJson, SceneObject* on = nullptr) {
        SceneObject& mast = on ? *on : obj("Mast");
        arm = &obj("Arm", &mast);
        Animator& anim = mast.addComponent<Animator>();
        ReadContext r = world().readContext();
        anim.type()
            .field("parameters")
            ->set(anim, Json::parse(R"(["Down", "Up", "Walk", "Ring"])"), r);
        anim.type().field("clips")->set(anim, Json::parse(clipsJson), r);
        return anim;
    }
    float armZ() const { return arm->localEulerAngles().z; }
    /// Real seconds in frames short enough to stay under the frame cap.
    void play(float seconds) {
        // Splits the time into equal frames of about 0.25 s at most: 1.25 s gives 5 frames of 0.25
        // s, 0.6 s gives ceil(2.4) = 3 frames of 0.2 s. Subtracting 1e-4 keeps a quotient that
        // rounding left just above a whole number from adding a frame, and max() keeps the divisor
        // at 1 or more.
        const int n = std::max(1, static_cast<int>(std::ceil(seconds / 0.25f - 1e-4f)));
        frames(n, seconds / static_cast<float>(n));
    }
    SceneObject* arm = nullptr;
};

// A rotation key is [time, x, y, z]. With one key at 1 s, the clip swings evenly from the pose it
// finds to that angle in one second. The place in the list is the index isPlaying() takes: 0 is
// "Down", 1 is "Up".
constexpr const char* kBarrier = R"([
    {"parameter": "Down", "target": "Arm", "rotation": [[1, 0, 0, 80]]},
    {"parameter": "Up", "target": "Arm", "rotation": [[1, 0, 0, 0]]}])";

TEST_F(ClipTest, AClipRunsFromWhereItsTargetStandsAndTheNewestOrderWins) {
    Animator& anim = animator(kBarrier);
    // "Up" on an arm that is up: no jump, no movement.
    anim.setBool("Up", true);
    play(0.5f);
    EXPECT_NEAR(armZ(), 0.f, 1e-3f);

    struct Row {
        float seconds;
        float z;
    };
    anim.setBool("Up", false);
    anim.setBool("Down", true);
    frames(1, 0.f);  // the frame that starts the clip writes its first pose
    // The rows add up: 20 degrees at 0.25 s, 40 at 0.5 s, 80 at 1 s, and still 80 one second after
    // the end.
    for (Row row : {Row{0.25f, 20.f}, Row{0.25f, 40.f}, Row{0.5f, 80.f}, Row{1.f, 80.f}}) {
        play(row.seconds);
        EXPECT_NEAR(armZ(), row.z, 0.05f) << "after another " << row.seconds << " s";
    }
    EXPECT_FALSE(anim.isPlaying(0));  // finished: holds by leaving the arm alone
    // Moved by hand after the clip has ended; a finished clip that still wrote its last pose would
    // put the arm back at 80.
    arm->setLocalEulerAngles({0.f, 0.f, 10.f});
    play(0.2f);
    EXPECT_NEAR(armZ(), 10.f, 1e-3f);

    // Halfway down again, "Up" takes over from the pose it finds and stops "Down".
    arm->setLocalEulerAngles({0.f, 0.f, 0.f});
    // A finished clip does not start again while its parameter merely stays true, so "Down" is
    // lowered for a frame and then raised.
    anim.setBool("Down", false);
    frames(1, 0.f);
    anim.setBool("Down", true);
    frames(1, 0.f);
    play(0.5f);
    EXPECT_NEAR(armZ(), 40.f, 0.05f);
    anim.setBool("Up", true);
    frames(1, 0.f);
    // "Down" is still true here, yet its clip has stopped because the newer one turns the same
    // target. "Up" starts from 40, so half of its second brings the arm to 20.
    EXPECT_FALSE(anim.isPlaying(0));
    play(0.5f);
    EXPECT_NEAR(armZ(), 20.f, 0.05f);
}

TEST_F(ClipTest, ClipsFollowScaledGameTimeAndTheAnimatorsSpeed) {
    struct Row {
        float timeScale;
        float speed;
        float z;  // after one real second of a 1 s swing to 80
    };
    // The expected angle is 80 × time scale × speed, so 2 × 0.25 gives 40 just as 0.5 × 1 does.
    for (Row row : {Row{1.f, 1.f, 80.f}, Row{0.f, 1.f, 0.f}, Row{0.5f, 1.f, 40.f},
                    Row{1.f, 0.25f, 20.f}, Row{2.f, 0.25f, 40.f}}) {
        // Start over before building the mast, so that no pose, parameter or time scale carries
        // over from the previous row.
        fresh();
        Animator& anim = animator(kBarrier);
        anim.speed = row.speed;
        world().time().timeScale = row.timeScale;
        anim.setBool("Down", true);
        frames(1, 0.f);
        play(1.f);
        EXPECT_NEAR(armZ(), row.z, 0.05f)
            << "time scale " << row.timeScale << ", speed " << row.speed;
    }
}

TEST_F(ClipTest, ALoopRepeatsWhileItsParameterHoldsAndATriggerPlaysOneRound) {
    Animator& anim = animator(R"([
        {"parameter": "Walk", "target": "Arm", "loop": true, "duration": 1,
         "position": [[0, 0, 0, 0], [0.5, 0, 0.2, 0], [1, 0, 0, 0]],
         "rotation": [[0, 0, 0, 0], [1, 0, 0, 360]]},
        {"parameter": "Ring", "target": "Arm", "loop": true, "duration": 1,
         "scale": [[0, 1, 1, 1], [0.5, 2, 2, 2], [1, 1, 1, 1]]}])");
    anim.setBool("Walk", true);
    frames(1, 0.f);
    play(1.25f);  // a quarter into the second round: bob 0.1, a quarter turn
    EXPECT_NEAR(arm->localPosition().y, 0.1f, 1e-3f);
    EXPECT_NEAR(anim.clipTime(0), 0.25f, 1e-3f);
    // The keys 0 and 360 degrees name the same orientation, so a quarter turn appears only if the
    // angles are interpolated; blending the two end orientations would give no turn at all.
    EXPECT_NEAR(glm::degrees(glm::angle(arm->localRotation())), 90.f, 0.1f);
    anim.setBool("Walk", false);
    // Lowering the parameter stops the loop at once and not at the end of its round: another 0.25
    // s of "Walk" would have raised y to 0.2.
    play(0.25f);
    EXPECT_FALSE(anim.isPlaying(0));
    EXPECT_NEAR(arm->localPosition().y, 0.1f, 1e-3f);  // left where it was

    anim.setTrigger("Ring");
    frames(1, 0.f);
    EXPECT_FALSE(anim.getTrigger("Ring"));  // consumed
    EXPECT_TRUE(anim.isPlaying(1));
    play(0.5f);
    EXPECT_NEAR(anim.clipTime(1), 0.5f, 1e-4f);
    EXPECT_NEAR(arm->localScale().x, 2.f, 1e-3f);
    // 0.5 s and 0.6 s pass the end of the 1 s round. A trigger allows one round even of a looping
    // clip, so the scale rests on the last key, 1; a second round would be 0.1 s in, at 1.2.
    play(0.6f);
    EXPECT_NEAR(arm->localScale().x, 1.f, 1e-3f);
    EXPECT_FALSE(anim.isPlaying(1));
}

TEST_F(ClipTest, AClipWithoutParameterPlaysEachTimeTheAnimatorComesLive) {
    Animator& anim = animator(R"([{"target": "Arm", "position": [[0.5, 0, 0, 4]]}])");
    anim.setEnabled(false);
    // Three times the clip's length passes while the animator is disabled, and none of it may move
    // the arm.
    play(1.5f);
    EXPECT_EQ(arm->localPosition().z, 0.f);
    anim.setEnabled(true);
    frames(1, 0.f);
    play(0.5f);
    EXPECT_NEAR(arm->localPosition().z, 4.f, 1e-4f);
    // The clip starts from where its target stands, so the arm is put back to 0 first; half of the
    // 0.5 s then gives 2. Disabling and enabling with no frame between still counts as coming live
    // again.
    arm->setLocalPosition({0.f, 0.f, 0.f});
    anim.setEnabled(false);
    anim.setEnabled(true);
    frames(1, 0.f);
    play(0.25f);
    EXPECT_NEAR(arm->localPosition().z, 2.f, 1e-4f);
}

// A button's beat: a loop with no parameter, stopped half-way, puts the button
// back at the size it found it, not at whatever the beat had reached.
TEST_F(ClipTest, ALoopWhileLiveReturnsItsTargetWhenTheAnimatorStops) {
    Animator& anim = animator(R"([{"target": "Arm", "loop": true, "duration": 1,
                                  "scale": [[0, 1, 1, 1], [0.5, 2, 2, 1], [1, 1, 1, 1]]}])");
    frames(1, 0.f);
    play(0.25f);
    EXPECT_GT(arm->localScale().x, 1.2f);
    anim.setEnabled(false);
    // The size is back as soon as setEnabled(false) returns, before another frame runs.
    EXPECT_EQ(arm->localScale(), Vec3(1.f));
    play(0.5f);
    EXPECT_EQ(arm->localScale(), Vec3(1.f));
}

TEST_F(ClipTest, AMissingTargetIsLoggedOnceAndTheOtherClipsPlay) {
    Animator& anim = animator(R"([
        {"parameter": "Down", "target": "Ram", "rotation": [[1, 0, 0, 80]]},
        {"parameter": "Down", "target": "Arm", "rotation": [[1, 0, 0, 80]]}])");
    // Drops what has been logged so far, so the count below covers only what comes from here on.
    Log::take();
    anim.setBool("Down", true);
    frames(1, 0.f);
    play(1.5f);
    anim.setBool("Down", false);
    frames(1, 0.f);
    anim.setBool("Down", true);
    // The second start finds the arm at the 80 degrees the first one reached, so it stays at 80
    // throughout, and clips[0] misses its target a second time without another line.
    play(0.5f);
    auto lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("/Mast: clips[0] has no target 'Ram'"), std::string::npos);
    EXPECT_NEAR(armZ(), 80.f, 0.05f);
}

TEST_F(ClipTest, ACopyPosesItsOwnTargets) {
    Animator& anim = animator(kBarrier);
    anim.setBool("Down", true);
    frames(1, 0.f);
    play(0.5f);
    // Copied in mid-swing, with both arms at 40. In the next half second the original must finish
    // "Down" at 80 while the copy goes back to 20, which could not both hold if the two animators
    // shared one arm.
    SceneObject& copy = world().instantiate(anim.object());
    SceneObject* copyArm = copy.find("Arm");
    ASSERT_NE(copyArm, nullptr);
    auto* copied = copy.getComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    copied->setBool("Up", true);
    frames(1, 0.f);
    play(0.5f);
    EXPECT_NEAR(armZ(), 80.f, 0.05f);  // the original's clip went on undisturbed
    EXPECT_NEAR(copyArm->localEulerAngles().z, 20.f, 0.05f);  // from 40 towards 0
}

}  // namespace
