/*
 * Plays mouse drags into the orbit camera at 60 frames per second and checks its angles, velocity
 * and position, then checks how the far clip plane depends on device memory. An axis keeps the
 * value a test sets, so a drag is set, run for some frames and put back to zero. The camera takes
 * its target from the Trainnum tag, so the train is created first.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/services/Device.h"
#include "engine/ui/Input.h"
#include "game/train/OrbitCamera.h"
#include "tests/support/TestWorld.h"

using namespace game;

namespace {

class Cameras : public ih::test::TestWorld {
protected:
    Cameras() : TestWorld({.input = true}) {}
    Came& makeCame() {
        auto& cam = world().createObject("Camera");
        return cam.addComponent<Came>();
    }
    void frame() { world().frame(1.f / 60); }
};

TEST_F(Cameras, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // One turn is added or taken at most: -370 becomes -10, but -725 becomes -365 and not -5. The
    // limits apply afterwards, so 90 ends at 80.
    for (Case c : {Case{-370, -20, 80, -10}, Case{370, -20, 80, 10}, Case{90, -20, 80, 80},
                   Case{-30, -20, 80, -20}, Case{45, -20, 80, 45}, Case{-725, -1000, 1000, -365}}) {
        EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    }
}

TEST_F(Cameras, PitchStopsAtItsLimits) {
    auto& train = world().createObject("Train");
    train.setTag("Trainnum");
    Came& came = makeCame();
    // "Mouse Y" up lowers the pitch angle (the camera tilts up), down raises it.
    for (float drag : {-5.f, 5.f}) {
        input->setAxis("Mouse Y", drag);
        for (int i = 0; i < 120; ++i) frame();
        input->setAxis("Mouse Y", 0.f);
        // Five seconds without input let the leftover turning die out before the exact limit is
        // compared.
        for (int i = 0; i < 300; ++i) frame();
        EXPECT_FLOAT_EQ(came.rotationXAxis, drag > 0 ? -20.f : 80.f);
    }
}

TEST_F(Cameras, ADragKeepsTurningAndSlows) {
    auto& train = world().createObject("Train");
    train.setTag("Trainnum");
    train.setPosition({10, 0, 0});
    Came& came = makeCame();
    input->setAxis("Mouse X", 1.f);
    frame();
    input->setAxis("Mouse X", 0.f);
    std::vector<float> yaw;
    for (int i = 0; i < 5; ++i) {
        frame();
        yaw.push_back(came.rotationYAxis);
    }
    for (size_t i = 1; i < yaw.size(); ++i) {
        EXPECT_GT(yaw[i], yaw[i - 1]);  // still turning
        if (i > 1) {
            EXPECT_LT(yaw[i] - yaw[i - 1], yaw[i - 1] - yaw[i - 2]);  // slowing
        }
    }
    // It sits distance behind and 2 above the target in its own frame.
    const ih::Vec3 expected = train.position() + came.object().rotation() * ih::Vec3{0, 2, -5};
    EXPECT_NEAR(glm::length(came.object().position() - expected), 0.f, 1e-4f);
}

TEST_F(Cameras, NoTargetAndNoTrainLeavesTheCameraAlone) {
    Came& came = makeCame();
    came.object().setPosition({1, 2, 3});
    input->setAxis("Mouse X", 1.f);
    frame();
    EXPECT_EQ(came.object().position(), (ih::Vec3{1, 2, 3}));
    // The drag is not stored up while there is no target.
    EXPECT_FLOAT_EQ(came.velocityX, 0.f);
}

TEST_F(Cameras, FarClipFollowsDeviceMemory) {
    struct Case {
        int mb;
        float far;
    };
    // A memory size of 0 or less leaves the camera's own 1000 untouched.
    for (Case c : {Case{2600, 150}, Case{3000, 350}, Case{3600, 350}, Case{4096, 600},
                   Case{0, 1000}, Case{-5, 1000}}) {
        auto device = std::make_shared<ih::HeadlessDevice>();
        device->setMemoryMB(c.mb);
        world().setService<ih::Device>(device);
        auto& o = world().createObject("Cam");
        // Inactive until camera and clip distance are in place: CameraFar does its work on
        // activation, and no frame follows before the check.
        o.setActive(false);
        auto& camera = o.addComponent<ih::Camera>();
        camera.farClipPlane = 1000.f;
        o.addComponent<CameraFar>();
        o.setActive(true);
        EXPECT_FLOAT_EQ(camera.farClipPlane, c.far) << c.mb << " MB";
    }
}

}  // namespace
