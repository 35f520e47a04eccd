#pragma once
// The traffic-manager scene's manager. When it is created it sets up the level
// named by "currentlevel" and releases its trains 4 s later; it counts each
// train that reaches the end of its route, completes the level when all have
// arrived (reward 500, the next traffic level opened) and fails it when two
// trains collide. Buttons reach it through GameplayController (one text command
// each) and its public operations; the trains call CheckTrainCounter (through a
// follower's event) and levelFailed.
//
// Levels are numbered from 0 here ("currentlevel", `Levels`); the player sees
// the number + 1. A stored level outside the scene's levels (the race scene
// shares the key) is clamped to them, logged, and stored back, so the level
// label, the last-level test, the rate prompt and "Next" all go by the level
// that is played.
//
// The outcome is decided once: after the last arrival a collision no longer
// fails the level, after a collision no arrival completes it, and completion
// (reward, unlock, rate count) and the failure panel each run once however
// often they are asked for. Each train counts once, whichever of its cars
// reports the arrival and however often.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Label.h"
#include "game/common/SceneManager.h"

namespace game {

class levelscript;
class trainController;

class GamemanagerStation : public SceneManager {
public:
    GamemanagerStation();

    // --- the level designer's -------------------------------------------------------
    // `gameplaypanel` (0 completion, 1 failure, 2 pause, 3 loading) and
    // `rateuspanel` are SceneManager's.
    /// The traffic levels; the index is the level index.
    ih::Array<ih::Ref<levelscript>> Levels;
    /// Parallel to `Levels`.
    ih::Array<ih::Ref<ih::SceneObject>> ControlPanels;
    ih::Array<ih::Ref<ih::SceneObject>> GoPanel;
    ih::Array<ih::Ref<ih::SceneObject>> mapSpawn;
    ih::Ref<ih::Label> Traincounttxt;
    ih::Ref<ih::Label> Traincountertxt;
    ih::Ref<ih::Label> leveltext;
    /// On the completion panel: the reward, always "500".
    ih::Ref<ih::Label> scoretext;
    /// On the completion panel: the balance after the reward.
    ih::Ref<ih::Label> scoretext1;
    ih::Ref<ih::SceneObject> Nextbtn;
    ih::Ref<ih::SceneObject> lvlcmpEffect1;
    ih::Ref<ih::SceneObject> lvlcmpEffect2;
    ih::Ref<ih::AudioSource> levelfinishaudio;
    std::shared_ptr<ih::AudioClip> finish;
    ih::Ref<ih::AudioSource> Musicaudio;
    /// The second pause panel ("Pausedcar", "Resumecar").
    ih::Ref<ih::SceneObject> pausedpanel;
    ih::Ref<ih::SceneObject> RaceModeNoticePlay;
    ih::Ref<ih::SceneObject> StartStageCount;
    /// Hidden whenever fast-forward is switched on.
    ih::Ref<ih::SceneObject> tutorialslidertrigger;

    // --- state -------------------------------------------------------------------------
    ih::Ref<levelscript> currentLevel;
    /// The level's index; after completion its one-based number.
    int levelno = 0;
    /// Trains of the level (entries of its `Train`).
    int traincount = 0;
    /// Trains of the level that have arrived.
    int counter = 0;
    /// Fast-forward: resuming restores time scale 2.
    bool increase = false;

    // --- operations ----------------------------------------------------------------------
    // GameplayController is SceneManager's; this mode adds "Pausedcar",
    // "Resumecar", "Resumetut" and "Carpanels".
    /// The level set-up; runs when the manager is created.
    void SetEnviornment();
    /// A train's car has reached the end of its route (a follower's event passes
    /// the car's object). Counted at position 0.98 or more, once per train.
    void CheckTrainCounter(ih::SceneObject* car);
    void CheckTrainCounter(ih::SplineFollower& currentspline);
    /// `levelcomplete` 2 s later.
    void lvlcomp();
    void levelcomplete();
    /// Two trains collided: every train halts, the failure panel 1.5 s later.
    void levelFailed();
    void levelfaileddelay();
    /// The fast-forward toggle.
    void increaseSpeed();
    /// The race notice's play button: the race level `levelnums`.
    void RMfunc(int levelnums);
    /// The race notice's close button.
    void TMplaybackbtn();

    /// Whether the level is won or lost (from the last arrival or the first collision on).
    bool outcomeDecided() const { return outcome() != Outcome::Open; }
    /// The index of the level being played.
    int levelIndex() const { return levelIndex_; }

    static void reflect(ih::TypeBuilder<GamemanagerStation>& t);

protected:
    void onCreate() override;
    bool modeCommand(const std::string& command) override;
    /// 2 with fast-forward on, else 1.
    void resumeTime() override;
    /// This scene again with "currentlevel" + 1.
    void nextLevel() override;

private:
    // --- the mode's own steps (GamemanagerStation.cpp, outside the shared section) ----
    void startLevel();
    void TrainCountText();
    /// The level is won: effects, finish sound, `lvlcomp` 2 s later.
    void allTrainsIn();
    /// The train whose car `car` is, among the current level's.
    trainController* trainOf(ih::SplineFollower& car) const;
    void checkLevelData(const levelscript& level) const;
    void setActiveAt(const ih::Array<ih::Ref<ih::SceneObject>>& list, int index, bool on,
                     const char* field);

    int levelIndex_ = 0;
    std::vector<ih::Ref<trainController>> counted_;
    bool completionScheduled_ = false;
    /// Reports a missing designer object instead of faulting on it.
    void showObject(const ih::Ref<ih::SceneObject>& o, bool on) const;
    void setText(const ih::Ref<ih::Label>& label, const std::string& text) const;
};

}  // namespace game
