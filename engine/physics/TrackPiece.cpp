/*
 * Turns control points into a world-space polyline and answers questions about distance along it.
 * rebuild() caches the samples with their running distances, the total length and the bounding
 * boxes; refresh() calls it when the matrix, points or settings differ from those last used. The
 * queries go through samples(), which builds only when nothing is cached, so after a change they
 * answer from the old line until refresh() runs.
 */
#include "engine/physics/TrackPiece.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace ih {

void TrackPiece::reflect(TypeBuilder<TrackPiece>& t) {
    t.field("points", &TrackPiece::points).minLength(2);
    t.field("smooth", &TrackPiece::smooth);
    t.field("sampleSpacing", &TrackPiece::sampleSpacing);
}

namespace {

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the curve between them.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.f * p1) + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3);
}

Vec3 safeNormalize(Vec3 v, Vec3 fallback) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : fallback;
}

}  // namespace

void TrackPiece::onEnable() {
    if (auto* p = world().findService<PhysicsWorld>()) p->add(*this);
}

bool TrackPiece::refresh() const {
    const glm::mat4 m = object().localToWorld();
    // An empty cache counts as changed, so a piece with fewer than two points reports a change on
    // each call.
    const bool same = m == builtMatrix_ && builtSmooth_ == smooth &&
                      builtSpacing_ == sampleSpacing && builtPoints_ == points.items() &&
                      !samples_.empty();
    if (same) return false;
    rebuild();
    return true;
}

void TrackPiece::rebuild() const {
    // Raised even when too few points leave the piece empty, so losing the line counts as a change
    // as well.
    ++revision_;
    builtMatrix_ = object().localToWorld();
    builtPoints_ = points.items();
    builtSmooth_ = smooth;
    builtSpacing_ = sampleSpacing;
    samples_.clear();
    runs_.clear();
    length_ = 0.f;
    const size_t n = builtPoints_.size();
    if (n < 2) return;

    std::vector<Vec3> w(n);
    // Sampling happens in world space, so distances along the piece include the object's scale.
    for (size_t i = 0; i < n; ++i) w[i] = Vec3(builtMatrix_ * glm::vec4(builtPoints_[i], 1.f));
    const float spacing = std::max(sampleSpacing, 0.05f);

    samples_.push_back({w[0], 0.f});
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 p1 = w[i], p2 = w[i + 1];
        // The ends have no outer neighbour, so one is mirrored: with p1 at 0 and p2 at 4, p0 lies
        // at -4.
        const Vec3 p0 = i > 0 ? w[i - 1] : 2.f * p1 - p2;
        const Vec3 p3 = i + 2 < n ? w[i + 2] : 2.f * p2 - p1;
        const float chord = glm::length(p2 - p1);
        // Rounded up so the steps are no longer than the spacing as measured on the chord: chord 5
        // with spacing 2 gives 3 steps. A straight stretch needs only its end point.
        const int steps = smooth ? std::max(1, static_cast<int>(std::ceil(chord / spacing))) : 1;
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const Vec3 p = smooth ? catmullRom(p0, p1, p2, p3, t) : glm::mix(p1, p2, t);
            const float d = glm::length(p - samples_.back().point);
            // A repeated control point would give two samples at one distance, and pointAt and
            // tangentAt divide by that difference.
            if (d < 1e-5f) continue;
            samples_.push_back({p, samples_.back().distance + d});
        }
    }
    length_ = samples_.back().distance;
    boundsMin_ = boundsMax_ = samples_.front().point;
    for (const TrackSample& x : samples_) {
        boundsMin_ = glm::min(boundsMin_, x.point);
        boundsMax_ = glm::max(boundsMax_, x.point);
    }
    // A point between two samples may round a hair outside their box; the margin
    // keeps the box's gap below any gap measured along the line.
    const Vec3 pad = Vec3(1e-3f) + (glm::abs(boundsMin_) + glm::abs(boundsMax_)) * 1e-6f;
    boundsMin_ -= pad;
    boundsMax_ += pad;
    // Neighbouring runs share their border sample, so no segment falls between two boxes. With 4
    // segments to a run, 10 samples would give runs 0-4, 4-8 and 8-9.
    for (size_t first = 0; first + 1 < samples_.size(); first += kRunSegments) {
        const size_t last = std::min(first + kRunSegments, samples_.size() - 1);
        Box b{samples_[first].point, samples_[first].point};
        for (size_t i = first + 1; i <= last; ++i) {
            b.lo = glm::min(b.lo, samples_[i].point);
            b.hi = glm::max(b.hi, samples_[i].point);
        }
        runs_.push_back({b.lo - pad, b.hi + pad});
    }
}

const std::vector<TrackSample>& TrackPiece::samples() const {
    if (samples_.empty() && points.size() >= 2) rebuild();
    return samples_;
}

float TrackPiece::length() const {
    // Called for its effect: it fills length_ if nothing is built yet.
    samples();
    return length_;
}

// Index of the segment holding the distance, or -1 with fewer than two samples. With samples at 0,
// 2 and 5, distance 2 gives segment 1, and -1 and 7 are clamped to segments 0 and 1.
int TrackPiece::segmentAt(float distance) const {
    const auto& s = samples();
    if (s.size() < 2) return -1;
    auto it = std::upper_bound(s.begin(), s.end(), distance,
                               [](float d, const TrackSample& x) { return d < x.distance; });
    int i = static_cast<int>(it - s.begin()) - 1;
    return std::clamp(i, 0, static_cast<int>(s.size()) - 2);
}

Vec3 TrackPiece::pointAt(float distance) const {
    const auto& s = samples();
    // With no samples the object's own position stands in; a single sample answers for every
    // distance.
    if (s.empty()) return object().position();
    const int i = segmentAt(distance);
    if (i < 0) return s.front().point;
    const auto& a = s[static_cast<size_t>(i)];
    const auto& b = s[static_cast<size_t>(i) + 1];
    // Clamped, so distances beyond either end give the end point. Between samples at 2 and 5,
    // distance 3 gives a third of the way.
    const float f = std::clamp((distance - a.distance) / (b.distance - a.distance), 0.f, 1.f);
    return glm::mix(a.point, b.point, f);
}

Vec3 TrackPiece::tangentAt(float distance) const {
    const auto& s = samples();
    const int i = segmentAt(distance);
    if (i < 0) return object().forward();
    const size_t k = static_cast<size_t>(i);
    const Vec3 d = safeNormalize(s[k + 1].point - s[k].point, kForward);
    // Blend with the neighbouring segments so the direction turns smoothly
    // instead of jumping at each sample.
    const Vec3 before = k > 0 ? safeNormalize(s[k].point - s[k - 1].point, d) : d;
    const Vec3 after = k + 2 < s.size() ? safeNormalize(s[k + 2].point - s[k + 1].point, d) : d;
    const float f =
        std::clamp((distance - s[k].distance) / (s[k + 1].distance - s[k].distance), 0.f, 1.f);
    // The direction at a sample is the normalised sum of the two segments meeting there, so both
    // agree on it and nothing jumps at the border. At the ends of the piece the missing neighbour
    // is replaced by d, which leaves the segment's own direction.
    const Vec3 atStart = safeNormalize(before + d, d);
    const Vec3 atEnd = safeNormalize(d + after, d);
    return safeNormalize(glm::mix(atStart, atEnd, f), d);
}

float TrackPiece::nearestDistance(Vec3 world, float* gap) const {
    const auto& s = samples();
    float best = std::numeric_limits<float>::max(), bestD = 0.f;
    // One sample makes no segment and no run, so the loops below would pass it by; the distance
    // along stays 0.
    if (s.size() == 1) {
        best = glm::length(world - s[0].point);
    }
    auto gapTo = [&](size_t i, float& along) {
        const Vec3 a = s[i].point, ab = s[i + 1].point - a;
        const float len2 = glm::dot(ab, ab);
        // Projects the point on the segment and clamps to its ends: from (0, 0, 0) to (4, 0, 0),
        // the point (1, 3, 0) gives 4 / 16 = 0.25 and a gap of 3.
        const float f = len2 > 0.f ? std::clamp(glm::dot(world - a, ab) / len2, 0.f, 1.f) : 0.f;
        along = f;
        return glm::length(world - (a + ab * f));
    };
    // Zero inside the box, otherwise the distance to its surface; never more than the gap to the
    // line within.
    auto runGap = [&](const Box& b) { return glm::length(world - glm::clamp(world, b.lo, b.hi)); };
    // A bound from the run whose box is nearest: runs whose boxes lie farther hold
    // no point as near, and are passed over. The rest are searched in order, so
    // that of equally near points the first along the piece wins.
    float bound = std::numeric_limits<float>::max();
    size_t seed = runs_.size();
    for (size_t r = 0; r < runs_.size(); ++r) {
        const float g = runGap(runs_[r]);
        if (seed == runs_.size() || g < bound) {
            seed = r;
            bound = g;
        }
    }
    if (seed < runs_.size()) {
        // A box's gap is only a lower limit, so it is replaced by the gap measured to the seed
        // run's segments.
        bound = std::numeric_limits<float>::max();
        const size_t first = seed * kRunSegments;
        const size_t last = std::min(first + kRunSegments, s.size() - 1);
        float f = 0.f;
        for (size_t i = first; i < last; ++i) bound = std::min(bound, gapTo(i, f));
    }
    for (size_t r = 0; r < runs_.size(); ++r) {
        // Runs exactly at the bound are still searched; skipping them could lose an equally near
        // point earlier on the piece.
        if (runGap(runs_[r]) > bound) continue;
        const size_t first = r * kRunSegments;
        const size_t last = std::min(first + kRunSegments, s.size() - 1);
        for (size_t i = first; i < last; ++i) {
            float f = 0.f;
            const float g = gapTo(i, f);
            // Strictly less, so a later tie does not replace the first.
            if (g < best) {
                best = g;
                bestD = s[i].distance + f * (s[i + 1].distance - s[i].distance);
            }
        }
    }
    if (gap) *gap = s.empty() ? std::numeric_limits<float>::max() : best;
    return bestD;
}

// A cheap lower limit on the gap nearestDistance would measure: a caller can pass over the piece
// when this already exceeds its search radius.
float TrackPiece::boundsGap(Vec3 world) const {
    if (samples().empty()) return std::numeric_limits<float>::max();
    return glm::length(world - glm::clamp(world, boundsMin_, boundsMax_));
}

}  // namespace ih
