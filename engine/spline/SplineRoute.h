#pragma once
// One train's way through the connections: the followers of its cars (each with
// its own axles as trailers) share one route, so the train takes one decision at
// every connection and never splits there.
//
// WHO DECIDES
//   The first follower of the route to pass a connection decides there, by its
//   own handling and choice (SplineFollower.h), and the route records what it
//   did: the spline and point it moved on to, or that it stayed. Every follower
//   behind it that passes the same connection on the same spline in the same way
//   of travel replays that record, whatever its own handling says by then (a car
//   still short of a junction when the train is switched back to Stay follows
//   the cars ahead onto the branch).
//
// HOW LONG A DECISION IS KEPT
//   The last kDecisions decisions, oldest dropped first. Each follower keeps its
//   place in the record, so a train passes up to kDecisions connections between
//   its first and its last car; a loop that brings the train back to a
//   connection it is still passing makes a new decision only for the first car
//   that arrives again.
//
// Recording and replaying allocate nothing.

#include <array>
#include <cstdint>

#include "engine/spline/Spline.h"

namespace ih {

class SplineConnection;
enum class FollowDirection;

class SplineRoute : public Component {
public:
    static constexpr int kDecisions = 32;

    struct Decision {
        Ref<SplineConnection> connection;
        Ref<Spline> from;  // the spline the train arrived on
        int fromSign = 1;  // its way of travel there
        Ref<Spline> to;    // empty: the train stayed on `from`
        int point = 0;     // control point on `to`
        int way = 0;       // FollowDirection on `to`
    };

    /// The decision taken at `c` by a train arriving on `from` travelling
    /// `sign`, at or after the follower's place `cursor`; moves the cursor past
    /// it. nullptr: no follower of the route has passed there yet.
    const Decision* replay(int64_t& cursor, const SplineConnection& c, const Spline& from,
                           int sign) const;
    /// Records a new decision and puts `cursor` past it.
    void record(int64_t& cursor, SplineConnection& c, Spline& from, int sign, Spline* to, int point,
                FollowDirection way);
    /// The place of a follower that has not passed any recorded connection.
    int64_t next() const { return next_; }
    /// Decisions taken so far, forgotten ones included.
    int64_t decisions() const { return next_; }
    /// Forgets every decision (the train is put back at its start).
    void clear();

    static void reflect(TypeBuilder<SplineRoute>& t);

private:
    std::array<Decision, kDecisions> log_;
    int64_t next_ = 0;  // serial number of the next decision
};

}  // namespace ih
