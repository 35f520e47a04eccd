#pragma once
// The race scene's manager. When it is created it shows the stage named by
// "currentlevel" and the train named by "Trainnum" in its livery, puts both
// trains at their start positions, brings the rival in 2 s later and opens the
// race with a frozen start prompt 4 s after set-up. The speed slider, the brake
// and the boost set the player's target speed; the finish, the rival's finish
// and a crash end the race.
//
// TIME FOLLOWS THE RACE'S STATE
//   The time scale is 0 while the start prompt waits for the slider, while a
//   pause panel is open and behind the completion panel; 1 otherwise. Whatever
//   else sets it (a slider change, a resume, the application coming back) the
//   state wins: the held states are enforced again after every frame, and the
//   slider's handler, "Resume" and "Resumecar" restore 1 only outside them.
//
// THE OUTCOME IS DECIDED ONCE
//   The first of finish, crash and loss decides the race; every later report,
//   of any kind and from any car's collider, changes nothing (no second reward,
//   no second unlock, no failure after a win). When the race ends a pending
//   return from the boost (TrainGo) is dropped, so a wrecked or stopped train
//   stays stopped. The player's finish hides the rival's finish trigger of the
//   manager and of the stage being raced; the rival's hides the player's.
//
// Stages are numbered from 0 ("currentlevel", `Levels`); the player sees the
// number + 1. A stored level outside the scene's stages is clamped to them,
// logged and stored back; so is a train number outside `trainsimplayer` (not
// stored back: the garage owns "Trainnum"), and a livery outside a part's
// materials gives livery 0.

#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/common/SceneManager.h"

namespace game {

class levelData;
class TrainData;

class GamemanagerRace : public SceneManager {
public:
    /// Where the race stands; the time scale follows it (above).
    enum class RaceState {
        Waiting,
        StartPrompt,
        Racing,
        Finishing,
        Complete,
        Failing,
        Failed,
        Lost
    };

    GamemanagerRace();

    /// The held brake takes min(kBrakeRate × frame time, 1) of the target away
    /// after every frame, per second.
    static constexpr float kBrakeRate = 1.f;
    /// The slider's top, m/s; a boost returns the target here.
    static constexpr float kCruiseSpeed = 30.f;

    // --- the level designer's -------------------------------------------------------
    // `gameplaypanel` (1 failure, 2 pause, 3 loading) and `rateuspanel` are
    // SceneManager's; this scene's completion panel is `Levelcompletepanel`.
    /// The player trains by "Trainnum"; each carries a TrainData.
    ih::Array<ih::Ref<ih::SceneObject>> trainsimplayer;
    /// Parallel to `trainsimplayer`: each train's locomotive and coaches, each
    /// carrying a TrainModify.
    ih::Array<ih::Ref<ih::SceneObject>> EngineMat;
    ih::Array<ih::Ref<ih::SceneObject>> BuggieMat1;
    ih::Array<ih::Ref<ih::SceneObject>> BuggieMat2;
    ih::Array<ih::Ref<ih::SceneObject>> BuggieMat3;
    ih::Array<ih::Ref<ih::SceneObject>> BuggieMat4;
    /// The rival, with its TrainData and RivalTrainController; shown 2 s after set-up.
    ih::Ref<ih::SceneObject> Rival;
    /// The stages; the index is the level index.
    ih::Array<ih::Ref<levelData>> Levels;
    /// Parallel to `Levels`: each stage's control panel.
    ih::Array<ih::Ref<ih::SceneObject>> ControlPanels;
    /// Its value is the player's target speed (0 to 30).
    ih::Ref<ih::Slider> SliderControl;
    ih::Ref<ih::SceneObject> Sliderhandle;
    /// The speed readout: 4 × the integer part of the current speed.
    ih::Ref<ih::Label> textSliderValue;
    ih::Ref<ih::SceneObject> Levelcompletepanel;
    ih::Ref<ih::SceneObject> Nextbtn;
    /// The second pause panel ("Pausedcar", "Resumecar").
    ih::Ref<ih::SceneObject> pausedpanel;
    ih::Ref<ih::Label> leveltext;
    /// On the completion panel: the reward, always "500".
    ih::Ref<ih::Label> scoretext;
    /// On the completion panel: the balance after the reward.
    ih::Ref<ih::Label> scoretext3;
    ih::Ref<ih::SceneObject> StartStageCount;
    ih::Ref<ih::SceneObject> tutorialSlider;
    ih::Ref<ih::SceneObject> tutorialBoost;
    ih::Ref<ih::Button> boastbtn;
    ih::Ref<ih::SceneObject> BoasterImagefill;
    ih::Ref<ih::SceneObject> BoasterImagedrain;
    ih::Ref<ih::SceneObject> SpeedEffectimg;
    ih::Ref<ih::AudioSource> HornAudio;
    ih::Ref<ih::AudioSource> WheelAudio;
    ih::Ref<ih::AudioSource> EngineAudio;
    ih::Ref<ih::AudioSource> CrashAudio;
    ih::Ref<ih::AudioSource> Musicaudio;
    ih::Ref<ih::AudioSource> levelfinishaudio;
    /// Carries the smooth-follow camera and the orbit camera Came.
    ih::Ref<ih::SceneObject> cameraaon;
    ih::Ref<ih::SceneObject> inputtouchcampanel;
    // The on-screen parts of the start lights (levelData).
    ih::Ref<ih::SceneObject> busypanel;
    ih::Ref<ih::SceneObject> proceedpanel;
    ih::Ref<ih::SceneObject> RedSignal;
    ih::Ref<ih::SceneObject> GreenSignal;
    /// Finish triggers: PlayerWin hides `Rivaldetect`, RivalWin `Stagedetect`.
    ih::Ref<ih::SceneObject> Rivaldetect;
    ih::Ref<ih::SceneObject> Stagedetect;
    // The junction prompts and button images (TrainManagerRace).
    ih::Ref<ih::SceneObject> Greenleft;
    ih::Ref<ih::SceneObject> Greenright;
    ih::Ref<ih::SceneObject> leftanim;
    ih::Ref<ih::SceneObject> rightanim;
    ih::Ref<ih::SceneObject> leftbtnmat;
    ih::Ref<ih::SceneObject> rightbtnmat;
    ih::Ref<ih::SceneObject> lvlcmpEffect1;
    ih::Ref<ih::SceneObject> lvlcmpEffect2;
    /// Player trains 1 to 4: the car bodies' followers, and parallel to each
    /// the front and back axles' (TrainManagerRace switches them at junctions).
    ih::Array<ih::Ref<ih::SplineFollower>> Buggies;
    ih::Array<ih::Ref<ih::SplineFollower>> Buggies2;
    ih::Array<ih::Ref<ih::SplineFollower>> Buggies3;
    ih::Array<ih::Ref<ih::SplineFollower>> Buggies4;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesFrontAxel;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesFrontAxel2;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesFrontAxel3;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesFrontAxel4;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesBackAxel;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesBackAxel2;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesBackAxel3;
    ih::Array<ih::Ref<ih::SplineFollower>> buggiesBackAxel4;
    ih::Ref<ih::SceneObject> fadeinfadeoutpanel;
    ih::Ref<ih::SceneObject> leftrightimageonff;

    // --- state -------------------------------------------------------------------------
    ih::Ref<levelData> currentLevel;
    /// The stage's index; after completion its one-based number.
    int levelno = 0;
    int currentTrain = 0;
    /// The chosen train's TrainData (both fields hold it).
    ih::Ref<TrainData> train;
    ih::Ref<TrainData> currentPlayerController;
    /// The rival's TrainData.
    ih::Ref<TrainData> aiController;
    /// The camera mode the next cameraswitchnew gives: 1 orbit, 2 cab, 0 chase.
    int cameraswitch = 1;
    /// The brake button is held.
    bool brake = false;

    // --- operations ----------------------------------------------------------------------
    void SetEnviornment();
    void Loading();
    void RivalSpawn();
    /// The start prompt: play frozen until the player moves the slider.
    void tutorialsliderfunc();
    /// The slider's change handler: the slider's value becomes the target.
    void TrainSpeedControl();
    void BrakeBtn(bool value);
    void TrainBoost();
    void TrainGo();
    void boastbtnACtive();
    void boastbtnOff();
    void TrainsStop();
    void Honk(bool hornonoff);
    void Honkfunc(bool hornonff);
    void cameraswitchnew();
    /// The finish: levelcomplete 1 s later, for the race's first end only.
    void lvlcomp();
    void levelcomplete();
    /// A crash: the failure panel 2 s later, for the race's first end only.
    void levelFailed();
    void levelfaileddelay();
    /// The rival finished first: the failure panel at once.
    void RaceLost();
    void Crash();
    void PlayerWin();
    void RivalWin();
    void Fadeinfadeout();
    /// The line signals' green notice; nothing follows in this scene.
    void indictorspeedRace(bool speedtutonff);

    RaceState raceState() const { return state_; }
    /// Neither finished, crashed nor lost yet.
    bool raceOpen() const { return outcome() == Outcome::Open; }
    int levelIndex() const { return levelIndex_; }
    /// Seconds of game time until a boost's pending return to kCruiseSpeed; -1 with none.
    float boostReturnIn() const;
    /// The held brake has already taken this frame's share of the target.
    bool brakeStepDone() const;

    static void reflect(ih::TypeBuilder<GamemanagerRace>& t);

protected:
    void onCreate() override;
    void onDisable() override;
    bool modeCommand(const std::string& command) override;
    /// 0 in the start prompt and behind the completion panel, else 1.
    void resumeTime() override;
    void nextLevel() override;
    /// The readout, the brake, and time held in the held states.
    void afterFrame() override;
    bool holdsTime() const override { return stateHoldsTime(); }

private:
    /// Whether the state itself holds time at 0 (pauses aside).
    bool stateHoldsTime() const;
    /// The race is over: the boost's pending return is dropped.
    void raceEnded();
    void placeTrains(levelData& stage);
    void applyLivery();
    void setActiveAt(const ih::Array<ih::Ref<ih::SceneObject>>& list, int index, bool on);
    void showObject(const ih::Ref<ih::SceneObject>& o, bool on) const;
    void setText(const ih::Ref<ih::Label>& label, const std::string& text) const;
    void setBoostButton(bool interactable) const;

    RaceState state_ = RaceState::Waiting;
    int levelIndex_ = 0;
    double boostReturnAt_ = -1.0;  // game time of the pending TrainGo
    int64_t brakeFrame_ = -1;      // the frame whose brake step has run
};

}  // namespace game
