#pragma once
// A join of control points on different splines: a follower that passes one of
// them may leave its spline for another member of the join, as its connection
// handling decides (SplineFollower.h). The join is known to its splines while
// the component is live; disabling it closes the junction to every follower.

#include "engine/spline/Spline.h"

namespace ih {

class SplineJunction;

struct SplineJoinPoint {
    Ref<Spline> spline;
    int point = 0;  // control point index on that spline
    static void reflect(RecordBuilder<SplineJoinPoint>& b);
};

class SplineConnection : public Component {
public:
    Array<SplineJoinPoint> points;

    /// Adds a member; a live connection tells the spline at once.
    void join(Spline& spline, int point);
    /// The control point of `spline` in this join, or -1.
    int pointOn(const Spline& spline) const;
    /// The junction metadata on this object, or nullptr.
    SplineJunction* junction() const;
    /// The metadata's flag; a join without metadata counts as open.
    bool useJunction() const;

    static void reflect(TypeBuilder<SplineConnection>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace ih
