// [SECTION] Registration

#include "engine/core/ReflectionCodec.h"
// [SECTION] Set-up
// [SECTION] Commands of this mode
// [SECTION] Counting, completion and failure
// [SECTION] Small pieces

#include "game/station/GamemanagerStation.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/common/AdCalls.h"
#include "game/common/MenuStatics.h"
#include "game/common/Progress.h"
#include "game/common/ProgressKeys.h"
#include "game/station/levelscript.h"
#include "game/station/trainController.h"

namespace game {

namespace {

constexpr const char* kRaceScene = "TrainRacescene";

constexpr float kStartDelay = 4.f;  // set-up to the first release sequence
// The last arrival to lvlcomp; lvlcomp to the panel is the flow's completion delay.
constexpr float kArrivalToLvlcomp = 2.f;
constexpr float kFinishVolume = 0.7f;
constexpr float kArrived = 0.98f;  // relative position that counts as the end of the route
constexpr int kReward = 500;
// Completing with this many traffic levels open offers the race mode.
constexpr int kRaceNoticeAt = 5;

// "UnlockTrafficlevels" is an index: 13 opens the last of the 14 levels.
constexpr progress::IndexedUnlock kTrafficUnlock{
    keys::UnlockTrafficlevels, 12,
    "Levelno =", "LEVELUNLOCKcompleteBefore =", "LEVELUNLOCKcompleteAfter ="};

// This scene is build index 4: the completion panel 2 s after lvlcomp, the
// failure panel 1.5 s after a collision, the rate prompt after the levels with
// index 4, 9 and 11, every time.
FlowRules stationFlow() {
    FlowRules r;
    r.sceneBuildIndex = 4;
    r.completionDelay = 2.f;
    r.failureDelay = 1.5f;
    // The indices count from 0, so the player sees the prompt after levels 5, 10 and 12.
    // levelcomplete must therefore hand countCompletion the index, not the one-based number.
    r.ratePrompt = {progress::RatePromptRule::Counting::LevelIndex, {4, 9, 11}};
    return r;
}

}  // namespace

// =====================================================================================
// [SECTION] Registration
// =====================================================================================

GamemanagerStation::GamemanagerStation() : SceneManager(stationFlow()) {}

void GamemanagerStation::reflect(ih::TypeBuilder<GamemanagerStation>& t) {
    reflectSceneManager(t);
    // The scene plays the 14 levels of the traffic-manager mode.
    t.field("Levels", &GamemanagerStation::Levels).minLength(14);
    t.field("ControlPanels", &GamemanagerStation::ControlPanels).parallelTo("Levels");
    t.field("GoPanel", &GamemanagerStation::GoPanel).parallelTo("Levels");
    t.field("mapSpawn", &GamemanagerStation::mapSpawn).parallelTo("Levels");
    t.field("Traincounttxt", &GamemanagerStation::Traincounttxt);
    t.field("Traincountertxt", &GamemanagerStation::Traincountertxt);
    t.field("leveltext", &GamemanagerStation::leveltext);
    t.field("scoretext", &GamemanagerStation::scoretext);
    t.field("scoretext1", &GamemanagerStation::scoretext1);
    t.field("Nextbtn", &GamemanagerStation::Nextbtn);
    t.field("lvlcmpEffect1", &GamemanagerStation::lvlcmpEffect1);
    t.field("lvlcmpEffect2", &GamemanagerStation::lvlcmpEffect2);
    t.field("levelfinishaudio", &GamemanagerStation::levelfinishaudio);
    t.field("finish", &GamemanagerStation::finish);
    t.field("Musicaudio", &GamemanagerStation::Musicaudio);
    t.field("pausedpanel", &GamemanagerStation::pausedpanel);
    t.field("RaceModeNoticePlay", &GamemanagerStation::RaceModeNoticePlay);
    t.field("StartStageCount", &GamemanagerStation::StartStageCount);
    t.field("tutorialslidertrigger", &GamemanagerStation::tutorialslidertrigger);
    t.state("currentLevel", &GamemanagerStation::currentLevel);
    t.state("levelno", &GamemanagerStation::levelno);
    t.state("traincount", &GamemanagerStation::traincount);
    t.state("counter", &GamemanagerStation::counter);
    t.state("increase", &GamemanagerStation::increase);
    t.state("levelIndex", &GamemanagerStation::levelIndex_);

    t.method("SetEnviornment", &GamemanagerStation::SetEnviornment);
    t.method("startLevel", &GamemanagerStation::startLevel);
    // CheckTrainCounter has two overloads, so the cast is needed to choose one. The registered one
    // takes the car's object and passes its follower on to the other.
    t.method("CheckTrainCounter", static_cast<void (GamemanagerStation::*)(ih::SceneObject*)>(
                                      &GamemanagerStation::CheckTrainCounter));
    t.method("lvlcomp", &GamemanagerStation::lvlcomp);
    t.method("levelcomplete", &GamemanagerStation::levelcomplete);
    t.method("levelFailed", &GamemanagerStation::levelFailed);
    t.method("levelfaileddelay", &GamemanagerStation::levelfaileddelay);
    t.method("increaseSpeed", &GamemanagerStation::increaseSpeed);
    t.method("RMfunc", &GamemanagerStation::RMfunc);
    t.method("TMplaybackbtn", &GamemanagerStation::TMplaybackbtn);
}

// =====================================================================================
// [SECTION] Set-up
// =====================================================================================

void GamemanagerStation::onCreate() {
    stopBusy();
    // Normal speed matches `increase`, which starts false; both are in place before SetEnviornment
    // schedules the first release.
    setTimeScale(1.f);
    SetEnviornment();
    if (Musicaudio) applyMusicSetting({&Musicaudio});
}

// An index past the end and an empty slot are treated alike: one error naming the list and entry,
// such as GoPanel[3]. SetEnviornment calls this for every level, so a gap shows up in the log even
// when another level is played.
void GamemanagerStation::setActiveAt(const ih::Array<ih::Ref<ih::SceneObject>>& list, int index,
                                     bool on, const char* field) {
    ih::SceneObject* o = list.inRange(index) ? list[index].get() : nullptr;
    if (o) o->setActive(on);
    else ih::logError("GamemanagerStation on {}: {}[{}] is missing", object().path(), field, index);
}

void GamemanagerStation::SetEnviornment() {
    // Everything is switched off before the chosen level is switched on, so the result does not
    // depend on which levels the scene was saved with active.
    for (int i = 0; i < Levels.size(); ++i) {
        if (levelscript* level = Levels[i].get()) level->object().setActive(false);
        setActiveAt(ControlPanels, i, false, "ControlPanels");
        setActiveAt(GoPanel, i, false, "GoPanel");
        setActiveAt(mapSpawn, i, false, "mapSpawn");
    }

    ih::Prefs& prefs = world().prefs();
    const int stored = prefs.getInt(keys::currentlevel);
    ih::logDebug("SetenvironmentLevelStart={}", stored);
    // This return must come before the clamp: with no levels the upper bound would be -1, below
    // the lower bound 0, and std::clamp is undefined for that.
    if (Levels.empty()) {
        ih::logError("GamemanagerStation on {}: Levels is empty; there is no level to play",
                     object().path());
        return;
    }
    // With 14 levels the valid range is 0 to 13: a stored 20 becomes 13 and a stored -1 becomes 0.
    levelIndex_ = std::clamp(stored, 0, Levels.size() - 1);
    if (levelIndex_ != stored) {
        ih::logWarning(
            "GamemanagerStation on {}: \"currentlevel\" {} is not one of this scene's "
            "levels 0 to {}; playing level {}",
            object().path(), stored, Levels.size() - 1, levelIndex_);
        prefs.setInt(keys::currentlevel, levelIndex_);
    }
    levelno = levelIndex_;

    currentLevel = Levels[levelIndex_];
    if (levelscript* level = currentLevel.get()) level->object().setActive(true);
    else
        ih::logError("GamemanagerStation on {}: Levels[{}] is not set", object().path(),
                     levelIndex_);
    setActiveAt(ControlPanels, levelIndex_, true, "ControlPanels");
    setActiveAt(GoPanel, levelIndex_, true, "GoPanel");
    setActiveAt(mapSpawn, levelIndex_, true, "mapSpawn");
    setText(leveltext, std::to_string(levelIndex_ + 1));
    showObject(StartStageCount, true);
    // Scheduled before traincount is filled in below, which works because startLevel runs 4 s
    // later and not within this call.
    invoke("startLevel", kStartDelay);

    if (const levelscript* level = currentLevel.get()) {
        // The goal is the number of entries in `Train`. If the level is not set, traincount stays
        // 0, but startLevel returns at its null check before it could take that 0 as a finished
        // level.
        traincount = level->Train.size();
        checkLevelData(*level);
    }
    TrainCountText();
}

// The errors are logged and nothing more; the level is played with the data it has.
void GamemanagerStation::checkLevelData(const levelscript& level) const {
    for (const std::string& e : level.dataErrors())
        ih::logError("levelscript on {} (level {}): {}", level.object().path(), levelIndex_, e);
}

void GamemanagerStation::startLevel() {
    levelscript* level = currentLevel.get();
    if (!level) return;
    // The arrival test in CheckTrainCounter runs when a train reports in, so a level with no
    // trains would not reach it. That is why the zero case is settled here, right after the
    // release.
    level->spawnTrain();
    // Nothing to bring in: the level is done, rather than waiting for ever.
    if (traincount == 0) allTrainsIn();
}

void GamemanagerStation::TrainCountText() {
    setText(Traincounttxt, std::to_string(traincount));
    setText(Traincountertxt, std::to_string(counter));
}

// =====================================================================================
// [SECTION] Commands of this mode
// =====================================================================================

bool GamemanagerStation::modeCommand(const std::string& command) {
    // The result tells whether the command belongs to this mode. "Carpanels" matches no action but
    // still returns true, so it counts as handled; any unknown text returns false.
    if (command == "Pausedcar") {
        pause(pausedpanel, PauseStyle{false, false});
    } else if (command == "Resumecar") {
        resume(pausedpanel, false);
    } else if (command == "Resumetut") {
        // Restores the time scale alone, without touching a panel. It goes through resumeTime, so
        // a player who had fast-forward on returns to 2 and not to 1.
        resumeTime();
    } else if (command != "Carpanels") {
        return false;  // the shared commands, or nothing
    }
    return true;
}

void GamemanagerStation::resumeTime() { setTimeScale(increase ? 2.f : 1.f); }

void GamemanagerStation::nextLevel() {
    ih::logDebug("OnNExt Levelstart{}", world().prefs().getInt(keys::currentlevel));
    IsAlreadyPaused = false;  // a load that fails must not leave play frozen
    nextLevelIndex();
}

void GamemanagerStation::increaseSpeed() {
    // The flag is what resumeTime reads after a pause, so it has to change together with the time
    // scale. Switching fast-forward off does not bring the slider hint back.
    increase = !increase;
    if (increase) {
        setTimeScale(2.f);
        showObject(tutorialslidertrigger, false);
    } else {
        setTimeScale(1.f);
    }
}

void GamemanagerStation::RMfunc(int levelnums) {
    showObject(RaceModeNoticePlay, false);
    show(gameplaypanel[3], true);
    // The chosen level is written to both the menu static and the stored key before the scene
    // load. The key is the one this scene reads in SetEnviornment, so the traffic level stored
    // there is overwritten.
    MenuStatics::LevelnumbersRace = levelnums;
    world().prefs().setInt(keys::currentlevel, levelnums);
    world().loadScene(kRaceScene);
    // levelcomplete sets the listener's volume to 0 before the race notice is offered; it is
    // brought back to 1 here for the race.
    ih::AudioListener::setVolume(1.f);
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
}

void GamemanagerStation::TMplaybackbtn() { showObject(RaceModeNoticePlay, false); }

// =====================================================================================
// [SECTION] Counting, completion and failure
// =====================================================================================

void GamemanagerStation::CheckTrainCounter(ih::SceneObject* car) {
    // A null car and a car without a follower both end as a null follower and share the error
    // below, which prints "nothing" for the null car.
    ih::SplineFollower* follower = car ? car->getComponent<ih::SplineFollower>() : nullptr;
    if (!follower) {
        ih::logError(
            "GamemanagerStation on {}: CheckTrainCounter was given {}, which has no SplineFollower",
            object().path(), car ? car->path() : std::string("nothing"));
        return;
    }
    CheckTrainCounter(*follower);
}

// Finds the train in two steps: it climbs from the car's object through its parents and takes the
// first trainController met, then asks the current level's trains whether one of them lists the
// car. Null means that neither step found a train.
trainController* GamemanagerStation::trainOf(ih::SplineFollower& car) const {
    for (const ih::SceneObject* o = &car.object(); o; o = o->parent())
        if (auto* t = o->getComponent<trainController>()) return t;
    // Bound on a car other than the one that carries the train's component.
    if (const levelscript* level = currentLevel.get())
        for (const auto& t : level->TrainEngines)
            if (t && t->hasCar(&car)) return t.get();
    return nullptr;
}

void GamemanagerStation::CheckTrainCounter(ih::SplineFollower& currentspline) {
    // A report at 0.97 is ignored without a log, while 0.98 counts. The tests run from here down
    // before anything changes, so a rejected report leaves the counter, the list and the train as
    // they were.
    if (currentspline.relativePosition() < kArrived) return;
    if (outcomeDecided()) return;
    trainController* train = trainOf(currentspline);
    if (!train) {
        ih::logError(
            "GamemanagerStation on {}: {} reached the end of its route but belongs to no train",
            object().path(), currentspline.object().path());
        return;
    }
    // The comparison is by train, not by car: if a second car of the same train reports in,
    // trainOf gives the same controller and the call ends here.
    if (std::any_of(counted_.begin(), counted_.end(),
                    [train](const auto& t) { return t.get() == train; }))
        return;
    // The train is listed before it is deactivated and counted, so a further report for it is
    // already recognised as a repeat.
    counted_.push_back(train);

    train->DeactivateTrain();
    ++counter;
    TrainCountText();
    if (levelscript* level = currentLevel.get()) level->TrainPlusOnefunc(&train->object());
    // With traincount 3, the arrivals bring the counter to 1, 2 and 3, and the third one completes
    // the level. The label and the level's own step are updated before that.
    if (counter >= traincount) allTrainsIn();
}

void GamemanagerStation::allTrainsIn() {
    // The last arrival decides the level; a collision after it changes nothing.
    if (!decide(Outcome::Completed)) return;
    showObject(lvlcmpEffect1, true);
    showObject(lvlcmpEffect2, true);
    if (ih::AudioSource* audio = levelfinishaudio.get()) audio->playOneShot(finish, kFinishVolume);
    // The completion panel comes 4 s after the last arrival: 2 s here, then the 2 s completion
    // delay that lvlcomp adds.
    invoke("lvlcomp", kArrivalToLvlcomp);
}

void GamemanagerStation::lvlcomp() {
    if (outcome() == Outcome::Failed) {
        ih::logWarning(
            "GamemanagerStation on {}: lvlcomp after the level was lost; nothing follows",
            object().path());
        return;
    }
    // The result is ignored on purpose of both routes: after allTrainsIn the outcome is already
    // Completed, while a direct call by the registered name decides it here. completionScheduled_
    // then keeps a second call from scheduling levelcomplete again.
    decide(Outcome::Completed);
    if (completionScheduled_) return;
    completionScheduled_ = true;
    invoke("levelcomplete", rules().completionDelay);
}

void GamemanagerStation::levelcomplete() {
    // The gate for the reward and the unlock: when settle refuses, the call ends before any coins,
    // stored values or panels are touched.
    if (!settle(Outcome::Completed)) return;
    ih::Prefs& prefs = world().prefs();

    // levelno turns one-based here while levelIndex_ keeps the index. After the level with index 4
    // it is 5, which is also the index of the next level, and that is the value handed to the
    // unlock below.
    levelno = levelIndex_ + 1;
    // One panel at a time: the completion panel, then the rate prompt, then the
    // race mode's notice.
    openBase(gameplaypanel[0]);
    adcalls::showRecBanner();
    adcalls::showAdapbanner();
    // With 14 levels this holds for index 13, the last one, which has no next level to offer.
    if (Levels.size() == levelIndex_ + 1) showObject(Nextbtn, false);

    ih::logDebug("LEVELUNLOCKTM FIrst ={}", prefs.getInt(keys::UnlockTrafficlevels));
    progress::raiseIndexedUnlock(prefs, kTrafficUnlock, levelno);
    // Read after the raise, so an unlock made by this very completion counts. The test is on the
    // stored value and not on a change, so replaying a level while the value stands at 5 brings
    // the notice again, and at 6 it does not.
    const bool raceNotice = prefs.getInt(keys::UnlockTrafficlevels) == kRaceNoticeAt;

    ih::AudioListener::setVolume(0.f);
    const int balance = addCoins(kReward, nullptr);
    setText(scoretext, std::to_string(kReward));
    setText(scoretext1, std::to_string(balance));
    // Called before the notice is queued, which gives the rate prompt its place ahead of the race
    // notice.
    countCompletion(levelIndex_);
    if (raceNotice) {
        if (RaceModeNoticePlay) openInTurn(RaceModeNoticePlay);
        else showObject(RaceModeNoticePlay, true);  // logs the missing notice
    }
    // Fast-forward may still have the time scale at 2; `increase` itself is left as it is.
    setTimeScale(1.f);
}

void GamemanagerStation::levelFailed() {
    // Both trains of a collision report it, and a crash after the last arrival
    // must not take the win away: only the first decision counts.
    if (outcome() != Outcome::Open) return;
    // Fast-forward ends before endLevel is called, so the time scale is already 1 when the failure
    // step is set up.
    setTimeScale(1.f);
    ih::AudioListener::setVolume(0.f);
    if (levelscript* level = currentLevel.get()) {
        // Every train of the level is halted, not just the two that met; empty entries are
        // skipped.
        for (const auto& t : level->TrainEngines)
            if (trainController* train = t.get()) train->StopTrain();
        level->holdRelease();
    }
    endLevel(Outcome::Failed);
}

void GamemanagerStation::levelfaileddelay() {
    // The trains were halted in levelFailed but are deactivated in this later step, after the
    // failure panel is shown. A call that settle refuses does neither.
    if (!settle(Outcome::Failed)) return;
    show(gameplaypanel[1], true);
    adcalls::showAdapbanner();
    adcalls::showRecBanner();
    if (levelscript* level = currentLevel.get()) level->DeactivateAllTrain();
}

// =====================================================================================
// [SECTION] Small pieces
// =====================================================================================

void GamemanagerStation::showObject(const ih::Ref<ih::SceneObject>& o, bool on) const {
    // The reference supplies its own name for the error, so callers need not pass one; setText
    // does the same for labels.
    if (ih::SceneObject* target = o.get()) target->setActive(on);
    else ih::logError("GamemanagerStation on {}: {} is not set", object().path(), o.name());
}

void GamemanagerStation::setText(const ih::Ref<ih::Label>& label, const std::string& text) const {
    if (ih::Label* l = label.get()) l->setText(text);
    else ih::logError("GamemanagerStation on {}: {} is not set", object().path(), label.name());
}

}  // namespace game
