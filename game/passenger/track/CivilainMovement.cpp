/*
 * Moves one passenger through an ordered list of waypoints and counts arrivals in a counter shared
 * by all walkers. Each update first checks whether the current waypoint is reached, which may
 * advance the index or end the walk, and then turns and steps towards the waypoint now selected.
 * The walker that brings the shared count to eight resets it and has the train's doors closed.
 */
#include "game/passenger/track/CivilainMovement.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/track/Movement.h"
#include "game/passenger/track/Trainmanagers.h"

namespace game {

void CivilainMovement::reflect(ih::TypeBuilder<CivilainMovement>& t) {
    t.field("Targetcivi", &CivilainMovement::Targetcivi);
    t.field("targets", &CivilainMovement::targets);
    t.state("speed", &CivilainMovement::speed);
    t.state("waypointcounter", &CivilainMovement::waypointcounter);
    t.staticField("civiliancount", &civiliancount);
    t.looksUpTag("Targets");
    t.looksUpTag("Targets2");
}

std::vector<ih::SceneObject*> CivilainMovement::waypointsTagged(const ih::World& world,
                                                                std::string_view tag) {
    std::vector<ih::SceneObject*> found = world.findAllWithTag(tag);
    // Waypoint names set the walking order; objects with equal names keep the order in which the
    // world returned them.
    std::stable_sort(
        found.begin(), found.end(),
        [](const ih::SceneObject* a, const ih::SceneObject* b) { return a->name() < b->name(); });
    return found;
}

void CivilainMovement::onCreate() {
    waypointcounter = 0;
    // With any other value the list assigned through the "targets" field is kept as it is.
    if (Targetcivi == "Targets" || Targetcivi == "Targets2") {
        targets.clear();
        for (ih::SceneObject* o : waypointsTagged(world(), Targetcivi)) targets.push_back(o);
    }
}

void CivilainMovement::onUpdate() {
    ih::SceneObject& self = object();
    const int last = targets.size() - 1;
    if (glm::distance(self.position(), targets[waypointcounter]->position()) < 0.001f &&
        waypointcounter < last) {
        ++waypointcounter;
        // With five waypoints last is 4: reaching index 3 raises the counter to 4, and the
        // passenger counts as arrived without walking to the final point.
        if (waypointcounter == last) {
            ++civiliancount;
            destroy(self);
            if (civiliancount == 8) {
                // Reset before the doors are called, so the next group starts counting from zero.
                civiliancount = 0;
                Trainmanagers* doors = world().findObjectOfType<Trainmanagers>();
                if (!doors) ih::throwFault("no Trainmanagers in the scene to close the doors");
                doors->dooropenclose1(1);
            }
        }
    }
    const ih::Vec3 goal = targets[waypointcounter]->position();
    if (glm::distance(self.position(), goal) > 1e-6f) self.lookAt(goal);
    self.setPosition(moveTowards(self.position(), goal, speed * world().time().deltaTime));
}

}  // namespace game
