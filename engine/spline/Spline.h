#pragma once
// A smooth curve through control points, walked by arc length.
//
// The points are local to the spline's object, so moving or turning the object
// moves the whole track. Lengths and distances are in the object's local units
// (metres while its scale is 1). Every query takes a relative position, 0 at the
// start and 1 at the end, or a distance from the start; both are clamped on an
// open spline and wrapped on a closed one.
//
// Shapes:
//   CatmullRom  the curve passes through every point (centripetal form, so
//               unevenly spaced points make no loops or cusps). Control point k
//               is points[k].
//   Bezier      cubic pieces: anchor, handle, handle, anchor, handle, handle, ...
//               Control point k is the anchor points[3k]; an open spline needs
//               3n+1 points, a closed one 3n (the last piece returns to points[0]).
//
// The arc-length table is built on the first query and again after setPoints(),
// setClosed(), setShape() or rebuild(); whoever edits `points` in place calls
// rebuild(). Queries never allocate.

#include <vector>

#include "engine/core/World.h"

namespace ih {

class SplineConnection;

enum class SplineShape { CatmullRom = 0, Bezier = 1 };

/// One point of a spline as a follower sees it, in world space.
struct SplineSample {
    Vec3 position{0.f};
    Vec3 direction{0.f, 0.f, 1.f};  // unit tangent towards the end of the spline
    float distance = 0.f;           // from the start, local units
    float relative = 0.f;           // 0 start, 1 end
};

class Spline : public Component {
public:
    Array<Vec3> points;
    bool closed = false;
    SplineShape shape = SplineShape::CatmullRom;
    /// Table rows per piece; more rows give a more even speed on tight curves.
    int samplesPerSegment = 24;

    void setPoints(std::vector<Vec3> local);
    void setClosed(bool isClosed);
    void setShape(SplineShape s);
    void rebuild();

    float length() const;
    bool isClosed() const { return closed; }

    /// The world-space sample at a relative position (0..1).
    SplineSample sampleAt(float relative) const;
    /// The world-space sample at a distance from the start.
    SplineSample sampleAtDistance(float distance) const;
    Vec3 positionAt(float relative) const { return sampleAt(relative).position; }
    Vec3 directionAt(float relative) const { return sampleAt(relative).direction; }
    float distanceAt(float relative) const;
    float relativeAt(float distance) const;
    /// Clamps (open) or wraps (closed) a distance onto the spline.
    float normaliseDistance(float distance) const;

    /// The relative position of the point of the curve nearest to `worldPoint`.
    float nearestRelative(Vec3 worldPoint) const;

    /// Points the curve passes through (see Shapes above).
    int controlPointCount() const;
    float controlPointDistance(int index) const;
    /// Distances of all control points from the start, ascending.
    const std::vector<float>& controlPointDistances() const {
        ensureBuilt();
        return controlDistances_;
    }
    /// The control point's position in world space; throws a Fault when out of range.
    Vec3 controlPointPosition(int index) const;

    /// Joins that touch this spline, kept up to date by SplineConnection.
    struct Join {
        int point = 0;
        Ref<SplineConnection> connection;
    };
    const std::vector<Join>& joins() const { return joins_; }
    /// The enabled connection at `point`, or nullptr.
    SplineConnection* connectionAt(int point) const;

    static void reflect(TypeBuilder<Spline>& t);

protected:
    void onCreate() override { ensureBuilt(); }

private:
    friend class SplineConnection;
    void addJoin(int point, SplineConnection* c);
    void removeJoin(SplineConnection* c);

    struct Row {
        float distance;
        int segment;
        float t;
        Vec3 local;
    };
    void ensureBuilt() const;
    void build() const;
    int segmentCount() const;
    Vec3 evaluate(int segment, float t) const;
    Vec3 tangent(int segment, float t) const;
    Vec3 localAtDistance(float distance, Vec3* tangentOut) const;
    void piece(int segment, Vec3 out[4]) const;

    // The table is a cache of `points`; queries on a const spline may fill it.
    mutable bool built_ = false;
    mutable float length_ = 0.f;
    mutable std::vector<Row> rows_;
    mutable std::vector<float> controlDistances_;
    std::vector<Join> joins_;
};

}  // namespace ih
