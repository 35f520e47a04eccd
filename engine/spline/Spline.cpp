/*
 * Turns control points into a curve and walks it by arc length. build() samples each piece into
 * rows_ with a running distance; localAtDistance() finds the two rows around a distance,
 * interpolates the curve parameter and evaluates the curve there, and sampleAtDistance() takes the
 * result to world space. The setters only clear built_, so several edits in a row cost one rebuild
 * at the next query. piece() hides the difference between the shapes: it hands four points to
 * whichever formula applies.
 */
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReflectionCodec.h"
#include "engine/spline/SplineConnection.h"

namespace ih {

namespace {

// Knot spacing of the centripetal form: |a - b|^0.5, never zero so that repeated
// points do not divide by zero.
float knotStep(Vec3 a, Vec3 b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); }

// Blends neighbouring points in three rounds of linear interpolation over the uneven knots t0..t3.
// The result runs from p[1] to p[2]; p[0] and p[3] only bend it. At t = 0, u equals t1, so a1, a2
// and b1 all reduce to p[1].
Vec3 catmullRom(const Vec3 p[4], float t) {
    const float t0 = 0.f;
    const float t1 = t0 + knotStep(p[0], p[1]);
    const float t2 = t1 + knotStep(p[1], p[2]);
    const float t3 = t2 + knotStep(p[2], p[3]);
    const float u = t1 + (t2 - t1) * t;
    const Vec3 a1 = (t1 - u) / (t1 - t0) * p[0] + (u - t0) / (t1 - t0) * p[1];
    const Vec3 a2 = (t2 - u) / (t2 - t1) * p[1] + (u - t1) / (t2 - t1) * p[2];
    const Vec3 a3 = (t3 - u) / (t3 - t2) * p[2] + (u - t2) / (t3 - t2) * p[3];
    const Vec3 b1 = (t2 - u) / (t2 - t0) * a1 + (u - t0) / (t2 - t0) * a2;
    const Vec3 b2 = (t3 - u) / (t3 - t1) * a2 + (u - t1) / (t3 - t1) * a3;
    return (t2 - u) / (t2 - t1) * b1 + (u - t1) / (t2 - t1) * b2;
}

Vec3 bezier(const Vec3 p[4], float t) {
    const float s = 1.f - t;
    return s * s * s * p[0] + 3.f * s * s * t * p[1] + 3.f * s * t * t * p[2] + t * t * t * p[3];
}

// The derivative of bezier(), not unit length. It is zero at t = 0 when the first handle sits on
// its anchor, which tangent() has to catch.
Vec3 bezierTangent(const Vec3 p[4], float t) {
    const float s = 1.f - t;
    return 3.f * s * s * (p[1] - p[0]) + 6.f * s * t * (p[2] - p[1]) + 3.f * t * t * (p[3] - p[2]);
}

}  // namespace

void Spline::setPoints(std::vector<Vec3> local) {
    points.items() = std::move(local);
    built_ = false;
}

void Spline::setClosed(bool isClosed) {
    closed = isClosed;
    built_ = false;
}

void Spline::setShape(SplineShape s) {
    shape = s;
    built_ = false;
}

void Spline::rebuild() { built_ = false; }

// Points that do not complete a Bezier piece add none: 7 open points give (7 - 1) / 3 = 2 pieces,
// and so do 8. A closed Catmull-Rom spline needs three points to loop; with two it counts as a
// single open piece.
int Spline::segmentCount() const {
    const int n = points.size();
    if (shape == SplineShape::Bezier) {
        if (closed) return n >= 3 ? n / 3 : 0;
        return n >= 4 ? (n - 1) / 3 : 0;
    }
    if (n < 2) return 0;
    return (closed && n >= 3) ? n : n - 1;
}

void Spline::piece(int segment, Vec3 out[4]) const {
    const auto& p = points.items();
    const int n = static_cast<int>(p.size());
    // % keeps the sign in C++, hence the second one: with n = 5, index -1 becomes 4 and index 5
    // becomes 0.
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    if (shape == SplineShape::Bezier) {
        for (int k = 0; k < 4; ++k) out[k] = p[static_cast<size_t>(wrap(segment * 3 + k))];
        return;
    }
    const bool loop = closed && n >= 3;
    out[1] = p[static_cast<size_t>(segment)];
    out[2] = p[static_cast<size_t>(wrap(segment + 1))];
    // Open ends get a mirrored ghost point so the curve leaves the end straight.
    if (loop || segment > 0) out[0] = p[static_cast<size_t>(wrap(segment - 1))];
    else out[0] = 2.f * out[1] - out[2];
    // The far end mirrors the same way: with the last two points at x = 3 and x = 5, the ghost
    // lies at x = 7.
    if (loop || segment + 2 < n) out[3] = p[static_cast<size_t>(wrap(segment + 2))];
    else out[3] = 2.f * out[2] - out[1];
}

Vec3 Spline::evaluate(int segment, float t) const {
    Vec3 p[4];
    piece(segment, p);
    return shape == SplineShape::Bezier ? bezier(p, t) : catmullRom(p, t);
}

Vec3 Spline::tangent(int segment, float t) const {
    Vec3 p[4];
    piece(segment, p);
    Vec3 d;
    if (shape == SplineShape::Bezier) {
        d = bezierTangent(p, t);
    } else {
        // Catmull-Rom takes a finite difference instead of a derivative. Clamping to 0..1 makes it
        // one-sided at the ends of a piece.
        const float h = 1e-3f;
        const float a = std::max(0.f, t - h), b = std::min(1.f, t + h);
        d = catmullRom(p, b) - catmullRom(p, a);
    }
    const float len = glm::length(d);
    if (len > 1e-9f) return d / len;
    // Where the curve stands still, the line between the two middle points gives the direction,
    // and kForward stands in if they coincide too.
    const Vec3 chord = p[2] - p[1];
    return glm::length(chord) > 1e-9f ? glm::normalize(chord) : kForward;
}

void Spline::ensureBuilt() const {
    if (!built_) build();
}

void Spline::build() const {
    rows_.clear();
    controlDistances_.clear();
    length_ = 0.f;
    // Set before the early return below, so a spline without pieces also counts as built and is
    // not rebuilt on each query.
    built_ = true;
    const int segments = segmentCount();
    const int perSegment = std::max(2, samplesPerSegment);
    if (segments == 0) {
        if (!points.empty()) {
            rows_.push_back({0.f, 0, 0.f, points.items().front()});
            controlDistances_.push_back(0.f);
        }
        return;
    }
    rows_.reserve(static_cast<size_t>(segments * (perSegment + 1)));
    float distance = 0.f;
    for (int s = 0; s < segments; ++s) {
        controlDistances_.push_back(distance);
        Vec3 previous = evaluate(s, 0.f);
        // Each piece opens with its own row at t = 0, at the same distance as the previous piece's
        // last row. Neighbouring rows of one segment can then be interpolated without t jumping
        // from 1 back to 0.
        rows_.push_back({distance, s, 0.f, previous});
        for (int k = 1; k <= perSegment; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(perSegment);
            const Vec3 here = evaluate(s, t);
            distance += glm::length(here - previous);
            rows_.push_back({distance, s, t, here});
            previous = here;
        }
    }
    length_ = distance;
    // An open spline has one more control point than pieces. On a closed one the end is control
    // point 0 again, so it is left out.
    if (!closed) controlDistances_.push_back(length_);
}

float Spline::length() const {
    ensureBuilt();
    return length_;
}

// With a length of 10, a closed spline maps 12 to 2, -3 to 7 and 10 to 0, while an open one clamps
// them to 10, 0 and 10. The last check on the closed path catches a tiny negative that rounds up
// to the full length.
float Spline::normaliseDistance(float distance) const {
    ensureBuilt();
    if (length_ <= 0.f) return 0.f;
    if (closed) {
        float d = std::fmod(distance, length_);
        if (d < 0.f) d += length_;
        return d >= length_ ? 0.f : d;
    }
    return std::clamp(distance, 0.f, length_);
}

float Spline::distanceAt(float relative) const { return normaliseDistance(relative * length()); }

float Spline::relativeAt(float distance) const {
    const float len = length();
    if (len <= 0.f) return 0.f;
    return normaliseDistance(distance) / len;
}

Vec3 Spline::localAtDistance(float distance, Vec3* tangentOut) const {
    ensureBuilt();
    if (rows_.empty()) {
        if (tangentOut) *tangentOut = kForward;
        return Vec3(0.f);
    }
    if (rows_.size() == 1) {
        if (tangentOut) *tangentOut = kForward;
        return rows_.front().local;
    }
    const float d = normaliseDistance(distance);
    // Finds the first row beyond d, so the row before it is at or before d. At the full length
    // there is none, and the last row is used.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), d,
                               [](float value, const Row& r) { return value < r.distance; });
    if (it == rows_.begin()) ++it;
    if (it == rows_.end()) --it;
    const Row& b = *it;
    const Row& a = *(it - 1);
    int segment = b.segment;
    float t = b.t;
    if (a.segment == b.segment && b.distance > a.distance) {
        // Rows at distances 4 and 6 with t 0.25 and 0.5 give t = 0.375 for d = 5. Interpolating t
        // rather than the stored points keeps the result on the curve, not on the chord.
        const float f = std::clamp((d - a.distance) / (b.distance - a.distance), 0.f, 1.f);
        t = a.t + (b.t - a.t) * f;
    } else if (a.segment != b.segment) {
        segment = a.segment;
        t = a.t;
    }
    if (tangentOut) *tangentOut = tangent(segment, t);
    return evaluate(segment, t);
}

SplineSample Spline::sampleAtDistance(float distance) const {
    SplineSample s;
    Vec3 localTangent;
    const Vec3 local = localAtDistance(distance, &localTangent);
    s.position = object().transformPoint(local);
    const Vec3 dir = object().transformDirection(localTangent);
    const float len = glm::length(dir);
    s.direction = len > 1e-9f ? dir / len : kForward;
    s.distance = normaliseDistance(distance);
    s.relative = length_ > 0.f ? s.distance / length_ : 0.f;
    return s;
}

SplineSample Spline::sampleAt(float relative) const {
    const float len = length();
    if (closed) return sampleAtDistance(relative * len);
    return sampleAtDistance(std::clamp(relative, 0.f, 1.f) * len);
}

float Spline::nearestRelative(Vec3 worldPoint) const {
    ensureBuilt();
    if (rows_.size() < 2 || length_ <= 0.f) return 0.f;
    const Vec3 p = object().inverseTransformPoint(worldPoint);
    float best = std::numeric_limits<float>::max();
    float bestDistance = 0.f;
    for (size_t i = 1; i < rows_.size(); ++i) {
        const Row& a = rows_[i - 1];
        const Row& b = rows_[i];
        const Vec3 ab = b.local - a.local;
        const float ab2 = glm::dot(ab, ab);
        // Projects p onto the chord between two rows. Rows doubled at piece boundaries have no
        // length, so f stays 0 there instead of dividing by zero.
        const float f = ab2 > 0.f ? std::clamp(glm::dot(p - a.local, ab) / ab2, 0.f, 1.f) : 0.f;
        const Vec3 q = a.local + f * ab;
        const float d2 = glm::dot(p - q, p - q);
        if (d2 < best) {
            best = d2;
            bestDistance = a.distance + f * (b.distance - a.distance);
        }
    }
    return relativeAt(bestDistance);
}

int Spline::controlPointCount() const {
    ensureBuilt();
    return static_cast<int>(controlDistances_.size());
}

float Spline::controlPointDistance(int index) const {
    ensureBuilt();
    if (index < 0 || index >= static_cast<int>(controlDistances_.size()))
        throwFault(fmt::format("control point {} outside {} ({} points)", index, object().path(),
                               controlDistances_.size()));
    return controlDistances_[static_cast<size_t>(index)];
}

Vec3 Spline::controlPointPosition(int index) const {
    return sampleAtDistance(controlPointDistance(index)).position;
}

SplineConnection* Spline::connectionAt(int point) const {
    for (const Join& j : joins_) {
        if (j.point != point) continue;
        SplineConnection* c = j.connection.get();
        if (c && c->isLive()) return c;
    }
    return nullptr;
}

// Adding the same pair twice changes nothing, so join() and onEnable() may both register a point.
void Spline::addJoin(int point, SplineConnection* c) {
    for (const Join& j : joins_)
        if (j.point == point && j.connection.get() == c) return;
    joins_.push_back({point, c});
}

// Drops the connection from all its points at once, along with entries whose connection no longer
// exists.
void Spline::removeJoin(SplineConnection* c) {
    std::erase_if(joins_, [c](const Join& j) { return j.connection.get() == c || !j.connection; });
}

void Spline::reflect(TypeBuilder<Spline>& t) {
    t.field("points", &Spline::points);
    t.field("closed", &Spline::closed);
    t.field("shape", &Spline::shape);
    t.field("samplesPerSegment", &Spline::samplesPerSegment);
    t.method("rebuild", &Spline::rebuild);
}

}  // namespace ih
