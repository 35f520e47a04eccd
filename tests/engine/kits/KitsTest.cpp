/*
 * Runs the camera, walker and vehicle components through simulated frames and checks where they
 * end up. The fixture puts a settable axis source into the world; a test sets axes or moves
 * objects, run() advances the frames, and the results are read back as positions, headings and
 * velocities. Axis values hold until a test changes them, so a later phase of a test still feels
 * the earlier input. Yaw 0 faces +z and yaw 90 faces +x.
 */
#include <gtest/gtest.h>

#include "engine/kits/DrivableVehicle.h"
#include "engine/kits/KitInput.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/kits/ThirdPersonWalker.h"
#include "engine/kits/VehicleCamera.h"
#include "engine/kits/WalkerCamera.h"
#include "engine/kits/WalkerInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/ui/Input.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

// The tolerance applies to each axis on its own, not to the distance between the points.
void expectNear(Vec3 a, Vec3 b, float tol = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class Kits : public test::TestWorld {
protected:
    void SetUp() override { axes = &SettableAxes::install(world()); }
    // The end is pulled in by 1e-4 because t is a sum of rounded floats: fifty steps of 0.02 may
    // add up to just under 1, which would otherwise run a 51st frame.
    void run(float seconds, float step = 1.f / 60.f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) world().frame(step);
    }
    SettableAxes* axes = nullptr;
};

// Six seconds is long enough for the glide to die out, so the final pose can be compared with the
// exact one. With the target at (20, 3, -7), yaw 90, distance 15 and height 5, the camera belongs
// at (5, 8, -7).
TEST_F(Kits, SmoothFollowCameraSettlesBehindAndAboveItsTarget) {
    const struct {
        Vec3 at;
        float yaw, distance, height;
    } cases[] = {{{0, 0, 0}, 0, 10, 5},
                 {{20, 3, -7}, 90, 15, 5},
                 {{-5, 0, 5}, 200, 25, 8},
                 {{0, 0, 0}, 45, 0.1f, 0}};
    for (auto c : cases) {
        SceneObject& target = world().createObject("Train");
        target.setPosition(c.at);
        target.setEulerAngles({0, c.yaw, 0});
        auto& cam = world().createObject("Camera").addComponent<SmoothFollowCamera>();
        cam.target = &target;
        cam.distance = c.distance;
        cam.height = c.height;
        run(6.f);
        const Vec3 behind = c.at - target.forward() * c.distance + Vec3(0, c.height, 0);
        expectNear(cam.object().position(), behind, 0.02f);
        EXPECT_NEAR(yawOf(cam.object().forward()), yawOf(target.forward()), 0.5f)
            << "yaw " << c.yaw;
        world().destroy(cam.object());
        world().destroy(target);
        // Destroyed objects stay pending until a frame runs; one of zero length clears them before
        // the next case without moving time on.
        world().frame(0.f);
    }
}

// The first check relies on the default distance of 10 and height of 5. After one frame the height
// must lie strictly between 5 and 8, which tells a glide from a jump.
TEST_F(Kits, SmoothFollowCameraGlidesToANewDistanceAndHoldsWhileDisabled) {
    SceneObject& target = world().createObject("Train");
    auto& cam = world().createObject("Camera").addComponent<SmoothFollowCamera>();
    cam.target = &target;
    cam.snap();
    expectNear(cam.object().position(), {0, 5, -10});
    cam.setDistance(25);
    cam.setHeight(8);
    world().frame(1.f / 60.f);
    EXPECT_GT(cam.object().position().y, 5.f);
    EXPECT_LT(cam.object().position().y, 8.f);
    run(6.f);
    expectNear(cam.object().position(), {0, 8, -25}, 0.02f);

    cam.setEnabled(false);
    target.setPosition({100, 0, 0});
    run(1.f);
    expectNear(cam.object().position(), {0, 8, -25}, 0.02f);
}

// The target set by hand is inactive, so snap() has to replace it with the active object that
// carries the tag, and place the camera behind that one at once.
TEST_F(Kits, SmoothFollowCameraFindsTheActiveTrainByTag) {
    SceneObject& first = world().createObject("Train0");
    first.setTag("Trainnum");
    SceneObject& second = world().createObject("Train2");
    second.setTag("Trainnum");
    second.setPosition({50, 0, 0});
    auto& cam = world().createObject("Camera").addComponent<SmoothFollowCamera>();
    cam.target = &first;
    cam.targetTag = "Trainnum";
    first.setActive(false);  // the scene drives the other train
    cam.snap();
    EXPECT_EQ(cam.target.get(), &second);
    expectNear(cam.object().position(), {50, 5, -10});
}

// The axes are turned by the camera's heading: at yaw 90 the camera's right is -z, so a horizontal
// axis of -1 walks towards +z. The diagonal covers 2 m in total, which is 1.4142 on each axis.
TEST_F(Kits, WalkerWalksWithTheAxesRelativeToItsCamera) {
    const struct {
        float cameraYaw, h, v;
        Vec3 moved;  // after 1 s at 2 m/s
    } cases[] = {
        {0, 0, 1, {0, 0, 2}},    {0, 1, 0, {2, 0, 0}},
        {90, 0, 1, {2, 0, 0}},   {90, -1, 0, {0, 0, 2}},
        {180, 0, -1, {0, 0, 2}}, {0, 1, 1, {1.4142f, 0, 1.4142f}},  // diagonal is not faster
        {0, 0, 0, {0, 0, 0}},
    };
    for (auto c : cases) {
        SceneObject& camera = world().createObject("Camera");
        camera.setEulerAngles({30, c.cameraYaw, 0});  // pitched down: only its heading counts
        SceneObject& body = world().createObject("Driver");
        body.addComponent<WalkerInput>();
        auto& walker = body.addComponent<ThirdPersonWalker>();
        walker.camera = &camera;
        auto& animator = body.addComponent<Animator>();
        axes->setAxis("Horizontal", c.h);
        axes->setAxis("Vertical", c.v);
        run(1.f);
        expectNear(body.position(), c.moved, 0.02f);
        const bool moves = glm::length(c.moved) > 0.f;
        EXPECT_EQ(walker.walking(), moves);
        // A walker that stood still has no direction of travel to compare its heading with.
        if (moves) {
            EXPECT_NEAR(yawOf(body.forward()), yawOf(c.moved), 0.5f);
        }
        EXPECT_EQ(animator.getBool("Walk"), moves);
        world().destroy(body);
        world().destroy(camera);
        world().frame(0.f);
    }
}

// The axis stays at 1 throughout, so it is the disabled WalkerInput that holds the walker back.
// Once enabled, half a second at 2 m/s gives 1 m. With no camera set, forward is +z.
TEST_F(Kits, WalkerStandsStillWhileItsInputIsOff) {
    SceneObject& body = world().createObject("Driver");
    auto& input = body.addComponent<WalkerInput>();
    auto& walker = body.addComponent<ThirdPersonWalker>();
    axes->setAxis("Vertical", 1);
    input.setEnabled(false);
    run(1.f);
    expectNear(body.position(), {0, 0, 0});
    EXPECT_FALSE(walker.walking());
    input.setEnabled(true);
    run(0.5f);
    expectNear(body.position(), {0, 0, 1}, 0.02f);
}

// The camera's place is 1.8 m above and 3.5 m behind the walker, and it is already there after the
// first frame instead of gliding in from the origin.
TEST_F(Kits, WalkerCameraFollowsAndReinitialisesAfterATeleport) {
    SceneObject& body = world().createObject("Driver");
    body.addComponent<WalkerInput>();
    auto& walker = body.addComponent<ThirdPersonWalker>();
    auto& cam = world().createObject("Camera").addComponent<WalkerCamera>();
    cam.target = &body;
    walker.camera = &cam.object();
    world().frame(1.f / 60.f);
    expectNear(cam.object().position(), {0, 1.8f, -3.5f});

    axes->setAxis("Vertical", 1);
    run(2.f);
    // Standing for two seconds lets the camera catch up before it is measured: the walker is at z
    // = 4, so the camera settles at 0.5.
    axes->setAxis("Vertical", 0);
    run(2.f);
    expectNear(body.position(), {0, 0, 4}, 0.05f);
    expectNear(cam.object().position(), {0, 1.8f, 0.5f}, 0.05f);

    // A cut: the driver is put somewhere else, facing +x.
    body.setPosition({100, 0, 50});
    body.setEulerAngles({0, 90, 0});
    // No frame runs between this call and the checks, so reinit() itself must place the camera:
    // 100 - 3.5 = 96.5 along x.
    cam.reinit();
    expectNear(cam.object().position(), {96.5f, 1.8f, 50});
    EXPECT_NEAR(yawOf(cam.object().forward()), 90.f, 0.5f);
}

// Results are not wrapped back into a fixed range: from 350 to 10 the short way is +20, so halfway
// is 360, and from -170 to 170 it is -20, ending at -190. A t of 2 is clamped to the end.
// moveTowardsAngle() stops at the goal when it is nearer than the largest step, so 10 to 350 ends
// at -10.
TEST(KitInput, AnglesTakeTheShortWayRound) {
    const struct {
        float from, to, t, expect;
    } cases[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 90, 2.f, 90}, {-170, 170, 1.f, -190}};
    for (auto c : cases)
        EXPECT_NEAR(lerpAngle(c.from, c.to, c.t), c.expect, 1e-3f) << c.from << "->" << c.to;
    EXPECT_NEAR(moveTowardsAngle(0, 90, 30), 30, 1e-4f);
    EXPECT_NEAR(moveTowardsAngle(10, 350, 30), -10, 1e-4f);
}

// Both sources hold a different value for the same axis, so the result shows that Input takes
// precedence over the settable axes.
TEST_F(Kits, AxesComeFromTheInputServiceWhenItIsInstalled) {
    Input& input = Input::install(world());
    input.setAxis("Vertical", 0.5f);
    axes->setAxis("Vertical", -1.f);
    EXPECT_FLOAT_EQ(readAxis(world(), "Vertical"), 0.5f);
}

class Vehicle : public Kits {
protected:
    // Gravity is off because these tests have no ground to carry the car; the simulated drive
    // later checks that its height stays at 0.
    DrivableVehicle& car(const char* name = "Car") {
        SceneObject& o = world().createObject(name);
        auto& b = o.addComponent<Rigidbody>();
        b.useGravity = false;
        b.mass = 1200;
        return o.addComponent<DrivableVehicle>();
    }
};

TEST_F(Vehicle, ThrottleSteeringAndBrakeWorkOnTheBodysVelocity) {
    auto& v = car();
    Rigidbody& b = *v.body();
    axes->setAxis("Vertical", 1);
    run(1.f, 0.02f);  // 50 steps at 8 m/s²
    EXPECT_NEAR(v.forwardSpeed(), 8.f, 0.2f);
    EXPECT_NEAR(b.angularVelocity.y, 0.f, 1e-6f);

    // The turn rate is expected in full after a single frame, so steering sets it directly and
    // does not build it up.
    axes->setAxis("Horizontal", 1);
    world().frame(0.02f);
    EXPECT_NEAR(b.angularVelocity.y, glm::radians(80.f), 1e-3f) << "turns right at full lock";

    axes->setAxis("Horizontal", 0);
    // The throttle axis is still at 1, so the brake must win over it: ten steps at 18 m/s² take
    // off 3.6 m/s and leave about 4.4.
    axes->setAxis("Jump", 1);
    run(0.2f, 0.02f);
    EXPECT_NEAR(v.forwardSpeed(), 8.f - 0.2f * 18.f, 0.2f);
    axes->setAxis("Jump", 0);

    // Sideways speed dies away: the car goes where it points.
    b.velocity += v.object().right() * 5.f;
    run(1.f, 0.02f);
    EXPECT_NEAR(glm::dot(b.velocity, v.object().right()), 0.f, 0.05f);

    // Switched off by the game, it leaves the body alone.
    v.setEnabled(false);
    // Full throttle is still on the axis here, so an unchanged velocity shows that the disabled
    // controller ignores it.
    const Vec3 before = b.velocity;
    run(0.5f, 0.02f);
    expectNear(b.velocity, before, 1e-4f);
    EXPECT_FLOAT_EQ(v.throttle(), 0.f);
}

// From rest, 8 m/s² for one second covers about 4 m, hence the lower bound of 3 m.
TEST_F(Vehicle, DrivesAndTurnsRightInTheSimulation) {
    physics = PhysicsWorld::install(world());
    auto& v = car();
    v.object().addComponent<BoxCollider>().size = {2, 1.5f, 4};
    axes->setAxis("Vertical", 1);
    run(1.f, 0.02f);
    EXPECT_GT(v.object().position().z, 3.f);
    EXPECT_NEAR(v.object().position().x, 0.f, 0.01f);
    axes->setAxis("Horizontal", 1);
    run(1.f, 0.02f);
    EXPECT_GT(v.object().position().x, 0.5f) << "steering right moves it to +x";
    EXPECT_GT(yawOf(v.object().forward()), 30.f);
    EXPECT_NEAR(v.object().position().y, 0.f, 0.01f);
}

// A new target takes effect within one frame: 7 m behind a car at x = 50 that faces +x is x = 43.
// With a null target the camera keeps its last place, even though the car it followed has moved
// away.
TEST_F(Vehicle, CameraFollowsWhicheverControllerItIsGiven) {
    auto& first = car("First");
    auto& second = car("Second");
    second.object().setPosition({50, 0, 0});
    second.object().setEulerAngles({0, 90, 0});
    auto& cam = world().createObject("CarCamera").addComponent<VehicleCamera>();
    cam.setTarget(&first);
    world().frame(0.02f);
    expectNear(cam.object().position(), {0, 3, -7});
    cam.setTarget(&second);
    world().frame(0.02f);
    expectNear(cam.object().position(), {43, 3, 0});
    cam.setTarget(nullptr);
    second.object().setPosition({500, 0, 0});
    run(1.f);
    expectNear(cam.object().position(), {43, 3, 0});
}

}  // namespace
