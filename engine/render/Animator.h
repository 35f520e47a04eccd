#pragma once
// An animator: named parameters that the game sets (booleans, triggers, ints,
// floats) and the clips they play. Every frame, after the game's own updates
// (onLateUpdate, scaled game time times `speed`), each playing clip writes its
// target's local pose, so whatever draws transforms shows it and the console
// reads it. `controller` only names the set of clips, for people.
//
// A clip starts when its parameter turns true (or its trigger is set, or, with
// no parameter, when the animator becomes live) and writes poses only while it
// plays: a finished clip holds its last pose by leaving it alone, and a clip
// that starts on a target stops any other clip playing on that target, so the
// newest order wins. A looping clip plays until its parameter turns false and
// leaves the target where it was then; a trigger plays any clip one round.
//
// `parameters` lists the names the controller knows, from the scene file. A
// name outside the list is still stored, but logs one warning per animator and
// name, so a misspelt parameter is found without flooding the log from an
// every-frame call.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/AnimationClip.h"

namespace ih {

class Animator : public Component {
public:
    std::string controller;
    std::vector<std::string> parameters;
    /// Playback speed of the clips; 0 holds them.
    float speed = 1.f;
    Array<AnimationClip> clips;

    void setBool(std::string_view name, bool value);
    /// False for a name never set.
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    /// A trigger stays set until a reader consumes it (consumeTrigger) or it is
    /// reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getTrigger(std::string_view name) const;
    bool consumeTrigger(std::string_view name);

    bool knows(std::string_view name) const;
    /// Whether clip `index` writes poses now; false for an index outside `clips`.
    bool isPlaying(int index) const;
    /// Seconds into clip `index` (wrapped for a loop); 0 when it does not play.
    float clipTime(int index) const;
    const std::map<std::string, bool, std::less<>>& bools() const { return bools_; }
    const std::map<std::string, int, std::less<>>& integers() const { return ints_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::set<std::string, std::less<>>& triggers() const { return triggers_; }

    static void reflect(TypeBuilder<Animator>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;

private:
    struct ClipState {
        bool wanted = false;   // the clip's condition held last frame (edge detection)
        bool playing = false;  // writes poses this frame
        float time = 0.f;
        bool once = false;   // started by a trigger: plays one round, loop or not
        uint32_t order = 0;  // when it started: the newest clip on a target wins
        ClipPose from;
        Ref<SceneObject> target;
        bool missingTarget = false;  // logged once
    };

    void check(std::string_view name);
    SceneObject* targetOf(int index);
    void start(int index, SceneObject& target);

    // Play state belongs to this animator: a copy (World::instantiate) starts
    // with none, so its targets are looked up below the copy.
    struct ClipStates : std::vector<ClipState> {
        ClipStates() = default;
        ClipStates(const ClipStates&) : std::vector<ClipState>() {}
        ClipStates& operator=(const ClipStates&) { return *this; }
    };

    ClipStates clipStates_;
    uint32_t starts_ = 0;

    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
    std::set<std::string, std::less<>> triggers_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace ih
