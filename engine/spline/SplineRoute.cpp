#include "engine/spline/SplineRoute.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/spline/SplineConnection.h"
#include "engine/spline/SplineFollower.h"

namespace ih {

const SplineRoute::Decision* SplineRoute::replay(int64_t& cursor, const SplineConnection& c,
                                                 const Spline& from, int sign) const {
    // A cursor older than the oldest kept decision starts at the oldest one.
    for (int64_t serial = std::max(cursor, next_ - kDecisions); serial < next_; ++serial) {
        const Decision& d = log_[static_cast<size_t>(serial % kDecisions)];
        if (d.fromSign == sign && d.connection.get() == &c && d.from.get() == &from) {
            cursor = serial + 1;
            return &d;
        }
    }
    return nullptr;
}

void SplineRoute::record(int64_t& cursor, SplineConnection& c, Spline& from, int sign, Spline* to,
                         int point, FollowDirection way) {
    Decision& d = log_[static_cast<size_t>(next_ % kDecisions)];
    d.connection = &c;
    d.from = &from;
    d.fromSign = sign;
    d.to = to;
    d.point = point;
    d.way = static_cast<int>(way);
    cursor = ++next_;
}

void SplineRoute::clear() {
    // Serial numbers keep counting, so no follower's place points past the record.
    for (Decision& d : log_) d = Decision{};
}

void SplineRoute::reflect(TypeBuilder<SplineRoute>& t) {
    t.state("_decisions", &SplineRoute::next_);
    t.method("clear", &SplineRoute::clear);
}

}  // namespace ih
