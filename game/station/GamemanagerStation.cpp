// [SECTION] Registration
// [SECTION] Set-up
// [SECTION] Commands of this mode
// [SECTION] Counting, completion and failure
// [SECTION] Shared level flow

#include "game/station/GamemanagerStation.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "game/common/AdCalls.h"
#include "game/common/MenuStatics.h"
#include "game/station/levelscript.h"
#include "game/station/trainController.h"

namespace game {

namespace {

// The scenes' build order: the main menu is 1, this scene 4.
constexpr int kMainMenuIndex = 1;
constexpr int kThisSceneIndex = 4;
constexpr const char* kRaceScene = "TrainRacescene";
constexpr const char* kStorePage = "https://ironhorse.example/store";

constexpr float kStartDelay = 4.f;     // set-up to the first release sequence
constexpr float kCompleteDelay = 2.f;  // last arrival to lvlcomp, and lvlcomp to the panel
constexpr float kFailDelay = 1.5f;     // collision to the failure panel
constexpr float kFinishVolume = 0.7f;
constexpr float kArrived = 0.98f;  // relative position that counts as the end of the route
constexpr int kReward = 500;
// "UnlockTrafficlevels" is an index: 13 opens the last of the 14 levels.
constexpr int kUnlockRaisedUpTo = 12;
// Completing with this many traffic levels open offers the race mode.
constexpr int kRaceNoticeAt = 5;

bool ratePromptAfterLevel(int index) {
    return index == 4 || index == 9 || index == 11;
}

}  // namespace

// =====================================================================================
// [SECTION] Registration
// =====================================================================================

void GamemanagerStation::reflect(ih::TypeBuilder<GamemanagerStation>& t) {
    t.field("gameplaypanel", &GamemanagerStation::gameplaypanel).minLength(4);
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
    t.field("rateuspanel", &GamemanagerStation::rateuspanel);
    t.field("RaceModeNoticePlay", &GamemanagerStation::RaceModeNoticePlay);
    t.field("StartStageCount", &GamemanagerStation::StartStageCount);
    t.field("tutorialslidertrigger", &GamemanagerStation::tutorialslidertrigger);
    t.state("currentLevel", &GamemanagerStation::currentLevel);
    t.state("levelno", &GamemanagerStation::levelno);
    t.state("traincount", &GamemanagerStation::traincount);
    t.state("counter", &GamemanagerStation::counter);
    t.state("IsAlreadyPaused", &GamemanagerStation::IsAlreadyPaused);
    t.state("increase", &GamemanagerStation::increase);
    t.state("levelIndex", &GamemanagerStation::levelIndex_);

    t.method("GameplayController", &GamemanagerStation::GameplayController);
    t.method("SetEnviornment", &GamemanagerStation::SetEnviornment);
    t.method("startLevel", &GamemanagerStation::startLevel);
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
    setTimeScale(1.f);
    SetEnviornment();
    const int music = world().prefs().getInt("Musiconoff");
    if ((music == 0 || music == 1) && Musicaudio) Musicaudio->mute = music == 1;
}

void GamemanagerStation::setActiveAt(const ih::Array<ih::Ref<ih::SceneObject>>& list, int index,
                                     bool on, const char* field) {
    ih::SceneObject* o = list.inRange(index) ? list[index].get() : nullptr;
    if (o)
        o->setActive(on);
    else
        ih::logError("GamemanagerStation on {}: {}[{}] is missing", object().path(), field, index);
}

void GamemanagerStation::SetEnviornment() {
    for (int i = 0; i < Levels.size(); ++i) {
        if (levelscript* level = Levels[i].get()) level->object().setActive(false);
        setActiveAt(ControlPanels, i, false, "ControlPanels");
        setActiveAt(GoPanel, i, false, "GoPanel");
        setActiveAt(mapSpawn, i, false, "mapSpawn");
    }

    ih::Prefs& prefs = world().prefs();
    const int stored = prefs.getInt("currentlevel");
    ih::logDebug("SetenvironmentLevelStart={}", stored);
    if (Levels.empty()) {
        ih::logError("GamemanagerStation on {}: Levels is empty; there is no level to play",
                     object().path());
        return;
    }
    levelIndex_ = std::clamp(stored, 0, Levels.size() - 1);
    if (levelIndex_ != stored) {
        ih::logWarning("GamemanagerStation on {}: \"currentlevel\" {} is not one of this scene's "
                       "levels 0 to {}; playing level {}",
                       object().path(), stored, Levels.size() - 1, levelIndex_);
        prefs.setInt("currentlevel", levelIndex_);
    }
    levelno = levelIndex_;

    currentLevel = Levels[levelIndex_];
    if (levelscript* level = currentLevel.get())
        level->object().setActive(true);
    else
        ih::logError("GamemanagerStation on {}: Levels[{}] is not set", object().path(),
                     levelIndex_);
    setActiveAt(ControlPanels, levelIndex_, true, "ControlPanels");
    setActiveAt(GoPanel, levelIndex_, true, "GoPanel");
    setActiveAt(mapSpawn, levelIndex_, true, "mapSpawn");
    setText(leveltext, std::to_string(levelIndex_ + 1));
    show(StartStageCount, true);
    invoke("startLevel", kStartDelay);

    if (const levelscript* level = currentLevel.get()) {
        traincount = level->Train.size();
        checkLevelData(*level);
    }
    TrainCountText();
}

void GamemanagerStation::checkLevelData(const levelscript& level) const {
    for (const std::string& e : level.dataErrors())
        ih::logError("levelscript on {} (level {}): {}", level.object().path(), levelIndex_, e);
}

void GamemanagerStation::startLevel() {
    levelscript* level = currentLevel.get();
    if (!level) return;
    level->spawnTrain();
    // Nothing to bring in: the level is done, rather than waiting for ever.
    if (traincount == 0 && !outcomeDecided()) allTrainsIn();
}

void GamemanagerStation::TrainCountText() {
    setText(Traincounttxt, std::to_string(traincount));
    setText(Traincountertxt, std::to_string(counter));
}

// =====================================================================================
// [SECTION] Commands of this mode
// =====================================================================================

void GamemanagerStation::GameplayController(const std::string& Gameplaybtn) {
    if (sharedCommand(Gameplaybtn)) return;
    if (Gameplaybtn == "Pausedcar") {
        setTimeScale(0.f);
        ih::AudioListener::setVolume(0.f);
        IsAlreadyPaused = true;
        show(pausedpanel, true);
    } else if (Gameplaybtn == "Resumecar") {
        setTimeScale(resumeScale());
        ih::AudioListener::setVolume(1.f);
        show(pausedpanel, false);
        IsAlreadyPaused = false;
    } else if (Gameplaybtn == "Resumetut") {
        setTimeScale(resumeScale());
    }
    // "Carpanels" and any other text: nothing.
}

void GamemanagerStation::increaseSpeed() {
    increase = !increase;
    if (increase) {
        setTimeScale(2.f);
        show(tutorialslidertrigger, false);
    } else {
        setTimeScale(1.f);
    }
}

void GamemanagerStation::RMfunc(int levelnums) {
    show(RaceModeNoticePlay, false);
    showPanel(3, true);
    MenuStatics::LevelnumbersRace = levelnums;
    world().prefs().setInt("currentlevel", levelnums);
    world().loadScene(kRaceScene);
    ih::AudioListener::setVolume(1.f);
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
}

void GamemanagerStation::TMplaybackbtn() {
    show(RaceModeNoticePlay, false);
}

void GamemanagerStation::selectNextLevel() {
    ih::Prefs& prefs = world().prefs();
    const int stored = prefs.getInt("currentlevel");
    ih::logDebug("OnNExt Levelstart{}", stored);
    prefs.setInt("currentlevel", stored + 1);
}

// =====================================================================================
// [SECTION] Counting, completion and failure
// =====================================================================================

void GamemanagerStation::CheckTrainCounter(ih::SceneObject* car) {
    ih::SplineFollower* follower = car ? car->getComponent<ih::SplineFollower>() : nullptr;
    if (!follower) {
        ih::logError(
            "GamemanagerStation on {}: CheckTrainCounter was given {}, which has no SplineFollower",
            object().path(), car ? car->path() : std::string("nothing"));
        return;
    }
    CheckTrainCounter(*follower);
}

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
    if (currentspline.relativePosition() < kArrived) return;
    if (outcomeDecided()) return;
    trainController* train = trainOf(currentspline);
    if (!train) {
        ih::logError(
            "GamemanagerStation on {}: {} reached the end of its route but belongs to no train",
            object().path(), currentspline.object().path());
        return;
    }
    if (std::any_of(counted_.begin(), counted_.end(),
                    [train](const auto& t) { return t.get() == train; }))
        return;
    counted_.push_back(train);

    train->DeactivateTrain();
    ++counter;
    TrainCountText();
    if (levelscript* level = currentLevel.get()) level->TrainPlusOnefunc(&train->object());
    if (counter >= traincount) allTrainsIn();
}

void GamemanagerStation::allTrainsIn() {
    if (!settle(Outcome::Won)) return;
    show(lvlcmpEffect1, true);
    show(lvlcmpEffect2, true);
    if (ih::AudioSource* audio = levelfinishaudio.get()) audio->playOneShot(finish, kFinishVolume);
    invoke("lvlcomp", kCompleteDelay);
}

void GamemanagerStation::lvlcomp() {
    if (!settle(Outcome::Won)) {
        ih::logWarning(
            "GamemanagerStation on {}: lvlcomp after the level was lost; nothing follows",
            object().path());
        return;
    }
    if (completionScheduled_) return;
    completionScheduled_ = true;
    invoke("levelcomplete", kCompleteDelay);
}

void GamemanagerStation::levelcomplete() {
    if (!settle(Outcome::Won) || completed_) return;
    completed_ = true;
    ih::Prefs& prefs = world().prefs();

    levelno = levelIndex_ + 1;
    showPanel(0, true);
    adcalls::showRecBanner();
    adcalls::showAdapbanner();
    if (Levels.size() == levelIndex_ + 1) show(Nextbtn, false);

    unlockNextLevel();
    if (prefs.getInt("UnlockTrafficlevels") == kRaceNoticeAt) show(RaceModeNoticePlay, true);

    ih::AudioListener::setVolume(0.f);
    const int balance = addCoins(kReward);
    setText(scoretext, std::to_string(kReward));
    setText(scoretext1, std::to_string(balance));
    prefs.setInt("Rateus", prefs.getInt("Rateus") + 1);
    if (ratePromptAfterLevel(levelIndex_)) showRatePrompt();
    setTimeScale(1.f);
}

void GamemanagerStation::unlockNextLevel() {
    ih::Prefs& prefs = world().prefs();
    const int unlocked = prefs.getInt("UnlockTrafficlevels");
    ih::logDebug("LEVELUNLOCKTM FIrst ={}", unlocked);
    if (unlocked >= levelno) return;
    ih::logDebug("Levelno ={}", levelno);
    if (unlocked > kUnlockRaisedUpTo) return;
    ih::logDebug("LEVELUNLOCKcompleteBefore ={}", unlocked);
    prefs.setInt("UnlockTrafficlevels", unlocked + 1);
    ih::logDebug("LEVELUNLOCKcompleteAfter ={}", unlocked + 1);
}

void GamemanagerStation::levelFailed() {
    // Both trains of a collision report it, and a crash after the last arrival
    // must not take the win away: only the first decision counts.
    if (outcomeDecided() || !settle(Outcome::Lost)) return;
    setTimeScale(1.f);
    ih::AudioListener::setVolume(0.f);
    if (levelscript* level = currentLevel.get()) {
        for (const auto& t : level->TrainEngines)
            if (trainController* train = t.get()) train->StopTrain();
        level->holdRelease();
    }
    invoke("levelfaileddelay", kFailDelay);
}

void GamemanagerStation::levelfaileddelay() {
    if (!decided(Outcome::Lost) || failureShown_) return;
    failureShown_ = true;
    showPanel(1, true);
    adcalls::showAdapbanner();
    adcalls::showRecBanner();
    if (levelscript* level = currentLevel.get()) level->DeactivateAllTrain();
}

// =====================================================================================
// [SECTION] Shared level flow
// =====================================================================================
// Mode hooks: the scene's own build index (kThisSceneIndex, kMainMenuIndex and
// kStorePage above), resumeScale() and selectNextLevel().

float GamemanagerStation::resumeScale() const {
    return increase ? 2.f : 1.f;
}

bool GamemanagerStation::settle(Outcome o) {
    if (outcome_ == Outcome::Open) outcome_ = o;
    return outcome_ == o;
}

bool GamemanagerStation::sharedCommand(const std::string& command) {
    if (command == "Paused")
        pausePlay();
    else if (command == "Resume")
        resumePlay();
    else if (command == "Restart")
        restartScene();
    else if (command == "Next")
        nextLevel();
    else if (command == "Home")
        goHome();
    else if (command == "Rateus")
        rateNow();
    else if (command == "Laternow")
        hideRatePrompt();
    else
        return false;
    return true;
}

void GamemanagerStation::pausePlay() {
    adcalls::showAdapbanner();
    adcalls::showRecBanner();
    setTimeScale(0.f);
    ih::AudioListener::setVolume(0.f);
    IsAlreadyPaused = true;
    ih::Prefs& prefs = world().prefs();
    prefs.setInt("pausecounter", prefs.getInt("pausecounter") + 1);
    showPanel(2, true);
}

void GamemanagerStation::resumePlay() {
    setTimeScale(resumeScale());
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
    showPanel(2, false);
    ih::AudioListener::setVolume(1.f);
    IsAlreadyPaused = false;
}

void GamemanagerStation::restartScene() {
    setTimeScale(1.f);
    adcalls::hideRecBanner();
    adcalls::hideadapBanner();
    ih::AudioListener::setVolume(1.f);
    startBusy();
    IsAlreadyPaused = false;
    showPanel(3, true);
    world().loadScene(kThisSceneIndex);
}

void GamemanagerStation::nextLevel() {
    setTimeScale(1.f);
    ih::AudioListener::setVolume(1.f);
    adcalls::hideRecBanner();
    adcalls::hideadapBanner();
    adcalls::showInterstitial();
    showPanel(3, true);
    IsAlreadyPaused = false;  // a load that fails must not leave play frozen
    selectNextLevel();
    world().loadScene(kThisSceneIndex);
}

void GamemanagerStation::goHome() {
    startBusy();
    setTimeScale(1.f);
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
    adcalls::showInterstitial();
    showPanel(3, true);
    IsAlreadyPaused = false;
    world().prefs().setInt("IsNext", 0);
    world().loadScene(kMainMenuIndex);
}

void GamemanagerStation::rateNow() {
    world().prefs().setInt("oncetimeshow", 1);
    if (auto* device = world().findService<ih::Device>()) device->openUrl(kStorePage);
    hideRatePrompt();
}

void GamemanagerStation::hideRatePrompt() {
    show(rateuspanel, false);
}

void GamemanagerStation::showRatePrompt() {
    show(rateuspanel, true);
}

void GamemanagerStation::onLateUpdate() {
    if (IsAlreadyPaused) setTimeScale(0.f);
}

void GamemanagerStation::onApplicationPause(bool paused) {
    // Coming back restores normal speed even with fast-forward on; the flag stays.
    setTimeScale(paused || IsAlreadyPaused ? 0.f : 1.f);
}

void GamemanagerStation::setTimeScale(float scale) {
    world().time().timeScale = scale;
}

int GamemanagerStation::addCoins(int amount) {
    ih::Prefs& prefs = world().prefs();
    const int balance = prefs.getInt("Cashscore") + amount;
    prefs.setInt("Cashscore", balance);
    return balance;
}

void GamemanagerStation::startBusy() {
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->start();
}

void GamemanagerStation::stopBusy() {
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->stop();
}

void GamemanagerStation::show(const ih::Ref<ih::SceneObject>& o, bool on) const {
    if (ih::SceneObject* target = o.get())
        target->setActive(on);
    else
        ih::logError("GamemanagerStation on {}: {} is not set", object().path(), o.name());
}

void GamemanagerStation::showPanel(int index, bool on) const {
    if (ih::SceneObject* panel =
            gameplaypanel.inRange(index) ? gameplaypanel[index].get() : nullptr)
        panel->setActive(on);
    else
        ih::logError("GamemanagerStation on {}: gameplaypanel[{}] is not set", object().path(),
                     index);
}

void GamemanagerStation::setText(const ih::Ref<ih::Label>& label, const std::string& text) const {
    if (ih::Label* l = label.get())
        l->setText(text);
    else
        ih::logError("GamemanagerStation on {}: {} is not set", object().path(), label.name());
}

}  // namespace game
