/*
 * Moves a vehicle along a list of waypoint positions and eases its speed up or down. The flags
 * link the parts: the rays set or clear ApplyBrakes once a frame, and the physics step reads it to
 * choose between speeding up and slowing down. Contact with the player also sets stop, which keeps
 * clear rays from releasing the brakes until the delayed StartMoving resets both. Each step
 * updates the speed first, then position, heading and finally the waypoint index, so the later
 * parts use the new values.
 */
#include "game/traffic/AITrafficVehicle.h"

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

namespace {

// Clamping t keeps a large rate from overshooting the target. With a 0.02 s step and SensorLength
// 6, t is 0.12; with SensorLength 60 it would be 1.2 and is cut to 1.
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// The root itself is left out. Positions are copied, so waypoints moved after the start do not
// change the path.
void collect(const ih::SceneObject& root, ih::Array<ih::Vec3>& out) {
    for (ih::SceneObject* child : root.children()) {
        out.items().push_back(child->position());
        collect(*child, out);
    }
}

}  // namespace

void AITraffic::reflect(ih::TypeBuilder<AITraffic>& t) {
    t.field("PathGroup", &AITraffic::PathGroup);
    t.field("ApplyBrakes", &AITraffic::ApplyBrakes);
    t.field("currentPathObject", &AITraffic::currentPathObject);
    t.field("RestartingPoint", &AITraffic::RestartingPoint);
    t.field("carSpeed", &AITraffic::carSpeed);
    t.field("currentSpeed", &AITraffic::currentSpeed);
    t.field("damping", &AITraffic::damping);
    t.field("SensorOrigin", &AITraffic::SensorOrigin);
    t.field("SensorHeight", &AITraffic::SensorHeight);
    t.field("SensorLength", &AITraffic::SensorLength);
    t.field("LeftAndRightSensorAngle", &AITraffic::LeftAndRightSensorAngle);
    t.field("Wheel", &AITraffic::Wheel);
    t.field("PlayerTag", &AITraffic::PlayerTag);
    t.field("AITrafficTag", &AITraffic::AITrafficTag);
    t.field("Colliding", &AITraffic::Colliding);
    t.field("stop", &AITraffic::stop);
    t.field("BreakLight", &AITraffic::BreakLight);
    t.state("path", &AITraffic::path);
    t.state("WheelRotatingSpeed", &AITraffic::WheelRotatingSpeed);
    t.state("MiddleRayCastposition", &AITraffic::MiddleRayCastposition);
    t.state("LeftRayCastPosition", &AITraffic::LeftRayCastPosition);
    t.state("RightRaycastPostion", &AITraffic::RightRaycastPostion);
    t.method("Move", &AITraffic::Move);
    t.method("CheckSensors", &AITraffic::CheckSensors);
    t.method("StartMoving", &AITraffic::StartMoving);
}

void AITraffic::onStart() {
    path.items().clear();
    if (const ih::SceneObject* root = PathGroup.get()) collect(*root, path);
}

void AITraffic::onUpdate() { CheckSensors(); }

// The physics step of a frame runs before the frame's start calls: a vehicle
// that has not started has no path yet.
void AITraffic::onFixedUpdate() {
    if (started()) Move();
}

AITraffic::Ray AITraffic::cast(ih::Vec3 origin, ih::Vec3 direction) {
    auto* physics = world().findService<ih::PhysicsWorld>();
    ih::RaycastHit hit;
    if (!physics || !physics->raycast(origin, direction, SensorLength, hit)) return Ray::Miss;
    // A ray that starts inside the vehicle's own body sees the body; that is
    // not something in front of it.
    if (hit.object && (hit.object == &object() || hit.object->isDescendantOf(object())))
        return Ray::Miss;
    // An unset tag is skipped rather than compared as an empty name. "AiTraffic" brakes the
    // vehicle whatever the two fields hold.
    if ((!PlayerTag.empty() && hit.compareTag(PlayerTag)) ||
        (!AITrafficTag.empty() && hit.compareTag(AITrafficTag)) || hit.compareTag("AiTraffic"))
        return Ray::Brake;
    return Ray::Other;
}

void AITraffic::CheckSensors() {
    const ih::Vec3 p = object().position();
    const ih::Vec3 f = object().forward();
    const ih::Vec3 r = object().right();
    const ih::Vec3 up{0.f, SensorHeight, 0.f};
    const ih::Vec3 depth{0.f, 0.f, LeftAndRightSensorAngle};
    MiddleRayCastposition = p + f * SensorOrigin + up;
    LeftRayCastPosition = p + r * SensorOrigin - depth;
    RightRaycastPostion = p + r * SensorOrigin + up + depth;
    // A Ray::Other hit ends the check too: a wall seen by the middle ray keeps ApplyBrakes as it
    // was, and the side rays are not cast.
    for (ih::Vec3 origin : {MiddleRayCastposition, LeftRayCastPosition, RightRaycastPostion}) {
        switch (cast(origin, f)) {
            case Ray::Brake: ApplyBrakes = true; return;
            case Ray::Other: return;  // a wall or a kerb: carry on as before
            case Ray::Miss: break;
        }
    }
    if (!stop) ApplyBrakes = false;
}

bool AITraffic::target(ih::Vec3& out) {
    if (path.size() == 0) {
        if (!warnedEmpty_)
            ih::logWarning(
                "AITraffic on {}: PathGroup {} has no waypoints; the vehicle stands still",
                object().path(), PathGroup ? PathGroup->path() : std::string("(none)"));
        warnedEmpty_ = true;
        return false;
    }
    // The empty path must be ruled out first, since std::clamp needs a lower bound no greater than
    // the upper. With 5 waypoints, index 7 becomes 4 and -2 becomes 0.
    if (!path.inRange(currentPathObject)) {
        const int clamped = std::clamp(currentPathObject, 0, path.size() - 1);
        if (!warnedIndex_)
            ih::logWarning(
                "AITraffic on {}: currentPathObject {} is outside the path ({} waypoints); "
                "driving to {}",
                object().path(), currentPathObject, path.size(), clamped);
        warnedIndex_ = true;
        currentPathObject = clamped;
    }
    out = path[currentPathObject];
    return true;
}

void AITraffic::setBrakeLight(bool on) {
    if (ih::SceneObject* light = BreakLight.get(); light && light->activeSelf() != on)
        light->setActive(on);
}

void AITraffic::Move() {
    const float h = world().time().fixedDeltaTime;
    if (ApplyBrakes) {
        currentSpeed = lerp(currentSpeed, 0.f, h * SensorLength);
        setBrakeLight(true);
    } else {
        // Each step closes a fixed share of the gap. With carSpeed 0.3 and a share of 0.12, the
        // speed goes 0, 0.036, 0.068 and so on, flattening out towards 0.3.
        currentSpeed = lerp(currentSpeed, carSpeed, h * SensorLength);
        for (int i = 0; i < std::min(4, Wheel.size()); ++i)
            if (ih::SceneObject* wheel = Wheel[i].get())
                wheel->rotate(ih::kRight, WheelRotatingSpeed * 300.f, ih::Space::Self);
        setBrakeLight(false);
    }

    ih::Vec3 waypoint;
    if (!target(waypoint)) return;
    ih::SceneObject& self = object();
    const ih::Vec3 here = self.position();
    // Travel stays at the vehicle's own height; the waypoint's height affects only where it looks.
    const ih::Vec3 level{waypoint.x, here.y, waypoint.z};
    const ih::Vec3 gap = level - here;
    const float distance = glm::length(gap);
    const float step = std::max(currentSpeed, 0.f);
    // A gap no longer than the step ends exactly on the waypoint, so the vehicle cannot overshoot
    // it. At speed 0.3, a gap of 0.2 is closed at once, while a gap of 2 shrinks to 1.7.
    const ih::Vec3 now = distance <= step || distance == 0.f ? level : here + gap / distance * step;
    self.setPosition(now);

    const ih::Vec3 look = waypoint - now;
    if (glm::length(look) > 1e-5f) {
        ih::Vec3 dir = glm::normalize(look);
        // A nearly vertical direction would be parallel to kUp and leave the look rotation without
        // a sideways axis, so kForward replaces it.
        const ih::Vec3 up = std::abs(dir.y) > 0.9999f ? ih::kForward : ih::kUp;
        const ih::Quat wanted = glm::quatLookAtLH(dir, up);
        self.setRotation(glm::slerp(self.rotation(), wanted, std::clamp(h * damping, 0.f, 1.f)));
    }

    // The vehicle's speed is the blend factor: at 0 the wheel rate stays unchanged, and at 0.3 it
    // closes 30% of its gap to carSpeed. The wheels use the result in the next step.
    WheelRotatingSpeed = lerp(WheelRotatingSpeed, carSpeed, currentSpeed);

    const ih::Vec3 flat{waypoint.x - now.x, 0.f, waypoint.z - now.z};
    if (glm::length(flat) <= 0.3f) {
        ++currentPathObject;
        if (currentPathObject >= path.size()) {
            // With 5 waypoints and RestartingPoint 2, the indices run 0 to 4 and then repeat 2, 3,
            // 4.
            currentPathObject = RestartingPoint;
            if (!path.inRange(RestartingPoint)) {
                const int clamped = std::clamp(RestartingPoint, 0, path.size() - 1);
                ih::logWarning(
                    "AITraffic on {}: RestartingPoint {} is outside the path ({} waypoints); "
                    "driving to {}",
                    self.path(), RestartingPoint, path.size(), clamped);
                currentPathObject = clamped;
            }
        }
    } else if (ApplyBrakes && currentSpeed >= 0.f) {
        // Braking between waypoints slows the vehicle a second time in the same step: 0.3 first
        // drops to 0.264, then by a further 2.4% to about 0.258.
        currentSpeed = lerp(currentSpeed, 0.f, h * SensorLength / 5.f);
    }
}

void AITraffic::StartMoving() {
    if (Colliding) {
        invoke("StartMoving", 6.f);
        return;
    }
    stop = false;
    ApplyBrakes = false;
}

void AITraffic::onCollisionEnter(const ih::Collision& collision) {
    ih::logDebug("collisioning");
    if (!collision.compareTag("Player")) return;
    ih::logDebug("collisioning with player");
    ApplyBrakes = true;
    Colliding = true;
    stop = true;
}

void AITraffic::onCollisionExit(const ih::Collision& collision) {
    ih::logDebug("collisioning");
    if (!collision.compareTag("Player")) return;
    ih::logDebug("collisioning with player");
    Colliding = false;
    // A pending call is kept, not restarted, so a second short touch does not extend the wait. If
    // the player is still in contact when it fires, StartMoving schedules itself again.
    if (!isInvoking("StartMoving")) invoke("StartMoving", 6.f);
}

}  // namespace game
