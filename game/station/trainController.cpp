/*
 * Makes a row of followers act as one train and turns what its colliders meet into speed, branch
 * and failure calls. Creation fixes the running speed, puts the cars on a single route and hooks
 * up their collision forwarding. The flags stopped and change remember the last zone order, so a
 * zone acts on the cars when its setting differs from the flag, not on every notice. Contacts from
 * all cars meet in carCollided, which ignores the train's own cars before it fails the level.
 */
#include "game/station/trainController.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineRoute.h"
#include "game/station/GamemanagerStation.h"
#include "game/station/JunctionController.h"
#include "game/station/StationTags.h"
#include "game/station/TrackController.h"
#include "game/station/TrainCarContact.h"

namespace game {

using namespace station;

namespace {
// What ChangeTrainSpeed adds or takes, in the followers' metres per second.
constexpr float kSpeedStep = 25.f;
}  // namespace

void trainController::reflect(ih::TypeBuilder<trainController>& t) {
    t.field("Buggies", &trainController::Buggies).minLength(1);
    t.field("Explode", &trainController::Explode);
    t.state("TrainSpeed", &trainController::TrainSpeed);
    t.state("stopped", &trainController::stopped);
    t.state("change", &trainController::change);
    t.method("StopTrain", &trainController::StopTrain);
    t.method("ResumeTrain", &trainController::ResumeTrain);
    t.method("DeactivateTrain", &trainController::DeactivateTrain);
    t.method("ChangeTrainSpeed", &trainController::ChangeTrainSpeed);
    t.method("JunctionOn", &trainController::JunctionOn);
    t.method("JunctionOff", &trainController::JunctionOff);
    t.looksUpTag(kTrainTag);
    t.looksUpTag(kStopZoneTag);
    t.looksUpTag(kJunctionZoneTag);
}

// TrainSpeed is read here once, and ResumeTrain restores it later. Without a first car it stays 0,
// so ResumeTrain would set the remaining cars to 0.
void trainController::onCreate() {
    if (!Buggies.empty() && Buggies.items().front()) TrainSpeed = Buggies.items().front()->speed();
    else
        ih::logError(
            "trainController on {}: Buggies has no first car, so the train has no running speed",
            object().path());
    gm = world().findObjectOfType<GamemanagerStation>();
    shareOneRoute();
    listenToEveryCar();
}

void trainController::listenToEveryCar() {
    for (const auto& car : Buggies) {
        ih::SplineFollower* f = car.get();
        // This object's own contacts already reach onCollisionEnter; a forwarder here as well
        // would report them twice.
        if (!f || &f->object() == &object()) continue;
        TrainCarContact* contact = f->object().getComponent<TrainCarContact>();
        if (!contact) contact = &f->object().addComponent<TrainCarContact>();
        contact->train = this;
    }
}

// Gives every car the first route found in car order: cars on A, B, A all end on A with a warning.
// A car without a route counts as apart when it comes after the first route found, but not before
// it.
void trainController::shareOneRoute() {
    ih::SplineRoute* route = nullptr;
    bool apart = false;
    for (const auto& car : Buggies) {
        ih::SplineFollower* f = car.get();
        if (!f) continue;
        if (!route) route = f->route.get();
        if (f->route.get() != route) apart = true;
    }
    if (!route) {
        route = getComponent<ih::SplineRoute>();
        if (!route) route = &object().addComponent<ih::SplineRoute>();
    }
    if (apart)
        ih::logWarning("trainController on {}: the cars had different routes; they now share {}'s",
                       object().path(), route->object().path());
    for (const auto& car : Buggies)
        if (ih::SplineFollower* f = car.get()) f->route = route;
}

bool trainController::hasCar(const ih::SplineFollower* car) const {
    // Buggies may hold empty entries, whose get() is null; without this test a null car would
    // match one of them.
    if (!car) return false;
    return std::any_of(Buggies.begin(), Buggies.end(),
                       [car](const auto& b) { return b.get() == car; });
}

// --- the cars ---------------------------------------------------------------------------

void trainController::StopTrain() {
    // Leaves stopped as it is. After a direct call an open stop zone does not restart the train,
    // because onTriggerStay resumes only when that flag is set.
    for (const auto& car : Buggies)
        if (ih::SplineFollower* f = car.get()) f->setSpeed(0.f);
}

void trainController::ResumeTrain() {
    // Changes made by ChangeTrainSpeed are dropped: a train created at 40 and raised to 65 resumes
    // at 40.
    for (const auto& car : Buggies)
        if (ih::SplineFollower* f = car.get()) f->setSpeed(TrainSpeed);
}

void trainController::DeactivateTrain() {
    for (const auto& car : Buggies)
        if (ih::SplineFollower* f = car.get()) f->object().setActive(false);
}

void trainController::ChangeTrainSpeed(bool increase) {
    // A held train stands at 0, so adding the step would send it off at 25 while stopped still
    // says it is held.
    if (stopped) return;
    for (const auto& car : Buggies) {
        ih::SplineFollower* f = car.get();
        if (!f) continue;
        // Followers keep magnitudes: 10 - 25 would be stored as 15, faster.
        f->setSpeed(std::max(0.f, f->speed() + (increase ? kSpeedStep : -kSpeedStep)));
    }
}

void trainController::JunctionOn() {
    for (const auto& car : Buggies)
        if (ih::SplineFollower* f = car.get()) f->setBranch();
}

void trainController::JunctionOff() {
    for (const auto& car : Buggies) {
        if (ih::SplineFollower* f = car.get()) {
            f->setStay();
            ih::logDebug("OOOFFFFFFFF");
        }
    }
}

// --- zones ----------------------------------------------------------------------------

bool trainController::levelDecided() const {
    const GamemanagerStation* m = gm.get();
    return m && m->outcomeDecided();
}

void trainController::reportZone(ih::SceneObject& zone, const char* needs) {
    for (const auto& seen : reported_)
        if (seen.get() == &zone) return;
    reported_.push_back(&zone);
    ih::logError("trainController on {}: the zone {} has no {}; the train passes it unchanged",
                 object().path(), zone.path(), needs);
}

void trainController::onTriggerStay(ih::Collider& other) {
    if (!other.compareTag(kStopZoneTag)) return;
    // Once the level is won or lost the trains stay where the manager left them.
    if (levelDecided()) return;
    const TrackController* zone = onSelfOrParents<TrackController>(&other.object());
    if (!zone) {
        reportZone(other.object(), "TrackController");
        return;
    }
    // Stop can change while the train waits inside, so it is compared in every step. Acting only
    // when it differs from stopped means a speed set by ChangeTrainSpeed is not overwritten while
    // the train crosses an open zone.
    if (zone->Stop && !stopped) {
        stopped = true;
        StopTrain();
    } else if (!zone->Stop && stopped) {
        stopped = false;
        ResumeTrain();
    }
}

void trainController::onTriggerEnter(ih::Collider& other) {
    if (!other.compareTag(kJunctionZoneTag)) return;
    const JunctionController* junction = onSelfOrParents<JunctionController>(&other.object());
    if (!junction) {
        reportZone(other.object(), "JunctionController");
        return;
    }
    // usejunction is read at entry, so switching it later does not affect a train already inside.
    // The choice outlasts the zone: change stays true until a junction zone with usejunction false
    // is entered.
    if (junction->usejunction && !change) {
        change = true;
        JunctionOn();
    } else if (!junction->usejunction && change) {
        change = false;
        JunctionOff();
    }
}

// --- collisions -----------------------------------------------------------------------

bool trainController::isForeignTrain(const ih::Collision& collision) const {
    const ih::SceneObject* other = collision.object;
    if (!other) return false;
    const ih::SceneObject* body = collision.rigidbody ? &collision.rigidbody->object() : nullptr;
    // The car is the nearest follower above the collider: a collider may sit on
    // a child of the car, or on a child of the car's body.
    const ih::SplineFollower* car = onSelfOrParents<ih::SplineFollower>(other);
    if (!car && body) car = onSelfOrParents<ih::SplineFollower>(body);
    // One tag on the collider, the body or the car is enough; untagged contacts such as scenery do
    // not fail the level.
    const bool tagged = other->compareTag(kTrainTag) || (body && body->compareTag(kTrainTag)) ||
                        (car && car->object().compareTag(kTrainTag));
    if (!tagged) return false;
    if (!car) return true;  // a tagged object that no follower moves
    if (hasCar(car)) return false;
    // A car the designer left out of Buggies is still ours when it shares our route.
    const ih::SplineRoute* route = nullptr;
    for (const auto& b : Buggies)
        if (b && !route) route = b->route.get();
    // The route must exist before it is compared, or two missing routes would be equal and a
    // foreign car would pass as ours.
    return !(route && car->route.get() == route);
}

void trainController::onCollisionEnter(const ih::Collision& collision) { carCollided(collision); }

// No earlier crash is remembered: each contact with a foreign train activates Explode and calls
// levelFailed again.
void trainController::carCollided(const ih::Collision& collision) {
    if (!isForeignTrain(collision)) return;
    if (ih::SceneObject* e = Explode.get()) e->setActive(true);
    if (GamemanagerStation* m = gm.get()) m->levelFailed();
    else
        ih::logError("trainController on {}: no GamemanagerStation in the scene to fail the level",
                     object().path());
}

}  // namespace game
