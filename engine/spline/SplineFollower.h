#pragma once
// Moves its object along a spline, and optionally a train of trailing objects
// (cars, axles) that keep fixed distances behind it along the path it took.
//
// WHEN IT MOVES
//   In every physics step (onFixedUpdate, 0.02 s of scaled time), before the
//   physics layer's own step: triggers and contacts of that step see the object
//   where it has just moved, and whatever they do to it (a stop zone setting the
//   speed to 0) holds from the next step. So a train cannot pass a zone however
//   long the frame or fast the time scale; it moves at most speed × 0.02 s into
//   it. A pause (time scale 0) runs no step and holds it; fast-forward runs
//   twice the steps. Nothing moves while `follow` is off or the component is
//   disabled. advance() runs the same movement for code. A follower starts
//   moving in the first step after its start (Lifecycle.h), one frame after it
//   went live.
//
// UNITS
//   Speed is a magnitude in spline units (metres) per second; setSpeed(-20)
//   stores 20 and the way of travel stays in `direction`. Positions are read
//   and written in `positionUnit`: Relative (0 start, 1 end) or Distance
//   (metres from the start).
//
// EVENTS, IN THE ORDER THEY FIRE WHEN A CONTROL POINT IS PASSED
//   1. control point passed (`onControlPoint`, controlPointPassed) with its index;
//   2. the connection at that point, if any, handled (may change spline and way);
//   3. on an open spline, if the follower is still on it and has reached its
//      end in the way it travels, the end event (`onEnd`, endReached), once until
//      the follower leaves the end; on a closed spline the end event fires each
//      time point 0 is passed (a lap).
//   Scene bindings name a component on a target object and one of its
//   registered methods; a method taking an object receives this follower's
//   object, one taking nothing is called bare, any other gets the binding's
//   `argument`. A broken binding is logged with the follower, field and index.
//
// CONNECTION HANDLING
//   Stay     keep to the current spline; never reverse.
//   Branch   pick at random among the other splines of the join (the current one
//            is excluded) and carry on along the picked one, reversing the way of
//            travel when that spline runs the other way at the join.
//   Junction as Branch, but only where the join's junction metadata has
//            UseJunction set (a join without metadata counts as set).
//   chooseAtNextConnection() overrides the handling once, for a player's choice.
//   Followers that share a `route` (the cars of one train) take one decision
//   per connection: the first to pass it decides, the others replay it
//   (SplineRoute.h).
//
// Moving allocates nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/spline/Spline.h"
#include "engine/spline/SplineRandom.h"
#include "engine/spline/SplineRoute.h"

namespace ih {

class SplineConnection;
struct SplineJoinPoint;

enum class FollowDirection { Forward = 0, Backward = 1 };
enum class PositionUnit { Relative = 0, Distance = 1 };
enum class ConnectionHandling { Stay = 0, Branch = 1, Junction = 2 };
/// What an open spline's end does to a follower that reaches it.
enum class SplineEndMode { Stop = 0, Loop = 1, PingPong = 2 };

/// A binding's fixed argument, JSON text. Empty means none and is written as
/// null: a method taking the follower's object then reads, to the validator, as
/// a binding that passes no argument of its own.
struct SplineBindingArgument {
    std::string text;
    SplineBindingArgument() = default;
    SplineBindingArgument(const char* t) : text(t) {}             // NOLINT: written as plain text
    SplineBindingArgument(std::string t) : text(std::move(t)) {}  // NOLINT
};

/// A scene binding: `method` of the component named `component` on `target`.
struct SplineEventBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    /// For methods that take an int, float, bool or text: JSON text of the value.
    SplineBindingArgument argument;
    static void reflect(RecordBuilder<SplineEventBinding>& b);
};

/// A trailing object `spacing` metres behind the one before it (the first one:
/// behind the follower's own object).
struct SplineTrailer {
    Ref<SceneObject> object;
    float spacing = 0.f;
    static void reflect(RecordBuilder<SplineTrailer>& b);
};

class SplineFollower : public Component {
public:
    Ref<Spline> spline;
    FollowDirection direction = FollowDirection::Forward;
    PositionUnit positionUnit = PositionUnit::Relative;
    /// Where the follower is put when it is created, in positionUnit.
    float startPosition = 0.f;
    bool follow = true;
    ConnectionHandling handling = ConnectionHandling::Stay;
    SplineEndMode endMode = SplineEndMode::Stop;
    /// Turn the object (and the trailers) to face the way of travel.
    bool orient = true;
    Array<SplineTrailer> trailers;
    /// Non-zero: this follower draws from its own generator with this seed.
    int seed = 0;
    /// The train this follower is a car of; empty: it decides alone.
    Ref<SplineRoute> route;
    Array<SplineEventBinding> onEnd;
    Array<SplineEventBinding> onControlPoint;

    /// Code hooks, called after the scene bindings of the same event.
    std::function<void(SplineFollower&)> endReached;
    std::function<void(SplineFollower&, int point)> controlPointPassed;
    std::function<void(SplineFollower&, SplineConnection&, Spline& from, Spline& to)>
        connectionTaken;

    float speed() const { return speed_ < 0.f ? -speed_ : speed_; }
    /// Stores the magnitude: setSpeed(-20) leaves speed() at 20.
    void setSpeed(float metresPerSecond);
    void setFollow(bool on) { follow = on; }
    bool following() const { return follow; }
    void setDirection(FollowDirection d);
    void reverse();
    int travelSign() const { return direction == FollowDirection::Forward ? 1 : -1; }

    /// Moves onto another spline, at the same position in positionUnit.
    void setSpline(Spline* s);
    Spline* currentSpline() const { return spline.get(); }
    /// Puts the follower (and its trailers) at `value` in positionUnit, now.
    void setPosition(float value);
    float position() const;
    float relativePosition() const;
    float distance() const { return distance_; }
    void setHandling(ConnectionHandling h) { handling = h; }
    void setStay() { handling = ConnectionHandling::Stay; }
    void setBranch() { handling = ConnectionHandling::Branch; }

    /// At the next connection that includes `target`, take it whatever the
    /// handling says. nullptr clears the choice.
    void chooseAtNextConnection(Spline* target) { choice_ = target; }
    Spline* pendingChoice() const { return choice_.get(); }

    /// Gives this follower its own generator.
    void setSeed(uint64_t s);

    /// One movement step of `seconds`; each physics step calls it with 0.02 s.
    void advance(float seconds);

    static void reflect(TypeBuilder<SplineFollower>& t);

protected:
    void onCreate() override;
    void onFixedUpdate() override;

private:
    struct TrailPiece {
        Ref<Spline> spline;
        float end = 0.f;        // distance where the lead left this piece
        int sign = 1;           // way of travel on it
        float travelled = 0.f;  // metres covered on it
    };
    static constexpr int kTrailPieces = 16;

    bool handleConnection(Spline& s, int point);
    const SplineJoinPoint* decide(Spline& s, SplineConnection& c);
    void take(Spline& from, Spline& to, int point, FollowDirection way, SplineConnection& c);
    FollowDirection wayOnto(const Spline& from, const Spline& to, int point) const;

    void handleEnd(Spline& s);
    void pushTrail(Spline& s);
    void clearTrail();
    void place();
    void placeObject(SceneObject& o, const Spline& s, float d, int sign) const;
    void fire(Array<SplineEventBinding>& bindings, const char* event);
    SplineRandom& random();

    float speed_ = 0.f;
    float distance_ = 0.f;
    float travelled_ = 0.f;  // on the current piece of the trail
    bool placed_ = false;
    bool atEnd_ = false;
    bool ownRandom_ = false;
    SplineRandom random_;
    Ref<Spline> choice_;
    int64_t routeCursor_ = 0;  // this follower's place in the route's record
    std::array<TrailPiece, kTrailPieces> trail_;
    int trailHead_ = 0;  // next slot to write
    int trailCount_ = 0;
};

}  // namespace ih
