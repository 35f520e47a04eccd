#pragma once
// The meshes of the permanent way, built on the CPU along a track's centre line (in the
// track object's local space) and cut into chunks by SceneWalk: a ballast bed, sleepers
// and two shaped rails near the eye, a bed with the sleepers painted in and two flat
// rail strips far away, and the points where several lines leave one spot.
//
// Heights are above the centre line: the bed's crown at kBallastTop, sleepers on it, the
// rail head at kRailTop (where the wheels run).

#include <array>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/desktop/Gfx/MeshBuilder.h"

namespace ih::desktop {

inline constexpr float kGauge = 1.435f;
inline constexpr float kRailTop = 0.35f;
inline constexpr float kBallastTop = 0.12f;
inline constexpr float kBallastHalfTop = 1.6f;  // half the crown's width
inline constexpr float kSleeperTop = 0.2f;
inline constexpr float kSleeperSpacing = 0.65f;
/// How long the switch blades are, from the toe where the lines part.
inline constexpr float kBladeLength = 7.f;
/// How far an open blade's toe stands off its stock rail.
inline constexpr float kBladeThrow = 0.12f;

struct TrackLook {
    float gauge = kGauge;
    float sleeperSpacing = kSleeperSpacing;
    /// Far pieces: rails as flat strips, no sleeper blocks (the bed carries their colour).
    bool far = false;
    /// Distance along the whole line of the first centre-line point: sleepers sit at whole
    /// multiples of the spacing, so chunks of one line join without a doubled sleeper.
    float from = 0.f;
    /// Stretches of the line (distances from, to) without rails: the points' blades and
    /// stock rails lie there.
    std::array<Vec2, 4> railGaps{};
    int gapCount = 0;
    void addGap(float from, float to) {
        if (gapCount < static_cast<int>(railGaps.size())) railGaps[gapCount++] = {from, to};
    }
    /// Lowers bed and sleepers a little, so lines that overlap at a junction do not flicker.
    float drop = 0.f;
};

/// Rails and sleepers along `centreLine` (local space). `tangents`, when given, holds the
/// line's direction at each point (chunks that share an end point then share its cross
/// section); otherwise it is worked out from the points. Fewer than two points give a
/// straight 10 m piece along +z.
MeshData buildTrack(std::span<const Vec3> centreLine, const TrackLook& look = {},
                    std::span<const Vec3> tangents = {});

/// The ballast bed under the same line: a trapezoid with a flat crown and sloping
/// shoulders, gravel-coloured with a per-vertex variation; uv in metres (across, along).
MeshData buildBallast(std::span<const Vec3> centreLine, const TrackLook& look = {},
                      std::span<const Vec3> tangents = {});

/// The points where lines leave one spot: each route is its centre line from the toe on
/// (local space, best some 40 m long so the frog is found). Stock rails, a frog and check
/// rails for every neighbouring pair of routes and a point motor are `fixed`; the blades
/// belong to their routes, are built closed and swing open about their heels (bladePose).
struct PointsBlade {
    MeshData mesh;
    size_t route = 0;
    Vec3 heel{0.f}, toe{0.f};
    Vec3 toeShift{0.f};  // where the toe goes when the blade is open
    Vec3 up{0.f, 1.f, 0.f};
};
struct PointsMesh {
    MeshData fixed;
    std::vector<PointsBlade> blades;
};
PointsMesh buildPoints(std::span<const std::vector<Vec3>> routes, float gauge = kGauge);

/// The blade's model matrix within the points: `open` 0 lies it against its stock rail
/// (its route is set), 1 stands its toe off by kBladeThrow.
glm::mat4 bladePose(const PointsBlade& blade, float open);

}  // namespace ih::desktop
