#include "engine/render/AnimationClip.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/SceneObject.h"

namespace ih {

namespace {

Vec3 value(const Vec4& key) { return {key.y, key.z, key.w}; }

float lastTime(const Array<Vec4>& keys) { return keys.size() > 0 ? keys[keys.size() - 1].x : 0.f; }

// The index of the last key at or before `seconds` (-1 before the first key).
// Keys are few (two to a dozen): a walk from the front beats a search.
int keyBefore(const Array<Vec4>& keys, float seconds) {
    int found = -1;
    for (int i = 0; i < keys.size() && keys[i].x <= seconds; ++i) found = i;
    return found;
}

// The fraction of the way from key time a to key time b at `seconds`.
float fraction(float a, float b, float seconds) {
    if (b <= a) return 1.f;
    return std::clamp((seconds - a) / (b - a), 0.f, 1.f);
}

// Before the first key a clip that does not loop runs from `from`; a looping
// one holds its first key there. Past the last key every clip holds it.
template <class Lerp>
Vec3 sample(const Array<Vec4>& keys, float seconds, Vec3 from, bool fromEntry, Lerp lerp) {
    const int i = keyBefore(keys, seconds);
    if (i < 0) {
        if (!fromEntry) return value(keys[0]);
        return lerp(from, value(keys[0]), fraction(0.f, keys[0].x, seconds));
    }
    if (i + 1 >= keys.size()) return value(keys[i]);
    return lerp(value(keys[i]), value(keys[i + 1]), fraction(keys[i].x, keys[i + 1].x, seconds));
}

Vec3 lerp3(Vec3 a, Vec3 b, float f) { return a + (b - a) * f; }

}  // namespace

float AnimationClip::length() const {
    if (duration > 0.f) return duration;
    return std::max({lastTime(position), lastTime(rotation), lastTime(scale), 0.f});
}

void AnimationClip::reflect(RecordBuilder<AnimationClip>& b) {
    b.field("parameter", &AnimationClip::parameter);
    b.field("target", &AnimationClip::target);
    b.field("duration", &AnimationClip::duration);
    b.field("loop", &AnimationClip::loop);
    b.field("position", &AnimationClip::position);
    b.field("rotation", &AnimationClip::rotation);
    b.field("scale", &AnimationClip::scale);
}

ClipPose ClipPose::of(const SceneObject& o) {
    return {o.localPosition(), o.localRotation(), o.localScale()};
}

void applyClip(const AnimationClip& clip, float seconds, const ClipPose& from, SceneObject& o) {
    const bool fromEntry = !clip.loop;
    if (clip.position.size() > 0)
        o.setLocalPosition(sample(clip.position, seconds, from.position, fromEntry, lerp3));
    if (clip.scale.size() > 0)
        o.setLocalScale(sample(clip.scale, seconds, from.scale, fromEntry, lerp3));
    if (clip.rotation.size() > 0) {
        const auto& keys = clip.rotation;
        const int i = keyBefore(keys, seconds);
        if (i < 0 && fromEntry) {
            // From an arbitrary entry pose the short way round is the one that
            // looks right; Euler angles read back from it may sit on the far side.
            const float f = fraction(0.f, keys[0].x, seconds);
            o.setLocalRotation(glm::slerp(from.rotation, quatFromEuler(value(keys[0])), f));
        } else {
            o.setLocalEulerAngles(sample(keys, seconds, Vec3{0.f}, false, lerp3));
        }
    }
}

}  // namespace ih
