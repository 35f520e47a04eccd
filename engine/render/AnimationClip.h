#pragma once
// An authored clip: position, rotation and scale keys for one object below (or
// at) an Animator, played while a parameter of that Animator holds.
//
// Keys are (time, x, y, z): seconds from the clip's start, then a local
// position, local Euler angles in degrees, or a local scale. A channel with no
// keys is left alone, so a clip that only turns an arm never moves it.
//
// Between two keys a channel is interpolated linearly (rotation per Euler
// angle, so a key of 360° turns a whole way round). A clip that does not loop
// starts from wherever its target stands: the stretch before its first key
// runs from that pose to the first key, so a barrier that is already up and is
// told "up" again does not jump. A looping clip repeats every `duration`
// seconds from its keys alone.

#include <string>

#include "engine/core/Fault.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace ih {

class SceneObject;

struct AnimationClip {
    /// The parameter that plays the clip: a bool (plays while true, restarts
    /// when it turns true again) or a trigger (consumed, plays once). Empty:
    /// plays while the Animator is enabled.
    std::string parameter;
    /// The posed object, a path below the Animator's object ("Arm",
    /// "Gate/Left"); empty poses the Animator's own object.
    std::string target;
    /// Seconds; 0 means the time of the last key.
    float duration = 0.f;
    bool loop = false;
    Array<Vec4> position;
    Array<Vec4> rotation;
    Array<Vec4> scale;

    /// The length the clip plays for (or repeats after), never negative.
    float length() const;

    static void reflect(RecordBuilder<AnimationClip>& b);
};

/// The pose a target had when a clip started; the stretch before the first key
/// starts from it.
struct ClipPose {
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};

    static ClipPose of(const SceneObject& o);
};

/// Writes the clip's pose at `seconds` (already wrapped or clamped by the
/// caller) onto `o`'s local transform, channel by channel.
void applyClip(const AnimationClip& clip, float seconds, const ClipPose& from, SceneObject& o);

}  // namespace ih
