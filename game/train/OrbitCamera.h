#pragma once
// The driving scenes' own cameras (passenger, cargo and race scenes). The
// drag-to-orbit camera is shared by `Came` and `thirdcam`: the two differ only
// in how they find their target. Runs after every frame so it follows the train's
// position of the same frame.

#include <functional>

#include "engine/core/World.h"

namespace ih {
class SmoothFollowCamera;
}

namespace game {

class OrbitCamera : public ih::Component {
public:
    ih::Ref<ih::SceneObject> target;
    float distance = 5.f;
    float xSpeed = 120.f;
    float ySpeed = 120.f;
    float yMinLimit = -20.f;
    float yMaxLimit = 80.f;
    float distanceMin = 0.5f;  // kept for designers; the orbit does not read it
    float distanceMax = 15.f;  // kept for designers; the orbit does not read it
    float smoothTime = 2.f;

    /// Wraps once into (-360, 360] and clamps into [min, max].
    static float ClampAngle(float angle, float min, float max);

    template <class T>
    static void reflectOrbit(ih::TypeBuilder<T>& t) {
        t.field("target", &T::target);
        t.field("distance", &T::distance);
        t.field("xSpeed", &T::xSpeed);
        t.field("ySpeed", &T::ySpeed);
        t.field("yMinLimit", &T::yMinLimit);
        t.field("yMaxLimit", &T::yMaxLimit);
        t.field("distanceMin", &T::distanceMin);
        t.field("distanceMax", &T::distanceMax);
        t.field("smoothTime", &T::smoothTime);
        t.state("rotationYAxis", &T::rotationYAxis);
        t.state("rotationXAxis", &T::rotationXAxis);
        t.state("velocityX", &T::velocityX);
        t.state("velocityY", &T::velocityY);
    }

    float rotationYAxis = 0.f;  // yaw, degrees; never wrapped
    float rotationXAxis = 0.f;  // pitch, degrees; clamped to the limits
    float velocityX = 0.f;      // degrees per frame
    float velocityY = 0.f;

protected:
    void onCreate() override;
    void onLateUpdate() override;
    /// The object to orbit this frame, or nullptr to leave the camera alone.
    virtual ih::SceneObject* resolveTarget() { return target.get(); }
};

/// The driving scenes' orbit camera; finds the driven train by its tag when it
/// has no target.
class Came : public OrbitCamera {
public:
    static void reflect(ih::TypeBuilder<Came>& t);

protected:
    ih::SceneObject* resolveTarget() override;
};

/// The orbit camera without the look-up: idle while it has no target.
class thirdcam : public OrbitCamera {
public:
    static void reflect(ih::TypeBuilder<thirdcam>& t);
};

/// Shortens the camera's view on devices with little memory, once, when created.
class CameraFar : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<CameraFar>& t);

    float SetMaxFar = 600.f;
    float SetMedFar = 350.f;
    float SetMinFar = 150.f;

    /// The far clip for a device memory size, or a negative value to leave the
    /// scene's own (0 MB or less).
    static float farFor(int memoryMB, float minFar, float medFar, float maxFar);

protected:
    void onCreate() override;
};

/// What the driving scenes' camera button switches between, in this order:
/// chase behind the train (state 1) -> orbit around it by touch (2) -> cab view
/// (0) -> chase again. The passenger and cargo managers keep the state in their
/// console-visible `cameraswitch`; an unknown state changes nothing.
struct DrivingCameras {
    explicit DrivingCameras(ih::SmoothFollowCamera& chase) : follow(chase) {}
    ih::SmoothFollowCamera& follow;
    Came* orbit = nullptr;                  // none: the orbit step only stops the chase
    ih::SceneObject* touchPanel = nullptr;  // the orbit's drag pad, shown with it
    std::function<void()> cabStart;         // the cab rig back to its start pose
    std::function<void()> cabFront;         // the cab rig at the windscreen
    float chaseDistance = 15.f;
    float chaseHeight = 5.f;
};

/// The state after one press of the camera button from `state`.
int nextDrivingCamera(int state, const DrivingCameras& c);

}  // namespace game
