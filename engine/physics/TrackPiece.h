#pragma once
// One piece of track: a centre line through control points given in the
// object's own space, smoothed as a Catmull-Rom curve (or straight between
// points) and measured by arc length in metres from the first point.
//
// A piece is in service while its component is live (enabled, object active):
// at a switch the cars roll onto whichever piece meeting the end they reach is
// in service (RailCar.h). The curve is rebuilt when the points or the object's
// transform change.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fault.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace ih {

struct TrackSample {
    Vec3 point{0.f};
    float distance = 0.f;  // from the start, metres
};

class TrackPiece : public Component {
public:
    /// Local positions; at least two.
    Array<Vec3> points;
    bool smooth = true;
    /// Spacing of the samples the curve is measured with, metres.
    float sampleSpacing = 0.5f;

    bool inService() const { return isLive(); }

    /// Total length, metres (0 with fewer than two points).
    float length() const;
    /// World position at `distance` metres from the start (clamped to the piece).
    Vec3 pointAt(float distance) const;
    /// Unit world direction of increasing distance at `distance`.
    Vec3 tangentAt(float distance) const;
    Vec3 startPoint() const { return pointAt(0.f); }
    Vec3 endPoint() const { return pointAt(length()); }
    /// Distance along the piece of the centre-line point nearest `world`;
    /// `gap` receives how far `world` is from it.
    float nearestDistance(Vec3 world, float* gap = nullptr) const;
    /// How far `world` is from the box around the centre line: never more than
    /// the gap nearestDistance reports, so a piece whose box lies farther than
    /// a gap already found cannot be nearer.
    float boundsGap(Vec3 world) const;

    /// World samples of the centre line (rebuilt on demand).
    const std::vector<TrackSample>& samples() const;
    /// Rebuilds now if the points or the transform changed; true when it did.
    bool refresh() const;
    /// Counts rebuilds, so that things made from the curve know when to follow.
    int revision() const { return revision_; }

    static void reflect(TypeBuilder<TrackPiece>& t);

protected:
    void onEnable() override;

private:
    void rebuild() const;
    int segmentAt(float distance) const;

    mutable std::vector<TrackSample> samples_;
    mutable std::vector<Vec3> builtPoints_;
    mutable glm::mat4 builtMatrix_{0.f};
    mutable bool builtSmooth_ = false;
    mutable float builtSpacing_ = 0.f;
    mutable float length_ = 0.f;
    mutable Vec3 boundsMin_{0.f}, boundsMax_{0.f};
    struct Box {
        Vec3 lo, hi;
    };
    // Boxes round runs of kRunSegments segments, so that the nearest point is
    // looked for only where it can be.
    static constexpr size_t kRunSegments = 16;
    mutable std::vector<Box> runs_;
    mutable int revision_ = 0;
};

}  // namespace ih
