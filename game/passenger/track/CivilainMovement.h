#pragma once
// A passenger walking along a chain of waypoints to the train. It disappears on
// reaching the second-to-last waypoint (the last one only gives the direction
// of the final step); when the eighth passenger of the run has arrived the
// doors close through `Trainmanagers.dooropenclose1` with 1.
//
// A chain of a single waypoint never advances, so such a passenger never
// arrives.

#include <string>

#include "engine/core/World.h"

namespace game {

class CivilainMovement : public ih::Component {
public:
    /// "Targets" or "Targets2": the tag of the waypoint chain to follow.
    std::string Targetcivi;
    /// Replaced at creation when `Targetcivi` names one of the two tags.
    ih::Array<ih::Ref<ih::SceneObject>> targets;

    /// Passengers that have arrived, for every walker of the run; reset at 8
    /// and by the scene manager's skip.
    inline static int civiliancount = 0;

    /// The active objects tagged `tag`, ordered by name in plain text order
    /// ("T10" before "T2").
    static std::vector<ih::SceneObject*> waypointsTagged(const ih::World& world,
                                                         std::string_view tag);

    static void reflect(ih::TypeBuilder<CivilainMovement>& t);

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    float speed = 1.3f;  // scene units per second
    int waypointcounter = 0;
};

}  // namespace game
