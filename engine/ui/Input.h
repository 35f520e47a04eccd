#pragma once
// The input service: virtual axes and keys by name, fed by the front end (SDL
// events), by touch widgets (AxisButton, DragArea) and by the console, and read
// by components every frame.
//
//   auto& input = ih::Input::install(world);   // service + frame hook
//   float h = world.findService<ih::Input>()->axis("Horizontal");
//
// Names are compared case-insensitively ("F9" and "f9" are one key).
//
// Edges: keyDown / keyUp are true from the moment the key changes until the end
// of the frame in which components could first see it, so a change made
// between frames (console, front-end events at step 1) is seen by exactly one
// frame, even a press and release that both happen before that frame.
//
// An axis reads base + held + deltas: the base value set by setAxis (stays until
// set again), the sum of the holds of pressed AxisButtons, and the deltas added
// during this frame (DragArea's pointer motion; gone at the end of the frame).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace ih {

class Input {
public:
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// Makes an Input the world's service (keeping one already set) and hooks
    /// the world's frame so that, at the end of every frame, whichever Input is
    /// the service then ends its frame.
    static Input& install(World& world);

    // --- axes -------------------------------------------------------------------------
    float axis(std::string_view name) const;
    void setAxis(std::string_view name, float value);
    /// Adds to this frame's delta of the axis (pointer motion).
    void addAxisDelta(std::string_view name, float delta);
    /// A pressed button holds the axis at `value` until releaseAxis with the same
    /// holder.
    void holdAxis(std::string_view name, const void* holder, float value);
    void releaseAxis(std::string_view name, const void* holder);
    /// Every axis with a non-zero reading, by name.
    std::vector<std::pair<std::string, float>> axes() const;

    // --- keys -------------------------------------------------------------------------
    /// Held down now.
    bool key(std::string_view name) const;
    /// Went down since the last frame ended.
    bool keyDown(std::string_view name) const;
    /// Came up since the last frame ended.
    bool keyUp(std::string_view name) const;
    void setKey(std::string_view name, bool down);
    /// The keys held now.
    std::vector<std::string> keysHeld() const;

    /// Ends the frame for edges and deltas. The installed hook calls it at the
    /// end of every frame; call it yourself only in a world without install().
    void endFrame();

private:
    struct Axis {
        float base = 0.f;
        float delta = 0.f;
        std::map<const void*, float> holds;
    };
    static std::string canonical(std::string_view name);
    Axis& axisEntry(std::string_view name);
    /// Names in any case find their entry without a copy: components read axes and
    /// keys every frame.
    struct NameLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::map<std::string, Axis, NameLess> axes_;
    std::set<std::string, NameLess> held_, wentDown_, cameUp_;
};

}  // namespace ih
