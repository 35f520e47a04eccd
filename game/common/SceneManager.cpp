/*
 * Runs what the gameplay scenes share: panel commands, the time scale, the level's single outcome
 * and the prompts that follow it. GameplayController turns a command string into a pause, a
 * resume, a scene change or an answer to the rate prompt. endLevel fixes the outcome and schedules
 * the follow-up by method name, and settle lets that follow-up through once. After openBase,
 * prompts queue in waiting_ and onLateUpdate brings them up one at a time. IsAlreadyPaused ties
 * the parts together: while it is set, each late update forces time back to 0.
 */
#include "game/common/SceneManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "game/common/AdCalls.h"
#include "game/common/MenuStatics.h"
#include "game/common/ProgressKeys.h"
#include "game/common/StorePages.h"

namespace game {

// --- [SECTION] commands ------------------------------------------------------------------

void SceneManager::GameplayController(const std::string& command) {
    // The mode sees every command first; returning true keeps the shared handling below from
    // running, so a mode can replace a shared command as well as add its own.
    if (modeCommand(command)) return;
    if (command == "Paused") {
        pause(gameplaypanel[2], PauseStyle{});
    } else if (command == "Resume") {
        resume(gameplaypanel[2]);
    } else if (command == "Restart") {
        restart();
    } else if (command == "Home") {
        home();
    } else if (command == "Next") {
        nextLevel();
    } else if (command == "Rateus") {
        rateUs();
    } else if (command == "Laternow") {
        later();
    }
}

void SceneManager::pause(const ih::Ref<ih::SceneObject>& panel, PauseStyle style) {
    if (style.banners) {
        adcalls::showAdapbanner();
        adcalls::showRecBanner();
    }
    setTimeScale(0.f);
    IsAlreadyPaused = true;
    if (style.counted) {
        ih::Prefs& prefs = world().prefs();
        progress::addToCount(prefs, keys::pausecounter, 1);
    }
    ih::AudioListener::setVolume(0.f);
    show(panel, true);
}

void SceneManager::resume(const ih::Ref<ih::SceneObject>& panel, bool banners) {
    if (banners) {
        adcalls::hideadapBanner();
        adcalls::hideRecBanner();
    }
    resumeTime();
    show(panel, false);
    ih::AudioListener::setVolume(1.f);
    IsAlreadyPaused = false;
}

void SceneManager::resumeTime() { setTimeScale(1.f); }

void SceneManager::restart() {
    setTimeScale(1.f);
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
    startBusy();
    show(gameplaypanel[3], true);
    // Must be cleared along with the time scale, since onLateUpdate sets the scale to 0 for as
    // long as this flag is true.
    IsAlreadyPaused = false;
    ih::AudioListener::setVolume(1.f);
    world().loadScene(rules_.sceneBuildIndex);
}

void SceneManager::home() {
    startBusy();
    setTimeScale(1.f);
    show(gameplaypanel[3], true);
    world().prefs().setInt(keys::IsNext, 0);
    IsAlreadyPaused = false;
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
    adcalls::showInterstitial();
    world().loadScene(kMainMenuBuildIndex);
}

void SceneManager::nextCareerLevel(const levelsData& entry) {
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
    setTimeScale(1.f);
    adcalls::showInterstitial();
    startBusy();
    show(gameplaypanel[3], true);
    world().prefs().setInt(keys::IsNext, 1);
    IsAlreadyPaused = false;
    // Set before the load: the static survives the scene change and tells the next career scene
    // which level to run.
    MenuStatics::Levelnumberspass = entry.levelno;
    world().loadScene(entry.Scenename);
}

void SceneManager::nextLevelIndex() {
    setTimeScale(1.f);
    ih::AudioListener::setVolume(1.f);
    adcalls::hideRecBanner();
    adcalls::hideadapBanner();
    adcalls::showInterstitial();
    show(gameplaypanel[3], true);
    ih::Prefs& prefs = world().prefs();
    // The same scene is loaded again and finds its level through this key, so the new index has to
    // be stored first. The count saturates at 15.
    progress::addToCount(prefs, keys::currentlevel, 1);
    world().loadScene(rules_.sceneBuildIndex);
}

void SceneManager::rateUs() {
    world().prefs().setInt(keys::oncetimeshow, 1);
    if (auto* device = world().findService<ih::Device>())
        device->openUrl(std::string(store::kGamePage));
    show(rateuspanel, false);
}

void SceneManager::later() { show(rateuspanel, false); }

// --- [SECTION] time ----------------------------------------------------------------------

void SceneManager::onStart() {
    ih::Prefs& prefs = world().prefs();
    // An absent key would read as quality level 0, so the device keeps its current level instead.
    if (!prefs.hasKey(keys::QualitySetting)) return;
    if (auto* device = world().findService<ih::Device>())
        device->setQualityLevel(prefs.getInt(keys::QualitySetting));
}

void SceneManager::onLateUpdate() {
    // Prompts and the mode's own frame work run before the freeze below, so a time scale they set
    // cannot outlast an open pause.
    advanceTurns();
    afterFrame();
    // Nothing else may restart time behind an open pause panel.
    if (IsAlreadyPaused || holdsTime()) setTimeScale(0.f);
}

void SceneManager::onApplicationPause(bool paused) {
    // Fast-forward is not restored here, and the speed buttons stay as they
    // are; coming back on a completion or failure panel restarts time behind it
    // unless the mode holds it.
    setTimeScale(paused || IsAlreadyPaused || holdsTime() ? 0.f : 1.f);
}

void SceneManager::setTimeScale(float scale) { world().time().timeScale = scale; }

void SceneManager::fastForwardOn(const FastForward& hud) {
    // At slider value 0 the button does nothing; any value above it gives double speed. The slider
    // reference must be set.
    if (!(hud.slider->value > 0.f)) return;
    setTimeScale(2.f);
    show(hud.normal, true);
    show(hud.fast, false);
}

void SceneManager::fastForwardOff(const FastForward& hud) {
    setTimeScale(1.f);
    show(hud.normal, false);
    show(hud.fast, true);
}

void SceneManager::fastForwardSliderMoved(const FastForward& hud) {
    // Reaching 0 ends double speed. Other values leave the time scale and the normal button as
    // they are.
    if (hud.slider->value == 0.f) {
        setTimeScale(1.f);
        show(hud.normal, false);
    }
    show(hud.fast, true);
}

// --- [SECTION] the outcome ---------------------------------------------------------------

Outcome SceneManager::outcome() const {
    // Completion is tested first, so it wins should both flags be set.
    if (completionDecided) return Outcome::Completed;
    if (failureDecided) return Outcome::Failed;
    return Outcome::Open;
}

bool SceneManager::decide(Outcome o) {
    // The first outcome stands: once the level is completed or failed, later calls return false
    // and change nothing. Open itself cannot be decided.
    if (o == Outcome::Open || outcome() != Outcome::Open) return false;
    (o == Outcome::Completed ? completionDecided : failureDecided) = true;
    return true;
}

bool SceneManager::endLevel(Outcome o) {
    // Only the call that decides the outcome schedules a follow-up, so a second trigger cannot
    // start another timer.
    if (!decide(o)) return false;
    if (o == Outcome::Completed) invoke("levelcomplete", rules_.completionDelay);
    else invoke("levelfaileddelay", rules_.failureDelay);
    return true;
}

bool SceneManager::settle(Outcome o) {
    if (o == Outcome::Open || settled_) return false;
    // Also serves a level that ends without endLevel, by deciding the outcome here. After
    // endLevel(Completed), settle(Failed) returns false, the first settle(Completed) returns true
    // and any later one false.
    if (outcome() == Outcome::Open) decide(o);
    if (outcome() != o) return false;
    settled_ = true;
    return true;
}

// --- [SECTION] completion steps ----------------------------------------------------------

int SceneManager::addCoins(int amount, ih::Label* balance) {
    return progress::addCoins(world().prefs(), amount, balance);
}

bool SceneManager::countCompletion(int levelIndex) {
    // The count is raised before the rule is asked, so a stored 5 is tested as 6.
    const int completions = progress::countCompletion(world().prefs());
    if (!rules_.ratePrompt.due(completions, levelIndex)) return false;
    openInTurn(rateuspanel);
    return true;
}

// --- [SECTION] panels in turn ------------------------------------------------------------

void SceneManager::openBase(const ih::Ref<ih::SceneObject>& panel) {
    base_ = panel;
    // Restarting the clock makes the first waiting prompt appear kTurnDelay after this panel, not
    // after the level's start.
    turnClock_ = 0.f;
    show(panel, true);
}

void SceneManager::openInTurn(const ih::Ref<ih::SceneObject>& prompt) {
    // Without a base panel there is nothing to wait behind, so the prompt opens at once.
    if (!base_) {
        show(prompt, true);
        return;
    }
    waiting_.push_back(prompt);
}

bool SceneManager::inTurn(const ih::Ref<ih::SceneObject>& panel) const {
    const ih::SceneObject* p = panel.get();
    if (!p) return false;
    // The prompt now up counts only until it is closed, whereas a queued one counts although still
    // hidden.
    if (current_.get() == p) return p->activeSelf();
    for (const auto& w : waiting_)
        if (w.get() == p) return true;
    return !base_ && p->activeSelf();
}

void SceneManager::advanceTurns() {
    if (!base_) return;
    // Unscaled time keeps the queue moving while the time scale is 0.
    turnClock_ += world().time().unscaledDeltaTime;
    if (ih::SceneObject* up = current_.get()) {
        if (up->activeSelf()) return;  // the prompt waits for its answer
        // Answered: the next prompt at once.
        current_ = nullptr;
        // Filling the clock lets the check below pass in this same frame, so only the first prompt
        // waits out the delay.
        turnClock_ = kTurnDelay;
    }
    if (waiting_.empty() || turnClock_ < kTurnDelay) return;
    current_ = waiting_.front();
    // The front entry is copied to current_ before it is erased; current_ then blocks the queue
    // until that prompt is inactive.
    waiting_.erase(waiting_.begin());
    turnClock_ = 0.f;
    show(current_, true);
}

// --- [SECTION] small shared pieces -------------------------------------------------------

void SceneManager::startBusy() {
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->start();
}

void SceneManager::stopBusy() {
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->stop();
}

void SceneManager::applyMusicSetting(
    std::initializer_list<const ih::Ref<ih::AudioSource>*> sources) {
    const int music = world().prefs().getInt(keys::Musiconoff);
    // An absent key reads 0 and unmutes; values other than 0 and 1 leave each source's mute as it
    // was.
    if (music != 0 && music != 1) return;
    for (const ih::Ref<ih::AudioSource>* source : sources) (*source)->mute = music == 1;
}

}  // namespace game
