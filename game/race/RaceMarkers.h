#pragma once
// The race scene's small holders: components that carry designer references
// for the scene (or for other components) and do nothing of their own.
//
//   BridgeRace        the lifting bridge of the bridge stage: the ship's animator
//                     and the two track pieces; BridgelevelData drives them.
//   SignalController  finds the scene's stage record when created.
//   SignalLight       a green and a red lamp.
//   AiTrainRace       an AI train's stage record.
//   LevelcombarrierRace, LevelupRace, SecameraRace
//                     markers of finish barriers, level-up points and camera
//                     points; the finish is decided by the player's train itself
//                     (TrainManagerRace), so they only tell a designer what an
//                     object is.

#include "engine/core/World.h"
#include "engine/render/Animator.h"

namespace game {

class levelData;

class BridgeRace : public ih::Component {
public:
    /// Boolean parameters "Shippullopen" and "Shippullclose".
    ih::Ref<ih::Animator> shipanim;
    /// The bridge's two track pieces: hidden while the signal is red.
    ih::Ref<ih::SceneObject> path1;
    ih::Ref<ih::SceneObject> path2;

    static void reflect(ih::TypeBuilder<BridgeRace>& t);
};

class SignalController : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<SignalController>& t);

protected:
    void onCreate() override;

private:
    ih::Ref<levelData> stage_;
};

class SignalLight : public ih::Component {
public:
    ih::Ref<ih::SceneObject> greenlight;
    ih::Ref<ih::SceneObject> redlight;

    static void reflect(ih::TypeBuilder<SignalLight>& t);
};

class AiTrainRace : public ih::Component {
public:
    ih::Ref<levelData> level;

    static void reflect(ih::TypeBuilder<AiTrainRace>& t);
};

class LevelcombarrierRace : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<LevelcombarrierRace>& t);
};

class LevelupRace : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<LevelupRace>& t);
};

class SecameraRace : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<SecameraRace>& t);
};

}  // namespace game
