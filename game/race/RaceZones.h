#pragma once
// Small trigger zones of the race tracks.
//
//   ScebrakeRace     the player's train ("Trainplayer") entering removes the zone.
//   AiconRace        an AI train ("AiLocomotive") entering leaves the scene: the
//                    train is the nearest object at or above the entering
//                    collider that carries a race or station train component
//                    (TrainData, RaceTrainControls, trainController), or else
//                    the collider's own object. Nothing above the train — a
//                    stage, the scene root — is ever removed.
//   SencondfailRace  a fail zone: "Locomotive" entering shows the second child of
//                    the collider object's first child and freezes that object's
//                    body; "Reversedetec" shows that object's second child and
//                    freezes its parent's body. Then the race fails through the
//                    race scene's cab rig (TankertrainmanRace.levelfail) or,
//                    without one, the manager itself; for the race's first end only.

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game {

class GamemanagerRace;

class ScebrakeRace : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<ScebrakeRace>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

class AiconRace : public ih::Component {
public:
    /// The object that leaves the scene when `entering` reaches the zone.
    static ih::SceneObject& trainOf(ih::SceneObject& entering);

    static void reflect(ih::TypeBuilder<AiconRace>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

class SencondfailRace : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<SencondfailRace>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;

private:
    void fail();
};

}  // namespace game
