#pragma once
// One race stage: the two tracks, where every car body and axle of both trains
// starts, the two finish triggers, and the stage's start signal.
//
// THE START SIGNAL (times from the player's train entering "SignalStop")
//   created             green lamps on, red off; barriers up
//   SignalControl, 0 s  red on, green off, barriers down; the manager's busy
//                       panel and red signal shown; Delay after Delaytime and
//                       Delay1 after 5 s
//   Delay, Delaytime    green on, red off, barriers up; the manager's proceed
//                       panel and green signal shown; GreenSignal after 4 s;
//                       then the rival is released (RivalGo, target 28)
//   GreenSignal         the manager's green signal hidden
//   Delay1, 5 s         the manager's busy panel hidden
//   Entering "SignalStop" again starts the sequence over: the steps still
//   pending from the earlier entry are dropped, so the rival is released
//   Delaytime after the latest entry, never earlier.
//
// Lamp i of either colour drives barrier animator `Singnalanim`[i]; a lamp
// without an animator is only switched (and reported once), so a short
// animator list never reads past its end.
//
// A bridge stage is a BridgelevelData, which is a levelData: it sits in the
// manager's `Levels` like any other stage and places the trains from the same
// fields.

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/spline/Spline.h"

namespace game {

class GamemanagerRace;

class levelData : public ih::Component {
public:
    ih::Ref<ih::Spline> playerSpline;
    ih::Ref<ih::Spline> RivalSpline;
    /// Start positions along the player's track, by car index, in the unit the
    /// player trains' followers are set to.
    ih::Array<float> trainPositions;
    ih::Array<float> Playertrainaxilfront;
    ih::Array<float> Playertrainaxilback;
    /// Start positions along the rival's track, by car index.
    ih::Array<float> RivalPositions;
    ih::Array<float> Rivaltrainaxilfront;
    ih::Array<float> Rivaltrainaxilback;
    ih::Array<ih::Ref<ih::SceneObject>> greenlight;
    ih::Array<ih::Ref<ih::SceneObject>> redlight;
    /// Boolean parameters "Barrierup" and "Barrierdown"; entry i goes with lamp i.
    ih::Array<ih::Ref<ih::Animator>> Singnalanim;
    /// Seconds of game time the signal stays red.
    float Delaytime = 0.f;
    /// The player's finish trigger.
    ih::Ref<ih::SceneObject> Stagedetect;
    /// The rival's finish trigger.
    ih::Ref<ih::SceneObject> Rivaldetect;

    /// The player's train reached "SignalStop": the signal closes.
    virtual void SignalControl();
    /// Delaytime after SignalControl: the signal opens and the rival goes.
    virtual void Delay();
    /// 5 s after SignalControl: the busy panel goes.
    virtual void Delay1();
    /// 4 s after Delay: the on-screen green signal goes.
    void GreenSignal();
    /// The rival finished first: the player's finish trigger goes.
    void RivalWin();
    /// The player finished first: the rival's finish trigger goes.
    void PlayerWin();

    /// What in this stage's data would make the race misbehave, one line each.
    std::vector<std::string> dataErrors() const;

    static void reflect(ih::TypeBuilder<levelData>& t);

protected:
    /// The fields a bridge stage shares, registered once.
    template <class T>
    static void reflectStage(ih::TypeBuilder<T>& t);

    void onCreate() override;

    /// The manager, looked up again if it entered the world after this record.
    GamemanagerRace* manager();
    void showOnManager(ih::Ref<ih::SceneObject> GamemanagerRace::*field, bool on);
    /// Red on, green off, barriers down.
    void closeLamps();
    /// Green on, red off, barriers up.
    void openLamps();
    /// Pending steps of an earlier closing are dropped.
    void cancelSequence();
    ih::Animator* anim(int index);

    ih::Ref<GamemanagerRace> Gmr;

private:
    bool reportedShortAnim_ = false;
};

}  // namespace game
