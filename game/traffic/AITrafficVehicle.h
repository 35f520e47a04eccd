#pragma once
// AITraffic: a road vehicle that drives its waypoint path endlessly and brakes
// for what its three forward rays see. Sensors run every frame, the motion every
// physics step; speeds are world units per physics step, so 0.3 at 50 steps a
// second is 15 units per second.
//
// Three states follow from the flags: driving (ApplyBrakes false), braking
// (ApplyBrakes, released by the first frame in which no ray hits) and stopped
// after contact with "Player" (ApplyBrakes and stop; only StartMoving releases
// it, 6 s after the contact ended and again 6 s later while it goes on).
//
// A path with no waypoints, or an index beyond it, leaves nothing to read: the
// vehicle stands still, or the index is clamped into the path, and the fault is
// logged once.

#include <string>

#include "engine/core/World.h"

namespace game {

class AITraffic : public ih::Component {
public:
    /// The waypoints below PathGroup, depth first, taken at start.
    ih::Array<ih::Vec3> path;
    ih::Ref<ih::SceneObject> PathGroup;
    bool ApplyBrakes = false;
    int currentPathObject = 0;
    /// The index driven to after the last waypoint.
    int RestartingPoint = 0;
    float carSpeed = 0.3f;
    float currentSpeed = 0.f;
    float damping = 1.f;
    float SensorOrigin = 0.f;
    float SensorHeight = 1.f;
    /// The rays' length, and the rate the speed changes at (per second).
    float SensorLength = 6.f;
    /// The side rays' offset along the world z axis (not across the vehicle).
    float LeftAndRightSensorAngle = 1.7f;
    ih::Array<ih::Ref<ih::SceneObject>> Wheel;
    std::string PlayerTag;
    std::string AITrafficTag;
    bool Colliding = false;
    bool stop = false;
    ih::Ref<ih::SceneObject> BreakLight;

    /// One physics step of motion.
    void Move();
    /// Casts the middle, left and right rays in that order; the first hit decides.
    void CheckSensors();
    /// Delayed 6 s after a contact with "Player" ended.
    void StartMoving();

    static void reflect(ih::TypeBuilder<AITraffic>& t);

    // Physics notices, public so that a test can hand one over.
    void onCollisionEnter(const ih::Collision& collision) override;
    void onCollisionExit(const ih::Collision& collision) override;

protected:
    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;

private:
    /// The waypoint driven to, with currentPathObject clamped into the path;
    /// false when there is none.
    bool target(ih::Vec3& out);
    void setBrakeLight(bool on);
    enum class Ray { Miss, Brake, Other };
    Ray cast(ih::Vec3 origin, ih::Vec3 direction);

    float WheelRotatingSpeed = 0.f;
    ih::Vec3 MiddleRayCastposition{0.f};
    ih::Vec3 LeftRayCastPosition{0.f};
    ih::Vec3 RightRaycastPostion{0.f};
    bool warnedEmpty_ = false;
    bool warnedIndex_ = false;
};

}  // namespace game
