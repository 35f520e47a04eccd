/*
 * Ties splines together at control points. The connection keeps its own list in points and, while
 * enabled, registers itself in each spline's joins_, where Spline::connectionAt() finds it.
 */
#include "engine/spline/SplineConnection.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/spline/SplineJunction.h"

namespace ih {

void SplineJoinPoint::reflect(RecordBuilder<SplineJoinPoint>& b) {
    b.field("spline", &SplineJoinPoint::spline);
    b.field("point", &SplineJoinPoint::point);
}

// While not live, the connection only stores the point; onEnable() registers it later.
void SplineConnection::join(Spline& spline, int point) {
    points.push_back({&spline, point});
    if (isLive()) spline.addJoin(point, this);
}

// The first entry wins if a spline is listed twice; -1 means it is not joined.
int SplineConnection::pointOn(const Spline& spline) const {
    for (const SplineJoinPoint& p : points)
        if (p.spline.get() == &spline) return p.point;
    return -1;
}

SplineJunction* SplineConnection::junction() const { return getComponent<SplineJunction>(); }

// True when the object has no SplineJunction.
bool SplineConnection::useJunction() const {
    const SplineJunction* j = junction();
    return !j || j->UseJunction;
}

void SplineConnection::onEnable() {
    for (const SplineJoinPoint& p : points)
        if (Spline* s = p.spline.get()) s->addJoin(p.point, this);
}

void SplineConnection::onDisable() {
    for (const SplineJoinPoint& p : points)
        if (Spline* s = p.spline.get()) s->removeJoin(this);
}

void SplineConnection::reflect(TypeBuilder<SplineConnection>& t) {
    t.field("points", &SplineConnection::points).minLength(2);
}

}  // namespace ih
