#pragma once
// Everything that happens to the player's train along a race track: it sits
// on the train (with its rigid body) and forwards each event to the race
// manager or the stage record.
//
// Trigger entries, each tag tested in turn:
//   "SignalStop"        the stage's start signal closes (levelData.SignalControl)
//   "Win"               the player's finish: completion 1 s later, the finish
//                       sound and effects, the rival's finish trigger hidden,
//                       the body frozen; for the race's first end only
//   "JunctionCollide"   the zone's JunctionController.usejunction switches every
//                       player train to the branch handling (true) or back to
//                       the stay handling (false), when it differs from now
//   "TrackChangeRight"  the right junction prompt shown (the zone's name logged)
//   "TrackChangeLeft"   the left junction prompt shown
//   "BoasterON"         the boost armed; "BoasterOff" disarmed
//   "TuTCollider"       the boost prompt shown
// Leaving any trigger volume resets the junction arrows and button colours 8 s
// later (Indicatoronoff). Collisions: "Crash" halts the train at once, shows
// the explosion and fails the race (2 s to the panel); "BoosterOn" shows
// `BoosterOn`.
//
// The manager and the stage record are looked up 1 s after creation (startt);
// a "SignalStop" entered before then finds no record and is logged.

#include "engine/core/World.h"
#include "engine/spline/SplineFollower.h"

namespace ih {
class Collider;
struct Collision;
}  // namespace ih

namespace game {

class GamemanagerRace;
class TrainData;
class levelData;

class TrainManagerRace : public ih::Component {
public:
    ih::Ref<TrainData> TD;
    /// The camera rig and its two poses.
    ih::Ref<ih::SceneObject> camepos;
    ih::Ref<ih::SceneObject> Startpos;
    ih::Ref<ih::SceneObject> frontpos;
    /// The cab interior, shown in the cab view.
    ih::Ref<ih::SceneObject> interioronff;
    ih::Ref<ih::SceneObject> Explosion;
    ih::Ref<ih::SceneObject> BoosterOn;

    /// The rig to the front (cab) pose; the cab interior shown.
    void frontcam();
    /// The rig to the start pose; the cab interior hidden.
    void resetcame();
    /// Every player train takes the branch at the connections ahead.
    void JunctionOn();
    /// Every player train keeps to its spline.
    void JunctionOff();
    /// The rig turns away and the race fails; for scene events.
    void levelfail();
    void startt();
    void Indicatoronoff();

    bool branching() const { return change; }

    static void reflect(ih::TypeBuilder<TrainManagerRace>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;
    void onCollisionEnter(const ih::Collision& collision) override;

private:
    void setHandling(ih::ConnectionHandling handling);
    void showOnManager(ih::Ref<ih::SceneObject> GamemanagerRace::*field, bool on);
    void freezeBody();
    void finish();

    ih::Ref<GamemanagerRace> gmr;
    ih::Ref<levelData> levelsignal;
    bool change = false;
};

}  // namespace game
