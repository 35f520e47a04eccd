/*
 * Turns drag input into an orbit around a target, fits the far clip plane to the device's memory,
 * and steps the camera button through chase, orbit and cab views. The orbit keeps yaw, pitch and
 * their velocities between frames, so a drag builds up speed that later frames wear off.
 * nextDrivingCamera stores no state: its caller has to pass the returned number back in at the
 * next press.
 */
#include "game/train/OrbitCamera.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/render/Camera.h"
#include "engine/services/Device.h"
#include "engine/ui/Input.h"

namespace game {

void Came::reflect(ih::TypeBuilder<Came>& t) {
    reflectOrbit(t);
    t.looksUpTag("Trainnum");
}

void thirdcam::reflect(ih::TypeBuilder<thirdcam>& t) { reflectOrbit(t); }

void CameraFar::reflect(ih::TypeBuilder<CameraFar>& t) {
    t.state("SetMaxFar", &CameraFar::SetMaxFar);
    t.state("SetMedFar", &CameraFar::SetMedFar);
    t.state("SetMinFar", &CameraFar::SetMinFar);
}

// Wraps once at most: with limits -20 and 80, 370 becomes 10, but 800 becomes 440 and ends at 80.
float OrbitCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    return std::clamp(angle, min, max);
}

void OrbitCamera::onCreate() {
    const ih::Vec3 e = object().eulerAngles();
    rotationYAxis = e.y;
    rotationXAxis = e.x;
}

void OrbitCamera::onLateUpdate() {
    ih::SceneObject* t = resolveTarget();
    if (!t) return;
    const ih::Input* input = world().findService<ih::Input>();
    const float mouseX = input ? input->axis("Mouse X") : 0.f;
    const float mouseY = input ? input->axis("Mouse Y") : 0.f;
    // The drag factor is per frame, not per second; only the damping below uses
    // the frame time, so a drag keeps turning the camera for a while.
    velocityX += xSpeed * mouseX * 0.02f;
    velocityY += ySpeed * mouseY * 0.02f;
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
    const ih::Quat r = ih::quatFromEuler({rotationXAxis, rotationYAxis, 0.f});
    object().setRotation(r);
    // The offset turns with the camera, so the lift of 2 follows the camera's own up axis, not the
    // world's.
    object().setPosition(t->position() + r * ih::Vec3{0.f, 2.f, -distance});
    // At 60 frames a second and smoothTime 2, k is about 0.033, so some 97% of the speed stays
    // each frame; the upper clamp makes a long frame stop the turn instead of reversing it.
    const float k = std::clamp(world().time().deltaTime * smoothTime, 0.f, 1.f);
    velocityX += (0.f - velocityX) * k;
    velocityY += (0.f - velocityY) * k;
}

ih::SceneObject* Came::resolveTarget() {
    if (!target) target = world().findWithTag("Trainnum");
    return target.get();
}

float CameraFar::farFor(int memoryMB, float minFar, float medFar, float maxFar) {
    if (memoryMB <= 0) return -1.f;
    // Bounds are inclusive: 2600 takes minFar, 2601 medFar and 3601 maxFar.
    if (memoryMB <= 2600) return minFar;
    if (memoryMB <= 3600) return medFar;
    return maxFar;
}

void CameraFar::onCreate() {
    const ih::Device* device = world().findService<ih::Device>();
    if (!device) return;
    const float far = farFor(device->memoryMB(), SetMinFar, SetMedFar, SetMaxFar);
    if (far < 0) return;
    if (auto* camera = object().getComponent<ih::Camera>()) camera->farClipPlane = far;
}

int nextDrivingCamera(int state, const DrivingCameras& c) {
    auto orbitOn = [&](bool on) {
        c.follow.setEnabled(!on);
        if (c.orbit) c.orbit->setEnabled(on);
        if (c.touchPanel) c.touchPanel->setActive(on);
    };
    auto call = [](const std::function<void()>& f) {
        // Calling an empty std::function throws, so an unset cab step is skipped.
        if (f) f();
    };
    switch (state) {
        case 1:
            orbitOn(true);
            call(c.cabStart);
            return 2;
        case 2:
            orbitOn(false);
            c.follow.setDistance(0.1f);
            c.follow.setHeight(0.f);
            call(c.cabFront);
            return 0;
        case 0:
            orbitOn(false);
            call(c.cabStart);
            // Replaces the 0.1 and 0 that the cab view set on the same follow camera.
            c.follow.setDistance(c.chaseDistance);
            c.follow.setHeight(c.chaseHeight);
            return 1;
        default: return state;
    }
}

}  // namespace game
