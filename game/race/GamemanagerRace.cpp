// [SECTION] Registration
// [SECTION] Set-up
// [SECTION] Time and the frame
// [SECTION] Commands of this mode
// [SECTION] Speed, brake and boost
// [SECTION] Horn and cameras
// [SECTION] Completion, failure and loss
// [SECTION] Small pieces

#include "game/race/GamemanagerRace.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "game/common/AdCalls.h"
#include "game/common/Progress.h"
#include "game/common/ProgressKeys.h"
#include "game/common/TrainModify.h"
#include "game/race/TrainData.h"
#include "game/race/TrainManagerRace.h"
#include "game/race/levelData.h"
#include "game/train/OrbitCamera.h"

namespace game {

namespace {

// These three count from set-up. The loading panel goes and the rival appears at 2 s, both ahead
// of the start prompt at 4 s, which stops time.
constexpr float kLoadingPanelSeconds = 2.f;
constexpr float kRivalSpawnSeconds = 2.f;
constexpr float kStartPromptSeconds = 4.f;
constexpr float kBoostSpeed = 45.f;
// TrainSpeedControl compares the slider with this value exactly, so the slider must be able to
// reach it for the wheel sound to start.
constexpr float kCruiseSpeed = GamemanagerRace::kCruiseSpeed;
constexpr float kBoostSeconds = 6.f;
constexpr int kReward = 500;
constexpr int kReadoutFactor = 4;  // the readout shows 4 × the integer part of the speed
constexpr float kCabDistance = 0.1f, kCabHeight = 0.f;
constexpr float kChaseDistance = 25.f, kChaseHeight = 8.f;

// "UnlockRacelevels" is an index: 10 opens the last of the 11 stages.
constexpr progress::IndexedUnlock kRaceUnlock{
    keys::UnlockRacelevels, 9,
    "LEVELUNLOCKno =", "LEVELUNLOCKcompleteBefore =", "LEVELUNLOCKcompleteafter ="};

// This scene is build index 5: the completion panel 1 s after the finish, the
// failure panel 2 s after a crash, the rate prompt after the stages with index
// 2, 6 and 9, every time.
FlowRules raceFlow() {
    FlowRules r;
    r.sceneBuildIndex = 5;
    r.completionDelay = 1.f;
    r.failureDelay = 2.f;
    r.ratePrompt = {progress::RatePromptRule::Counting::LevelIndex, {2, 6, 9}};
    return r;
}

}  // namespace

// =====================================================================================
// [SECTION] Registration
// =====================================================================================

GamemanagerRace::GamemanagerRace() : SceneManager(raceFlow()) {}

void GamemanagerRace::reflect(ih::TypeBuilder<GamemanagerRace>& t) {
    using G = GamemanagerRace;
    reflectSceneManager(t);
    // currentTrain indexes this list and the five livery lists below, so entry i of each must
    // belong to the same train.
    t.field("trainsimplayer", &G::trainsimplayer).minLength(1);
    t.field("EngineMat", &G::EngineMat).parallelTo("trainsimplayer");
    t.field("BuggieMat1", &G::BuggieMat1).parallelTo("trainsimplayer");
    t.field("BuggieMat2", &G::BuggieMat2).parallelTo("trainsimplayer");
    t.field("BuggieMat3", &G::BuggieMat3).parallelTo("trainsimplayer");
    t.field("BuggieMat4", &G::BuggieMat4).parallelTo("trainsimplayer");
    t.field("Rival", &G::Rival);
    // The scene plays the 11 stages of the race mode.
    t.field("Levels", &G::Levels).minLength(11);
    // levelIndex_ picks the stage and its control panel alike, so the two lists must keep the same
    // order.
    t.field("ControlPanels", &G::ControlPanels).parallelTo("Levels");
    t.field("SliderControl", &G::SliderControl);
    t.field("Sliderhandle", &G::Sliderhandle);
    t.field("textSliderValue", &G::textSliderValue);
    t.field("Levelcompletepanel", &G::Levelcompletepanel);
    t.field("Nextbtn", &G::Nextbtn);
    t.field("pausedpanel", &G::pausedpanel);
    t.field("leveltext", &G::leveltext);
    t.field("scoretext", &G::scoretext);
    t.field("scoretext3", &G::scoretext3);
    t.field("StartStageCount", &G::StartStageCount);
    t.field("tutorialSlider", &G::tutorialSlider);
    t.field("tutorialBoost", &G::tutorialBoost);
    t.field("boastbtn", &G::boastbtn);
    t.field("BoasterImagefill", &G::BoasterImagefill);
    t.field("BoasterImagedrain", &G::BoasterImagedrain);
    t.field("SpeedEffectimg", &G::SpeedEffectimg);
    t.field("HornAudio", &G::HornAudio);
    t.field("WheelAudio", &G::WheelAudio);
    t.field("EngineAudio", &G::EngineAudio);
    t.field("CrashAudio", &G::CrashAudio);
    t.field("Musicaudio", &G::Musicaudio);
    t.field("levelfinishaudio", &G::levelfinishaudio);
    t.field("cameraaon", &G::cameraaon);
    t.field("inputtouchcampanel", &G::inputtouchcampanel);
    t.field("busypanel", &G::busypanel);
    t.field("proceedpanel", &G::proceedpanel);
    t.field("RedSignal", &G::RedSignal);
    t.field("GreenSignal", &G::GreenSignal);
    t.field("Rivaldetect", &G::Rivaldetect);
    t.field("Stagedetect", &G::Stagedetect);
    t.field("Greenleft", &G::Greenleft);
    t.field("Greenright", &G::Greenright);
    t.field("leftanim", &G::leftanim);
    t.field("rightanim", &G::rightanim);
    t.field("leftbtnmat", &G::leftbtnmat);
    t.field("rightbtnmat", &G::rightbtnmat);
    t.field("lvlcmpEffect1", &G::lvlcmpEffect1);
    t.field("lvlcmpEffect2", &G::lvlcmpEffect2);
    t.field("Buggies", &G::Buggies);
    t.field("Buggies2", &G::Buggies2);
    t.field("Buggies3", &G::Buggies3);
    t.field("Buggies4", &G::Buggies4);
    t.field("buggiesFrontAxel", &G::buggiesFrontAxel).parallelTo("Buggies");
    t.field("buggiesFrontAxel2", &G::buggiesFrontAxel2).parallelTo("Buggies2");
    t.field("buggiesFrontAxel3", &G::buggiesFrontAxel3).parallelTo("Buggies3");
    t.field("buggiesFrontAxel4", &G::buggiesFrontAxel4).parallelTo("Buggies4");
    t.field("buggiesBackAxel", &G::buggiesBackAxel).parallelTo("Buggies");
    t.field("buggiesBackAxel2", &G::buggiesBackAxel2).parallelTo("Buggies2");
    t.field("buggiesBackAxel3", &G::buggiesBackAxel3).parallelTo("Buggies3");
    t.field("buggiesBackAxel4", &G::buggiesBackAxel4).parallelTo("Buggies4");
    t.field("fadeinfadeoutpanel", &G::fadeinfadeoutpanel);
    t.field("leftrightimageonff", &G::leftrightimageonff);
    // From here on come values worked out at run time. SetEnviornment and placeTrains fill the
    // stage and train entries, and some are registered under a name other than the member's, such
    // as "completed" for completionDecided.
    t.state("currentLevel", &G::currentLevel);
    t.state("levelno", &G::levelno);
    t.state("currentTrain", &G::currentTrain);
    t.state("train", &G::train);
    t.state("currentPlayerController", &G::currentPlayerController);
    t.state("aiController", &G::aiController);
    t.state("cameraswitch", &G::cameraswitch);
    t.state("brake", &G::brake);
    t.state("levelIndex", &G::levelIndex_);
    t.state("raceState", &G::state_);
    t.state("completed", &G::completionDecided);
    t.state("failed", &G::failureDecided);

    // Loading, RivalSpawn, tutorialsliderfunc and TrainGo are also booked with invoke by these
    // strings, so a change of name has to be made in both places.
    t.method("SetEnviornment", &G::SetEnviornment);
    t.method("Loading", &G::Loading);
    t.method("RivalSpawn", &G::RivalSpawn);
    t.method("tutorialsliderfunc", &G::tutorialsliderfunc);
    t.method("TrainSpeedControl", &G::TrainSpeedControl);
    t.method("BrakeBtn", &G::BrakeBtn);
    t.method("TrainBoost", &G::TrainBoost);
    t.method("TrainGo", &G::TrainGo);
    t.method("boastbtnACtive", &G::boastbtnACtive);
    t.method("boastbtnOff", &G::boastbtnOff);
    t.method("TrainsStop", &G::TrainsStop);
    t.method("Honk", &G::Honk);
    t.method("Honkfunc", &G::Honkfunc);
    t.method("cameraswitchnew", &G::cameraswitchnew);
    t.method("lvlcomp", &G::lvlcomp);
    t.method("levelcomplete", &G::levelcomplete);
    t.method("levelFailed", &G::levelFailed);
    t.method("levelfaileddelay", &G::levelfaileddelay);
    t.method("RaceLost", &G::RaceLost);
    t.method("Crash", &G::Crash);
    t.method("PlayerWin", &G::PlayerWin);
    t.method("RivalWin", &G::RivalWin);
    t.method("Fadeinfadeout", &G::Fadeinfadeout);
    t.method("indictorspeedRace", &G::indictorspeedRace);
}

// =====================================================================================
// [SECTION] Set-up
// =====================================================================================

void GamemanagerRace::onCreate() {
    // The boost button stays dead until boastbtnACtive, and the slider handle stays hidden until
    // the start prompt.
    setBoostButton(false);
    showObject(Sliderhandle, false);
    // Entry 3 is the loading panel, which Loading hides again after 2 s; entry 1 is the failure
    // panel.
    show(gameplaypanel[3], true);
    invoke("Loading", kLoadingPanelSeconds);

    // A completed race leaves the time scale and the listener volume at 0, so a new race has to
    // set both back.
    setTimeScale(1.f);
    stopBusy();
    IsAlreadyPaused = false;
    ih::AudioListener::setVolume(1.f);

    // Sets levelIndex_, so it must run before the label is written. The index counts from 0 and
    // the label from 1: index 0 shows "1".
    SetEnviornment();
    setText(leveltext, std::to_string(levelIndex_ + 1));
    // The stored music choice holds however the scene's other lists are filled.
    if (Musicaudio) applyMusicSetting({&Musicaudio});
}

void GamemanagerRace::SetEnviornment() {
    // Switches off the stages and their panels before one pair is switched on, so the race starts
    // with a single stage whatever was left active in the scene.
    for (int i = 0; i < Levels.size(); ++i) {
        if (levelData* stage = Levels[i].get()) stage->object().setActive(false);
        setActiveAt(ControlPanels, i, false);
    }
    ih::Prefs& prefs = world().prefs();
    // Leaves before the clamp below, whose upper bound would be -1, and before the rival and the
    // start prompt are booked.
    if (Levels.empty()) {
        ih::logError("GamemanagerRace on {}: Levels is empty; there is no stage to race",
                     object().path());
        return;
    }
    const int stored = prefs.getInt(keys::currentlevel);
    // With 11 stages a stored 14 becomes 10 and a stored -1 becomes 0.
    levelIndex_ = std::clamp(stored, 0, Levels.size() - 1);
    if (levelIndex_ != stored) {
        ih::logWarning(
            "GamemanagerRace on {}: \"currentlevel\" {} is not one of this scene's stages 0 to "
            "{}; racing stage {}",
            object().path(), stored, Levels.size() - 1, levelIndex_);
        // Written back so that later readers of the key see the stage that is really raced.
        prefs.setInt(keys::currentlevel, levelIndex_);
    }
    levelno = levelIndex_;
    currentLevel = Levels[levelIndex_];
    levelData* stage = currentLevel.get();
    // With an unset entry the set-up goes on: the train, the panel and the timers still come, and
    // only the placing of the trains is left out.
    if (stage) stage->object().setActive(true);
    else ih::logError("GamemanagerRace on {}: Levels[{}] is not set", object().path(), levelIndex_);

    const int chosen = prefs.getInt(keys::Trainnum);
    // An empty list gives 0, which the range checks further on catch and log. Unlike the stage
    // number, a corrected train number is not written back to the prefs.
    currentTrain = trainsimplayer.empty() ? 0 : std::clamp(chosen, 0, trainsimplayer.size() - 1);
    if (currentTrain != chosen)
        ih::logWarning(
            "GamemanagerRace on {}: \"Trainnum\" {} is not one of the {} race trains; "
            "racing train {}",
            object().path(), chosen, trainsimplayer.size(), currentTrain);
    // Switches on the chosen train only; the other trains keep the state the scene gave them.
    setActiveAt(trainsimplayer, currentTrain, true);
    setActiveAt(ControlPanels, levelIndex_, true);
    invoke("RivalSpawn", kRivalSpawnSeconds);

    // Needs currentTrain and the stage, both settled above.
    if (stage) placeTrains(*stage);
    showObject(StartStageCount, true);
    invoke("tutorialsliderfunc", kStartPromptSeconds);
    applyLivery();
}

void GamemanagerRace::placeTrains(levelData& stage) {
    ih::SceneObject* chosen =
        trainsimplayer.inRange(currentTrain) ? trainsimplayer[currentTrain].get() : nullptr;
    // train and currentPlayerController refer to the same TrainData; the methods of this class
    // drive the player through train.
    train = chosen ? chosen->getComponentInChildren<TrainData>(true) : nullptr;
    currentPlayerController = train;
    if (TrainData* t = train.get()) t->SetplayerSpline(stage.playerSpline.get(), stage);
    else
        ih::logError("GamemanagerRace on {}: race train {} has no TrainData", object().path(),
                     currentTrain);

    ih::SceneObject* rival = Rival.get();
    // RivalSpawn shows the rival 2 s later, so the search has to reach an object that may still be
    // inactive.
    aiController = rival ? rival->getComponentInChildren<TrainData>(true) : nullptr;
    if (TrainData* t = aiController.get()) t->SetRivalSpline(stage.RivalSpline.get(), stage);
    else ih::logError("GamemanagerRace on {}: the rival has no TrainData", object().path());
}

void GamemanagerRace::applyLivery() {
    // The key holds the train's index, so each train remembers its own livery: train 2 reads
    // "train2texture".
    const int livery = world().prefs().getInt("train" + std::to_string(currentTrain) + "texture");
    for (const ih::Array<ih::Ref<ih::SceneObject>>* parts :
         {&EngineMat, &BuggieMat1, &BuggieMat2, &BuggieMat3, &BuggieMat4}) {
        // A list too short for this train, an empty entry or a part without TrainModify is passed
        // over without a message, so a train may have fewer painted parts than there are lists.
        ih::SceneObject* part =
            parts->inRange(currentTrain) ? (*parts)[currentTrain].get() : nullptr;
        TrainModify* paint = part ? part->getComponent<TrainModify>() : nullptr;
        if (!paint) continue;
        // The range is checked part by part, since each has its own list of materials. With livery
        // 3, a part with four materials gets number 3 while one with three falls back to 0.
        if (paint->TrainMats.inRange(livery)) {
            paint->setMat(livery);
        } else {
            ih::logWarning(
                "GamemanagerRace on {}: livery {} is not one of {}'s {} liveries; "
                "painting livery 0",
                object().path(), livery, part->path(), paint->TrainMats.size());
            // A part with no materials at all keeps the look it has.
            if (!paint->TrainMats.empty()) paint->setMat(0);
        }
    }
}

void GamemanagerRace::Loading() { show(gameplaypanel[3], false); }

void GamemanagerRace::RivalSpawn() { showObject(Rival, true); }

void GamemanagerRace::tutorialsliderfunc() {
    // A race that ended within the first 4 s must not be frozen by a late prompt.
    if (!raceOpen()) return;
    // The state is what keeps time stopped: afterFrame and resumeTime go by it, so setting the
    // time scale alone would not last through a pause and resume.
    state_ = RaceState::StartPrompt;
    setTimeScale(0.f);
    // Both trains get the flag in the same call with time already stopped, so it gives neither a
    // head start.
    if (TrainData* t = train.get()) t->letsGo = true;
    if (TrainData* t = aiController.get()) t->letsGo = true;
    showObject(Sliderhandle, true);
    showObject(tutorialSlider, true);
}

// =====================================================================================
// [SECTION] Time and the frame
// =====================================================================================

bool GamemanagerRace::stateHoldsTime() const {
    // Finishing and Failing are not held, so the train and the scene run on between the end of the
    // race and its panel.
    return state_ == RaceState::StartPrompt || state_ == RaceState::Complete;
}

// Closing a pause during the start prompt leaves time at 0; during the race it goes back to 1.
void GamemanagerRace::resumeTime() { setTimeScale(stateHoldsTime() ? 0.f : 1.f); }

void GamemanagerRace::afterFrame() {
    TrainData* player = train.get();
    if (player) {
        // The fraction is cut before multiplying, so the readout moves in steps of 4: a speed of
        // 12.7 shows 48, not 50.
        const int readout = kReadoutFactor * static_cast<int>(std::trunc(player->currentSpeed));
        if (ih::Label* l = textSliderValue.get()) l->setText(std::to_string(readout));
    }
    if (brake && player) {
        const float dt = world().time().deltaTime;
        // Takes a share of the remaining target speed each frame, so braking is strong at first
        // and then softer: with a share of 0.1, 20 becomes 18 and then 16.2. The cap of 1 makes a
        // very long frame land on 0 rather than below it, and a frame with no time passing changes
        // nothing.
        player->targetspeed += (0.f - player->targetspeed) * std::min(kBrakeRate * dt, 1.f);
        // Notes the frame for brakeStepDone.
        brakeFrame_ = world().time().frameCount;
        // Moves the slider along with the braked target, so that it does not go on showing the
        // speed from before the brake.
        if (ih::Slider* s = SliderControl.get()) s->setValue(player->targetspeed);
    }
    // The application coming back, or anything else, never frees a held state.
    if (stateHoldsTime()) setTimeScale(0.f);
}

void GamemanagerRace::onDisable() {
    // Drops the delayed ends of the race, so that a disabled manager does not open a panel or pay
    // a reward later.
    cancelInvoke("levelfaileddelay");
    cancelInvoke("levelcomplete");
    cancelInvoke("Fadeinfadeout");
}

// =====================================================================================
// [SECTION] Commands of this mode
// =====================================================================================

bool GamemanagerRace::modeCommand(const std::string& command) {
    if (command == "Pausedcar") {
        pause(pausedpanel, PauseStyle{true, false});
    } else if (command == "Resumecar") {
        resume(pausedpanel);
    } else {
        // False tells the caller that the command was not one of this mode's two.
        return false;  // the shared commands, or nothing
    }
    return true;
}

void GamemanagerRace::nextLevel() {
    IsAlreadyPaused = false;  // a load that fails must not leave play frozen
    nextLevelIndex();
}

// =====================================================================================
// [SECTION] Speed, brake and boost
// =====================================================================================

void GamemanagerRace::TrainSpeedControl() {
    ih::Slider* slider = SliderControl.get();
    if (!slider) return;
    const float value = slider->value;
    // Writes the target directly, so moving the slider during a boost replaces the boost speed.
    if (TrainData* t = train.get()) t->targetspeed = value;
    // Moving the slider ends the start prompt; it never restarts time behind a
    // pause or the completion panel.
    if (state_ == RaceState::StartPrompt) state_ = RaceState::Racing;
    if (!stateHoldsTime() && !IsAlreadyPaused) setTimeScale(1.f);
    // Sounds change at the two exact values only. Anything between them leaves the sounds as they
    // are, so pulling away from 0 keeps the engine sound until cruise speed is reached.
    if (value == 0.f) {
        if (ih::AudioSource* a = EngineAudio.get()) a->play();
        if (ih::AudioSource* a = WheelAudio.get()) a->stop();
    } else if (value == kCruiseSpeed) {
        if (ih::AudioSource* a = EngineAudio.get()) a->stop();
        if (ih::AudioSource* a = WheelAudio.get()) a->play();
    }
}

// Stores the button's state; afterFrame does the braking, frame by frame, for as long as it is
// true.
void GamemanagerRace::BrakeBtn(bool value) { brake = value; }

// Arms the boost. TrainBoost uses it up and disables the button again, so each boost needs a new
// call of this.
void GamemanagerRace::boastbtnACtive() {
    showObject(BoasterImagefill, true);
    setBoostButton(true);
}

void GamemanagerRace::TrainBoost() {
    // A press after the finish, the crash or the loss must not speed the train up again.
    if (!raceOpen()) return;
    if (TrainData* t = train.get()) t->targetspeed = kBoostSpeed;
    showObject(BoasterImagedrain, true);
    showObject(BoasterImagefill, false);
    showObject(SpeedEffectimg, true);
    setBoostButton(false);
    cancelInvoke("TrainGo");  // a second boost counts its 6 s from now
    invoke("TrainGo", kBoostSeconds);
    // Keeps the time at which TrainGo is due, for boostReturnIn: a boost at 20 s gives 26.
    boostReturnAt_ = world().time().time + kBoostSeconds;
}

void GamemanagerRace::TrainGo() {
    // Normally dropped when the race ends; a direct call after the end changes nothing either.
    if (!raceOpen()) return;
    // -1 stands for no return pending. Code that cancels TrainGo has to reset this too, or
    // boostReturnIn would count down to a call that never comes.
    boostReturnAt_ = -1.0;
    // The train goes to cruise speed and not to the speed it had before, so one boosted from a
    // standstill keeps rolling afterwards.
    if (TrainData* t = train.get()) t->targetspeed = kCruiseSpeed;
    showObject(SpeedEffectimg, false);
}

void GamemanagerRace::boastbtnOff() {
    showObject(BoasterImagefill, false);
    showObject(BoasterImagedrain, false);
    setBoostButton(false);
}

void GamemanagerRace::TrainsStop() {
    // Without this a boost still running would set the stopped train back to cruise speed when its
    // 6 s are over.
    cancelInvoke("TrainGo");
    boostReturnAt_ = -1.0;
    if (TrainData* t = train.get()) t->targetspeed = 0.f;
}

// =====================================================================================
// [SECTION] Horn and cameras
// =====================================================================================

void GamemanagerRace::Honk(bool hornonoff) {
    ih::AudioSource& horn = *HornAudio;
    if (hornonoff) horn.play();
    else horn.stop();
}

void GamemanagerRace::Honkfunc(bool hornonff) { Honk(hornonff); }

void GamemanagerRace::cameraswitchnew() {
    auto* follow = cameraaon->getComponent<ih::SmoothFollowCamera>();
    // Raised before anything is switched, so a camera without the component leaves cameraswitch
    // and the view as they were.
    if (!follow) ih::throwFault("the camera " + cameraaon->path() + " has no SmoothFollowCamera");
    Came* orbit = cameraaon->getComponent<Came>();
    TrainManagerRace* events = world().findObjectOfType<TrainManagerRace>();
    // cameraswitch holds the view now on screen: 1 the chase view, 2 the orbit view, 0 the cab.
    // One call moves one step, 1 to 2 to 0 to 1, and another value changes nothing.
    if (cameraswitch == 1) {
        // The follow camera and the orbit camera are enabled in turn, so that the two do not steer
        // the same camera at once.
        follow->setEnabled(false);
        if (orbit) orbit->setEnabled(true);
        if (events) events->resetcame();
        // The touch panel is shown for the orbit view alone; the other two branches hide it.
        showObject(inputtouchcampanel, true);
        cameraswitch = 2;
    } else if (cameraswitch == 2) {
        follow->setEnabled(true);
        if (orbit) orbit->setEnabled(false);
        showObject(inputtouchcampanel, false);
        // A distance of 0.1 and a height of 0 put the follow camera practically on its target,
        // which makes it the cab view.
        follow->setDistance(kCabDistance);
        follow->setHeight(kCabHeight);
        if (events) events->frontcam();
        cameraswitch = 0;
    } else if (cameraswitch == 0) {
        follow->setEnabled(true);
        if (orbit) orbit->setEnabled(false);
        if (events) events->resetcame();
        showObject(inputtouchcampanel, false);
        // Back to 25 units behind and 8 above; the cab values would otherwise stay in the same
        // component.
        follow->setDistance(kChaseDistance);
        follow->setHeight(kChaseHeight);
        cameraswitch = 1;
    }
}

// =====================================================================================
// [SECTION] Completion, failure and loss
// =====================================================================================

void GamemanagerRace::raceEnded() {
    // Shared by the finish, the crash and the loss. Unlike TrainsStop it leaves the target speed
    // alone, so a train that has finished rolls on.
    cancelInvoke("TrainGo");
    boostReturnAt_ = -1.0;
}

float GamemanagerRace::boostReturnIn() const {
    // Callers can tell no boost (-1) from a return due now (0).
    if (boostReturnAt_ < 0.0) return -1.f;
    // With the return due at 26 s and the clock at 22 s this gives 4. The lower limit of 0 covers
    // a moment when the due time has passed but TrainGo has not run yet.
    return static_cast<float>(std::max(0.0, boostReturnAt_ - world().time().time));
}

// True only in the frame in which afterFrame applied the brake; the next frame number makes it
// false without a reset.
bool GamemanagerRace::brakeStepDone() const { return brakeFrame_ == world().time().frameCount; }

void GamemanagerRace::lvlcomp() {
    // Refused once the race has an outcome, so a second finish report or one after a crash leaves
    // the state alone. The panel and the reward wait for levelcomplete.
    if (!endLevel(Outcome::Completed)) return;
    state_ = RaceState::Finishing;
    raceEnded();
}

void GamemanagerRace::levelcomplete() {
    // The reward and the unlock below must be given once, so a call that does not settle as
    // completed stops here.
    if (!settle(Outcome::Completed)) return;
    ih::Prefs& prefs = world().prefs();
    // From here afterFrame holds time at 0, and moving the slider does not restart it.
    state_ = RaceState::Complete;
    // One past the stage just raced, which is the index of the next one: finishing index 4 passes
    // 5 to the unlock below.
    levelno = levelIndex_ + 1;
    if (ih::AudioSource* a = levelfinishaudio.get()) a->play();
    // The completion panel first; the rate prompt comes up over it in its turn.
    if (Levelcompletepanel) openBase(Levelcompletepanel);
    else showObject(Levelcompletepanel, true);  // logs the missing panel
    adcalls::showAdapbanner();
    adcalls::showRecBanner();
    // After the last stage there is no next one: with 11 stages the button goes at index 10.
    if (Levels.size() == levelIndex_ + 1) showObject(Nextbtn, false);
    progress::raiseIndexedUnlock(prefs, kRaceUnlock, levelno);
    ih::AudioListener::setVolume(0.f);
    // The return value feeds the third score label, so the coins must be added before that text is
    // written.
    const int balance = addCoins(kReward, nullptr);
    setText(scoretext, std::to_string(kReward));
    setText(scoretext3, std::to_string(balance));
    countCompletion(levelIndex_);
    setTimeScale(0.f);
}

void GamemanagerRace::levelFailed() {
    // A crash after the finish or the loss, or a second crash report, changes nothing.
    if (!raceOpen()) return;
    ih::AudioListener::setVolume(0.f);
    if (ih::AudioSource* a = CrashAudio.get()) a->play();
    // Stops the player's train; the rival's target speed is not touched.
    if (TrainData* t = train.get()) t->targetspeed = 0.f;
    raceEnded();
    endLevel(Outcome::Failed);
    // Time keeps running in this state, until levelfaileddelay opens the panel.
    state_ = RaceState::Failing;
}

void GamemanagerRace::levelfaileddelay() {
    // The later half of a crash: the panel opens only if the race still settles as failed.
    if (!settle(Outcome::Failed)) return;
    state_ = RaceState::Failed;
    show(gameplaypanel[1], true);
    adcalls::showRecBanner();
    adcalls::showAdapbanner();
}

void GamemanagerRace::RaceLost() {
    if (!raceOpen()) return;  // the player finished (or crashed) first
    // Settles at once, without the Failing state a crash goes through, and the failure panel opens
    // in this same call.
    settle(Outcome::Failed);
    state_ = RaceState::Lost;
    raceEnded();
    // Tells the stage as well as this manager's own RivalWin, since a stage has finish objects of
    // its own.
    if (levelData* stage = currentLevel.get()) stage->RivalWin();
    RivalWin();
    ih::AudioListener::setVolume(0.f);
    show(gameplaypanel[1], true);
}

void GamemanagerRace::Crash() {
    // Sound only: speed, state and outcome stay as they are. A crash that ends the race goes
    // through levelFailed.
    if (ih::AudioSource* a = CrashAudio.get()) a->play();
}

void GamemanagerRace::PlayerWin() {
    // With its detector off, the rival can no longer set off a finish there.
    showObject(Rivaldetect, false);
    // The stage's own rival finish too: a rival arriving later must not lose
    // the race for the player.
    if (levelData* stage = currentLevel.get())
        if (ih::SceneObject* o = stage->Rivaldetect.get()) o->setActive(false);
}

// The counterpart of PlayerWin: takes away the player's finish once the rival has won.
void GamemanagerRace::RivalWin() { showObject(Stagedetect, false); }

void GamemanagerRace::Fadeinfadeout() { showObject(fadeinfadeoutpanel, false); }

void GamemanagerRace::indictorspeedRace(bool) {}

// =====================================================================================
// [SECTION] Small pieces
// =====================================================================================

void GamemanagerRace::setActiveAt(const ih::Array<ih::Ref<ih::SceneObject>>& list, int index,
                                  bool on) {
    // A bad index and an empty entry end the same way, in a log line and no change. SetEnviornment
    // can therefore walk ControlPanels by the length of Levels even if that list is shorter.
    ih::SceneObject* o = list.inRange(index) ? list[index].get() : nullptr;
    if (o) o->setActive(on);
    else
        ih::logError("GamemanagerRace on {}: {}[{}] is missing", object().path(),
                     list.name() ? list.name() : "list", index);
}

void GamemanagerRace::showObject(const ih::Ref<ih::SceneObject>& o, bool on) const {
    // Takes the reference and not a plain pointer, so the message can give the name of the unset
    // field.
    if (ih::SceneObject* target = o.get()) target->setActive(on);
    else
        ih::logError("GamemanagerRace on {}: {} is not set", object().path(),
                     o.name() ? o.name() : "an object");
}

void GamemanagerRace::setText(const ih::Ref<ih::Label>& label, const std::string& text) const {
    // A missing label costs its text and a log line; the caller's remaining steps still run.
    if (ih::Label* l = label.get()) l->setText(text);
    else
        ih::logError("GamemanagerRace on {}: {} is not set", object().path(),
                     label.name() ? label.name() : "a label");
}

void GamemanagerRace::setBoostButton(bool interactable) const {
    // Changes whether the button can be pressed, not whether it is seen.
    if (ih::Button* b = boastbtn.get()) b->interactable = interactable;
    else ih::logError("GamemanagerRace on {}: boastbtn is not set", object().path());
}

}  // namespace game
