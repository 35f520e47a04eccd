/*
 * Turns parameter changes into clip playback. The setters store values and warn about unknown
 * names; onLateUpdate later compares those values, clip by clip in index order, with what each
 * clip saw the frame before, starts or stops clips, moves their time on and has applyClip write
 * the pose. clipStates_ runs parallel to `clips` and is sized there, so until the first late
 * update the queries find nothing playing. onEnable clears that state, which makes a condition
 * that already holds count as new.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReflectionCodec.h"

namespace ih {

bool Animator::knows(std::string_view name) const {
    return std::find(parameters.begin(), parameters.end(), name) != parameters.end();
}

void Animator::check(std::string_view name) {
    if (knows(name) || warned_.contains(name)) return;
    warned_.emplace(name);
    logWarning("Animator on {}: unknown parameter '{}'", object().path(), name);
}

void Animator::setBool(std::string_view name, bool value) {
    check(name);
    bools_.insert_or_assign(std::string(name), value);
}

// The map compares with std::less<>, so a string_view is looked up without building a std::string
// for each call.
bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::setInteger(std::string_view name, int value) {
    check(name);
    ints_.insert_or_assign(std::string(name), value);
}

int Animator::getInteger(std::string_view name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::setFloat(std::string_view name, float value) {
    check(name);
    floats_.insert_or_assign(std::string(name), value);
}

float Animator::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

void Animator::setTrigger(std::string_view name) {
    check(name);
    triggers_.emplace(name);
}

void Animator::resetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::getTrigger(std::string_view name) const {
    return triggers_.find(name) != triggers_.end();
}

// Reading and clearing are one step, so when two clips name the same trigger, the one with the
// lower index takes it.
bool Animator::consumeTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end()) return false;
    triggers_.erase(it);
    return true;
}

bool Animator::isPlaying(int index) const {
    return index >= 0 && index < static_cast<int>(clipStates_.size()) &&
           clipStates_[static_cast<size_t>(index)].playing;
}

float Animator::clipTime(int index) const {
    return isPlaying(index) ? clipStates_[static_cast<size_t>(index)].time : 0.f;
}

void Animator::onEnable() {
    // A clip with no parameter starts each time the animator comes live (a gate
    // switched on by the level opens then); every other clip waits for its edge.
    for (auto& s : clipStates_) s = ClipState{};
}

void Animator::onDisable() {
    for (size_t i = 0; i < clipStates_.size(); ++i) {
        ClipState& s = clipStates_[i];
        // A loop that plays while the animator is live (a button's pulse, a
        // beacon) puts its target back where it found it when it stops, so it
        // never rests half-way through a beat.
        const AnimationClip* clip =
            i < static_cast<size_t>(clips.size()) ? &clips[static_cast<int>(i)] : nullptr;
        if (s.playing && clip && clip->loop && clip->parameter.empty()) {
            if (SceneObject* o = s.target.get()) {
                o->setLocalPosition(s.from.position);
                o->setLocalRotation(s.from.rotation);
                o->setLocalScale(s.from.scale);
            }
        }
        s.playing = false;
        s.wanted = false;
    }
}

// Keeps the found object in a Ref and searches the path again once that yields nothing.
// missingTarget limits the error to one until onEnable resets the state.
SceneObject* Animator::targetOf(int index) {
    ClipState& s = clipStates_[static_cast<size_t>(index)];
    if (SceneObject* o = s.target.get()) return o;
    const AnimationClip& clip = clips[index];
    SceneObject* o = clip.target.empty() ? &object() : object().find(clip.target);
    if (!o) {
        if (!s.missingTarget)
            logError("Animator on {}: clips[{}] has no target '{}' below it", object().path(),
                     index, clip.target);
        s.missingTarget = true;
        return nullptr;
    }
    s.target = o;
    return o;
}

// A clip stopped here keeps its `wanted` flag, so a parameter that merely stays true does not
// start it again; it needs a new edge.
void Animator::start(int index, SceneObject& target) {
    for (size_t k = 0; k < clipStates_.size(); ++k) {
        ClipState& other = clipStates_[k];
        if (static_cast<int>(k) != index && other.playing && other.target.get() == &target)
            other.playing = false;
    }
    ClipState& s = clipStates_[static_cast<size_t>(index)];
    s.playing = true;
    s.time = 0.f;
    s.order = ++starts_;
    s.from = ClipPose::of(target);
}

void Animator::onLateUpdate() {
    if (clips.size() == 0) return;
    if (clipStates_.size() != static_cast<size_t>(clips.size()))
        clipStates_.resize(static_cast<size_t>(clips.size()));
    const float dt = world().time().deltaTime * speed;
    for (int i = 0; i < clips.size(); ++i) {
        const AnimationClip& clip = clips[i];
        ClipState& s = clipStates_[static_cast<size_t>(i)];
        bool edge = false;
        bool holds = true;  // the condition that keeps a loop going
        if (clip.parameter.empty()) {
            // `wanted` is false here only on the first pass after enabling, so a clip without a
            // parameter starts once.
            edge = !s.wanted;
        } else if (consumeTrigger(clip.parameter)) {
            edge = true;
            s.once = true;
        } else {
            holds = getBool(clip.parameter);
            edge = holds && !s.wanted;
            if (edge) s.once = false;
        }
        // Remembered for the next frame's edge test. A bool that is true in frames 1 to 3, false
        // in 4 and true in 5 starts its clip in frames 1 and 5.
        s.wanted = clip.parameter.empty() || holds;
        SceneObject* target = nullptr;
        if (edge) {
            target = targetOf(i);
            if (target) start(i, *target);
        } else if (s.playing) {
            // Only a loop ends with its condition; a clip that does not loop, or one started by a
            // trigger, runs to its end even if the bool is false.
            if (clip.loop && !s.once && !holds) s.playing = false;
            target = s.playing ? targetOf(i) : nullptr;
            // Time moves on only in frames after the start, so the starting frame writes the pose
            // at 0.
            if (target) s.time += dt;
        }
        if (!s.playing || !target) continue;
        const float length = clip.length();
        float at = s.time;
        // A loop of 2 seconds at time 2.1 wraps to 0.1, and the wrapped value is stored so that
        // time stays small. A single round of 1.5 seconds at time 1.6 is held at 1.5, so its last
        // key is reached exactly whatever the frame rate.
        if (clip.loop && !s.once) {
            at = length > 0.f ? std::fmod(s.time, length) : 0.f;
            s.time = at;
        } else if (at >= length) {
            at = length;
            s.playing = false;  // this frame writes the last pose, then lets go
        }
        applyClip(clip, at, s.from, *target);
    }
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller);
    t.field("parameters", &Animator::parameters);
    t.field("speed", &Animator::speed);
    t.field("clips", &Animator::clips);
    t.state("bools", &Animator::bools_);
    t.state("integers", &Animator::ints_);
    t.state("floats", &Animator::floats_);
}

}  // namespace ih
