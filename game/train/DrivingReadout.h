#pragma once
// The driving scenes' readouts, refreshed after every frame: the train's speed
// in km/h, the distance to the next stop ahead, a marker on the track where
// the train would come to rest if the player braked now (shown green while that
// point counts as reaching the stop), and a notice once the train has run past
// its stop, saying how to get back (reverse into it; a stop there counts).
//
// A stop is any object in `stops` with a BoxCollider (the level's stop zone);
// an inactive or destroyed one is skipped, so one list can name every level's
// stop and only the running level's counts. Distances are measured along the
// track the train runs on when the stop lies beside it, and in a straight line
// along the direction of travel otherwise.
//
// TrackReadout holds all of that; what it reads of a train (speed, place,
// track, the distance braking now would take) comes from its subclass:
// DrivingReadout for the physical train of the passenger and cargo scenes,
// RaceReadout (game/race) for the race's spline-driven train.

#include <array>
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "game/train/StopPrediction.h"

namespace ih {
class RailCar;
class TrackPiece;
}  // namespace ih

namespace game {

class DemoUI_v3;
class TrainController_v3;

class TrackReadout : public ih::Component {
public:
    /// "42 km/h".
    ih::Ref<ih::Label> speedText;
    /// "Stop in 120 m", "At the stop"; cleared when no stop lies ahead.
    ih::Ref<ih::Label> stopText;
    ih::Array<ih::Ref<ih::SceneObject>> stops;
    /// Placed on the track at the predicted stop while the train moves; its
    /// `markerInside` child shows while that point counts as reaching the stop,
    /// `markerOutside` otherwise.
    ih::Ref<ih::SceneObject> marker;
    ih::Ref<ih::SceneObject> markerInside;
    ih::Ref<ih::SceneObject> markerOutside;
    /// Shown while the train has run past its stop.
    ih::Ref<ih::SceneObject> overshoot;
    /// How far behind the train a passed stop still counts as its stop, metres.
    float passedRange = 400.f;

    // State, readable by the console.
    /// Metres to rest if braked now (0 standing).
    float predictedStop = 0.f;
    /// Metres from the train to the near end of the next stop along the
    /// direction of travel; negative inside it; -1 with none.
    float stopDistance = -1.f;
    bool predictedInside = false;
    bool passedStop = false;

protected:
    /// What the subclass reads of its train each frame.
    struct Reading {
        float kph = 0.f;
        bool moving = false;
        /// The point distances are measured from, and the way it travels (unit).
        ih::Vec3 origin{0.f};
        ih::Vec3 dir{0.f, 0.f, 1.f};
        /// Metres to rest if braked now.
        float predicted = 0.f;
    };
    /// A stop as the readout measures it.
    struct StopSpan {
        float centre = 0.f;  // metres along the travel direction, from the origin
        float half = 0.f;    // half its length along that direction
    };
    /// What the stop line says, by situation.
    struct Words {
        const char* ahead = "Stop in ";  // + metres + " m"
        const char* insideMoving = "At the stop: brake now";
        const char* insideStanding = "At the stop";
        const char* behind = "Stop ";  // + metres + " m behind"
    };

    template <class T>
    static void reflectReadout(ih::TypeBuilder<T>& t) {
        t.field("speedText", &T::speedText);
        t.field("stopText", &T::stopText);
        t.field("stops", &T::stops);
        t.field("marker", &T::marker);
        t.field("markerInside", &T::markerInside);
        t.field("markerOutside", &T::markerOutside);
        t.field("overshoot", &T::overshoot);
        t.field("passedRange", &T::passedRange);
        t.state("predictedStop", &T::predictedStop);
        t.state("stopDistance", &T::stopDistance);
        t.state("predictedInside", &T::predictedInside);
        t.state("passedStop", &T::passedStop);
    }

    /// False when there is no train to read (nothing is refreshed then).
    virtual bool read(Reading& r) = 0;
    /// Metres along the track, in the travel direction, from the origin to the
    /// track's point nearest `point`; false when `point` does not lie beside the
    /// track the train is on (it is then measured in a straight line).
    virtual bool alongTrack(ih::Vec3 point, float& ahead) const = 0;
    /// The track's point `ahead` metres from the origin in the travel
    /// direction, and the track's direction there; false without a track.
    virtual bool trackAhead(float ahead, ih::Vec3& at, ih::Vec3& along) const = 0;
    /// Whether braking to rest `predicted` metres on reaches the stop: by
    /// default it must come to rest inside it.
    virtual bool reaches(float predicted, const StopSpan& stop) const;

    void onLateUpdate() override;

    Words words;

private:
    bool measure(const ih::SceneObject& stop, const Reading& r, StopSpan& span) const;
    void place(const Reading& r);
};

class DrivingReadout : public TrackReadout {
public:
    /// Looked up by the "Locomotive" tag when empty.
    ih::Ref<TrainController_v3> train;
    /// The panel whose direction buttons say which way a standing train will
    /// go; the one on this object when empty.
    ih::Ref<DemoUI_v3> panel;

    static void reflect(ih::TypeBuilder<DrivingReadout>& t);

protected:
    bool read(Reading& r) override;
    bool alongTrack(ih::Vec3 point, float& ahead) const override;
    bool trackAhead(float ahead, ih::Vec3& at, ih::Vec3& along) const override;

private:
    TrainController_v3* locomotive();

    // This frame's reading of the locomotive's piece of track.
    ih::Ref<ih::RailCar> car_;
    float travelSign_ = 1.f;

    // Where the stops lie along the piece, kept while neither the stop nor the
    // piece moves: finding the nearest point of a long line every frame for
    // every stop is most of the readout's cost.
    struct Along {
        ih::Ref<ih::TrackPiece> track;
        int revision = -1;
        ih::Vec3 point{0.f};
        float distance = 0.f;
        float gap = 0.f;
    };
    mutable std::array<Along, 8> along_{};
    mutable size_t nextAlong_ = 0;
};

}  // namespace game
