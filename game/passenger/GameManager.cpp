/*
 * Runs the passenger scene on top of SceneManager's shared flow. onCreate turns the chosen level
 * and the stored train into an active level and a placed, painted train, and resets time and
 * sound. After that, lvlcomp and levelFailed report an outcome to endLevel, while levelcomplete
 * and levelfaileddelay put up the matching panel if settle accepts it. The walking parts run
 * beside this, each hiding its change behind a fade that a delayed call lifts, and a finish on
 * foot joins the same path at levelcomplete.
 */
#include "game/passenger/GameManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/kits/WalkerCamera.h"
#include "engine/kits/WalkerInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/common/AdCalls.h"
#include "game/common/MenuStatics.h"
#include "game/common/ProgressKeys.h"
#include "game/passenger/track/CivilainMovement.h"
#include "game/passenger/track/Trainmanagers.h"
#include "game/train/OrbitCamera.h"

namespace game {

namespace {

// The passenger scene's place in the shared flow: build index 2, the
// completion panel 2 s after the finish, the failure panel 2.5 s after a crash,
// the rate prompt on the 2nd, 6th, 9th, 12th and 15th completion of all modes.
FlowRules passengerFlow() {
    FlowRules r;
    r.sceneBuildIndex = 2;
    r.completionDelay = 2.f;
    r.failureDelay = 2.5f;
    r.ratePrompt = {progress::RatePromptRule::Counting::Completions, {2, 6, 9, 12, 15}};
    return r;
}

}  // namespace

GameManager::GameManager() : SceneManager(passengerFlow()) {}

void GameManager::reflect(ih::TypeBuilder<GameManager>& t) {
    t.field("levels", &GameManager::levels);
    t.field("Trainpos", &GameManager::Trainpos);
    t.field("levelwisescroe", &GameManager::levelwisescroe).minLength(1);
    // Level numbers start at 1 and index this table directly, so even a single level needs two
    // entries. The other per-level arrays and the scene's child lists are read at level - 1.
    t.field("Levels", &GameManager::Levels).minLength(2);
    t.field("Thirdcollider", &GameManager::Thirdcollider);
    t.field("Thirdpersoneyes", &GameManager::Thirdpersoneyes);
    t.field("trainsimplayer", &GameManager::trainsimplayer).minLength(1);
    // onCreate indexes trainsimplayer and all five livery arrays with the same stored Trainnum, so
    // a new train needs an entry in each of them, at the same position.
    t.field("EngineMat", &GameManager::EngineMat).parallelTo("trainsimplayer");
    t.field("BuggieMat1", &GameManager::BuggieMat1).parallelTo("trainsimplayer");
    t.field("BuggieMat2", &GameManager::BuggieMat2).parallelTo("trainsimplayer");
    t.field("BuggieMat3", &GameManager::BuggieMat3).parallelTo("trainsimplayer");
    t.field("BuggieMat4", &GameManager::BuggieMat4).parallelTo("trainsimplayer");
    reflectSceneManager(t);
    t.field("cameraaon", &GameManager::cameraaon);
    t.field("inputtouchcampanel", &GameManager::inputtouchcampanel);
    t.field("Canvasnew", &GameManager::Canvasnew);
    t.field("canvasb", &GameManager::canvasb);
    t.field("traincame", &GameManager::traincame);
    t.field("Skipsbtn", &GameManager::Skipsbtn);
    t.field("fadeinfadeout", &GameManager::fadeinfadeout);
    t.field("ticketrecevid", &GameManager::ticketrecevid);
    t.field("instructionpanel", &GameManager::instructionpanel);
    t.field("instructionpanellevel", &GameManager::instructionpanellevel);
    t.field("instructiontext", &GameManager::instructiontext);
    t.field("instructiontexts", &GameManager::instructiontexts);
    t.field("Tutpanel1", &GameManager::Tutpanel1);
    t.field("Tutpanel2", &GameManager::Tutpanel2);
    t.field("Tutpanel4", &GameManager::Tutpanel4);
    t.field("lvlcmpEffect1", &GameManager::lvlcmpEffect1);
    t.field("lvlcmpEffect2", &GameManager::lvlcmpEffect2);
    t.field("TrafficManagerPlayNotification", &GameManager::TrafficManagerPlayNotification);
    t.field("speed1xbtn", &GameManager::speed1xbtn);
    t.field("speed2xbtn", &GameManager::speed2xbtn);
    t.field("Raceslide", &GameManager::Raceslide);
    t.field("leveltext", &GameManager::leveltext);
    t.field("scoretext", &GameManager::scoretext);
    t.field("totalscore", &GameManager::totalscore);
    t.field("rewardtext", &GameManager::rewardtext);
    t.field("levelfinishaudio", &GameManager::levelfinishaudio);
    t.field("finish", &GameManager::finish);
    t.field("Trainannouncementaudio", &GameManager::Trainannouncementaudio);
    t.field("Trainannouncment", &GameManager::Trainannouncment);
    t.field("Musicaudio", &GameManager::Musicaudio);
    t.state("levelselectionnumber", &GameManager::levelselectionnumber);
    t.state("cameraswitch", &GameManager::cameraswitch);
    t.state("iswin", &GameManager::failureDecided);
    t.state("isfail", &GameManager::completionDecided);

    t.method("lvlcomp", &GameManager::lvlcomp);
    t.method("levelcomplete", &GameManager::levelcomplete);
    t.method("levelFailed", &GameManager::levelFailed);
    t.method("levelfaileddelay", &GameManager::levelfaileddelay);
    t.method("scorecollect", &GameManager::scorecollect);
    t.method("canvasonoff", &GameManager::canvasonoff);
    t.method("skip", &GameManager::skip);
    t.method("skipins", &GameManager::skipins);
    t.method("skipins2", &GameManager::skipins2);
    t.method("cameraswitchnew", &GameManager::cameraswitchnew);
    t.method("increaseSpeedfunc", &GameManager::increaseSpeedfunc);
    t.method("decreaseSpeedfunc", &GameManager::decreaseSpeedfunc);
    t.method("SliderSpeedbtnfunc", &GameManager::SliderSpeedbtnfunc);
    t.method("indictorspeed", &GameManager::indictorspeed);
    t.method("indictorbrake", &GameManager::indictorbrake);
    t.method("indictorcamera", &GameManager::indictorcamera);
    t.method("TMfunc", &GameManager::TMfunc);
    t.method("TMplaybackbtn", &GameManager::TMplaybackbtn);
    t.method("levelcomthird", &GameManager::levelcomthird);
    t.method("thirdcollideron", &GameManager::thirdcollideron);
    t.method("fadeinnfadeininn", &GameManager::fadeinnfadeininn);
    t.method("Fadepanalonoff", &GameManager::Fadepanalonoff);
    t.method("Fadepanalonoffnew", &GameManager::Fadepanalonoffnew);
    t.method("Tutof", &GameManager::Tutof);
}

// --- set-up -----------------------------------------------------------------------------

void GameManager::onCreate() {
    instance = this;
    stopBusy();

    ih::Prefs& prefs = world().prefs();
    const int train = prefs.getInt(keys::Trainnum);
    ih::SceneObject& trainRoot = *trainsimplayer[train];
    trainRoot.setActive(true);
    // The end panels of a level stop time, so a scene loaded from one of them has to start it
    // again.
    setTimeScale(1.f);
    progress::openFirstCareerLevel(prefs);
    // levelcomplete and levelFailed silence the game through this listener-wide volume rather than
    // through single sources, so it is raised again here for the new level.
    ih::AudioListener::setVolume(1.f);
    scoretext->setText(std::to_string(prefs.getInt(keys::Cashscore)));

    // The menu's choice is copied once, and the per-level lookups in this class go through the
    // copy. Level 3, for example, activates child 2 of levels and starts the train at the pose of
    // child 2 of Trainpos.
    levelselectionnumber = MenuStatics::Levelnumberspass;
    const int L = levelselectionnumber;
    levels->child(L - 1).setActive(true);

    ih::SceneObject& start = Trainpos->child(L - 1);
    trainRoot.setPosition(start.position());
    trainRoot.setRotation(start.rotation());

    // Each train has its own livery key, and the one number found there is applied to the engine
    // and to all four buggie entries of that train.
    const int livery = prefs.getInt(keys::trainTexture(train));
    for (auto* parts : {&EngineMat, &BuggieMat1, &BuggieMat2, &BuggieMat3, &BuggieMat4})
        (*parts)[train]->setMat(livery);

    // What this level asks, on its instruction panel; a level without its own
    // text keeps the panel's.
    if (ih::Label* text = instructiontext.get();
        text && instructiontexts.inRange(L - 1) && !instructiontexts[L - 1].empty())
        text->setText(instructiontexts[L - 1]);

    // Kept in the statics until the level is won: levelcomplete passes this number to
    // raiseCareerUnlock.
    MenuStatics::Levelnumbersunlock = Levels[L].nextLevelUnlock;
    leveltext->setText(std::to_string(MenuStatics::Levelnumbersunlock));

    IsAlreadyPaused = false;
    Trainannouncementaudio->playOneShot(Trainannouncment, 0.6f);
    applyMusicSetting({&Musicaudio, &Trainannouncementaudio});
}

void GameManager::onUpdate() {
    // This runs every frame, so the speed hint cannot stay up while the slider is above 1: if a
    // signal turns green with the slider already there, the hint raised by signalTurnedGreen goes
    // again at the next update.
    if (Raceslide->value > 1.f) show(Tutpanel1, false);
}

void GameManager::onDisable() {
    // These calls must not fire once the component is disabled: a late Fadepanalonoffnew would go
    // on to levelcomplete, and a late levelfaileddelay could stop time and open the failure panel.
    cancelInvoke("Fadepanalonoffnew");
    cancelInvoke("Fadepanalonoff");
    cancelInvoke("levelfaileddelay");
}

// --- buttons --------------------------------------------------------------------------

void GameManager::resumeTime() {
    // Back to fast-forward whenever the slider is up, whatever the scale was
    // before the pause.
    if (Raceslide->value > 0.f) {
        setTimeScale(2.f);
        show(speed1xbtn, true);
        show(speed2xbtn, false);
    } else {
        // With the slider at 0 only the scale is set; the two speed buttons keep the state they
        // had.
        setTimeScale(1.f);
    }
}

void GameManager::nextLevel() { nextCareerLevel(Levels[levelselectionnumber]); }

void GameManager::brakeButtonUsed() { show(Tutpanel2, false); }

void GameManager::signalTurnedGreen() { indictorspeed(true); }

// --- completion and failure ---------------------------------------------------------------

void GameManager::lvlcomp() {
    // A refused completion ends here, so the effects and the finish sound do not play for a level
    // whose end is already decided. The panel is not opened here but in levelcomplete.
    if (!endLevel(Outcome::Completed)) return;
    show(lvlcmpEffect1, true);
    show(lvlcmpEffect2, true);
    levelfinishaudio->playOneShot(finish, 3.f);
}

void GameManager::levelcomplete() {
    // This is reached after the flow's delay and also directly from Fadepanalonoffnew, where
    // lvlcomp has not run first. settle therefore has to decide here whether a completion may
    // still be shown; when it refuses, no coins or unlocks are given.
    if (!settle(Outcome::Completed)) return;
    ih::Prefs& prefs = world().prefs();
    // One panel at a time: the completion panel, then the rate prompt, then the
    // traffic manager's notice.
    openBase(gameplaypanel[0]);
    // Read before raiseCareerUnlock below can change the key. A win that moves the counter from 2
    // to 3 shows the notice; read afterwards, that win would miss it and the one moving it from 1
    // to 2 would show it instead.
    const bool trafficOpened = prefs.getInt(keys::Unlocklevels) == 2;
    adcalls::showRecBanner();
    adcalls::showAdapbanner();

    // The table's last entry is the cap: the shared counter can reach 15.
    progress::raiseCareerUnlock(prefs, MenuStatics::Levelnumbersunlock, Levels.size() - 1);

    ih::AudioListener::setVolume(0.f);
    prefs.setInt(keys::Tick(MenuStatics::Levelnumbersunlock), 1);

    if (countCompletion()) {
        adcalls::showAdapbanner();
        adcalls::showRecBanner();
    }

    if (trafficOpened) openInTurn(TrafficManagerPlayNotification);

    // Level 1 takes entry 0. An entry of 200 is shown as "+200" on the reward line, and addCoins
    // is given the same amount together with the total's label.
    const int reward = levelwisescroe[levelselectionnumber - 1];
    if (ih::Label* line = rewardtext.get()) line->setText("+" + std::to_string(reward));
    addCoins(reward, totalscore.get());
    setTimeScale(0.f);
}

void GameManager::levelFailed() {
    // Silent even when the level was already completed.
    ih::AudioListener::setVolume(0.f);
    // The result is not needed, since the sound is already off and the failure panel is
    // levelfaileddelay's work.
    endLevel(Outcome::Failed);
}

void GameManager::levelfaileddelay() {
    // Checked again when the delay is over, so the panel opens and time stops only if the failure
    // still stands.
    if (!settle(Outcome::Failed)) return;
    adcalls::showRecBanner();
    adcalls::showAdapbanner();
    setTimeScale(0.f);
    show(gameplaypanel[1], true);
}

// Every call is worth a flat 100 coins, shown on the label that onCreate filled from Cashscore.
void GameManager::scorecollect() { addCoins(100, scoretext.get()); }

// --- boarding ---------------------------------------------------------------------------

void GameManager::canvasonoff(bool on) {
    // The two values are not opposites. True ends boarding through skip(1) and leaves the cameras
    // alone; false hands the train camera from the orbit script to the follow script and takes
    // away the touch panel that goes with orbiting.
    if (on) {
        show(Skipsbtn, false);
        skip(1);
        return;
    }
    cameraaon->getComponent<ih::SmoothFollowCamera>()->setEnabled(true);
    if (Came* orbit = cameraaon->getComponent<Came>()) orbit->setEnabled(false);
    show(inputtouchcampanel, false);
}

void GameManager::skip(int a) {
    Trainannouncementaudio->mute = true;
    show(Skipsbtn, false);
    // With the driver out on foot (a walking level's controls up), the driving panel
    // waits until he is back in the cab, where Thirdpersonin shows it: shown now, its
    // controls would drive a train nobody is in and lie under the walking pad.
    if (!(canvasb && canvasb->activeInHierarchy())) show(Canvasnew, true);
    // The count is a static of CivilainMovement, not part of this object, so it has to be cleared
    // by hand.
    CivilainMovement::civiliancount = 0;
    // The value 1 comes from canvasonoff and leaves passengers and doors as they are. Other values
    // cut boarding short: objects tagged "Civi" are removed, and the doors are worked from here if
    // the scene has a Trainmanagers.
    if (a != 1) {
        for (ih::SceneObject* civilian : world().findAllWithTag("Civi")) destroy(*civilian);
        if (auto* tm = world().findObjectOfType<Trainmanagers>()) tm->dooropenclose1(1);
    }
    if (MenuStatics::Levelnumberspass == 1) indictorspeed(true);
    // onCreate has already activated this level, so this changes something only if it was switched
    // off in between.
    levels->child(levelselectionnumber - 1).setActive(true);
}

void GameManager::skipins() {
    show(instructionpanel, false);
    // Brings up the walking controls. While they are active in the scene, skip holds the driving
    // panel back.
    show(canvasb, true);
}

void GameManager::skipins2() { show(instructionpanellevel, false); }

// --- cameras and hints -------------------------------------------------------------------

void GameManager::cameraswitchnew() {
    Trainmanagers* tm = world().findObjectOfType<Trainmanagers>();
    auto* follow = cameraaon->getComponent<ih::SmoothFollowCamera>();
    // DrivingCameras is built on a reference to this component, so a missing one must stop the
    // call here. The orbit script, the touch panel and the cab views may be absent.
    if (!follow)
        ih::throwFault("the train camera " + cameraaon->path() + " has no SmoothFollowCamera");
    DrivingCameras c{*follow};
    c.orbit = cameraaon->getComponent<Came>();
    c.touchPanel = inputtouchcampanel.get();
    // Without a Trainmanagers both cab callbacks stay empty.
    if (tm) c.cabStart = [tm] { tm->resetcame(); };
    if (tm) c.cabFront = [tm] { tm->frontcam(); };
    c.chaseDistance = 15.f;
    c.chaseHeight = 5.f;
    if (cameraswitch == 0) ih::logDebug("CAMERACHANGE");
    // The current view number goes in and the new one comes back, so cameraswitch is the only
    // record here of where the player is in the cycle.
    cameraswitch = nextDrivingCamera(cameraswitch, c);
    ih::Prefs& prefs = world().prefs();
    // Tut3 passes through three states. It is absent until indictorcamera shows the camera hint
    // and stores 1; it stays 1 until the player next arrives at view 2, where the hint appears
    // once more; then it is 0 and neither place shows the hint again.
    if (cameraswitch == 2 && prefs.getInt(keys::Tut3) == 1) {
        show(Tutpanel4, true);
        prefs.setInt(keys::Tut3, 0);
        invoke("Tutof", 2.f);
    }
}

void GameManager::increaseSpeedfunc() { fastForwardOn({Raceslide, speed1xbtn, speed2xbtn}); }

void GameManager::decreaseSpeedfunc() { fastForwardOff({Raceslide, speed1xbtn, speed2xbtn}); }

void GameManager::SliderSpeedbtnfunc() {
    fastForwardSliderMoved({Raceslide, speed1xbtn, speed2xbtn});
}

void GameManager::indictorspeed(bool on) { show(Tutpanel1, on); }

void GameManager::indictorbrake(bool on) { show(Tutpanel2, on); }

void GameManager::indictorcamera() {
    ih::Prefs& prefs = world().prefs();
    // Tests that the key exists, not its value: the 0 stored by cameraswitchnew must also count as
    // already shown.
    if (prefs.hasKey(keys::Tut3)) return;
    show(Tutpanel4, true);
    prefs.setInt(keys::Tut3, 1);
    invoke("Tutof", 2.f);
}

void GameManager::Tutof() { show(Tutpanel4, false); }

// --- traffic-manager notice ------------------------------------------------------------

void GameManager::TMfunc(int n) {
    show(TrafficManagerPlayNotification, false);
    show(gameplaypanel[3], true);
    // Written before loadScene, because the level choice travels to the next scene in the statics.
    // The same number is also stored under currentlevel.
    MenuStatics::Levelnumberstraffic = n;
    Musicaudio->mute = false;
    world().prefs().setInt(keys::currentlevel, n);
    world().loadScene("Thirdscene");
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
}

void GameManager::TMplaybackbtn() { show(TrafficManagerPlayNotification, false); }

// --- the walking driver -------------------------------------------------------------------

void GameManager::levelcomthird() {
    show(fadeinfadeout, true);
    show(Canvasnew, false);
}

void GameManager::thirdcollideron() { show(Thirdcollider[levelselectionnumber - 1], true); }

void GameManager::fadeinnfadeout(ih::SceneObject* first, ih::SceneObject* second,
                                 ih::SceneObject* character) {
    // The fade stays up for 2 s and the routine makes its changes after 1.5 s, so the driver is
    // moved and the views are swapped while the screen is covered, with half a second to spare.
    show(fadeinfadeout, true);
    startRoutine(Thirdpersonoff(first, second, character), "Thirdpersonoff");
    ih::logDebug("Ho");
    invoke("Fadepanalonoff", 2.f);
}

// The objects are taken as Ref values, which live in the coroutine's own frame; the routine goes
// on for 1.5 s after fadeinnfadeout has returned.
ih::Routine GameManager::Thirdpersonoff(ih::Ref<ih::SceneObject> first,
                                        ih::Ref<ih::SceneObject> second,
                                        ih::Ref<ih::SceneObject> character) {
    show(ticketrecevid, true);
    co_await ih::waitSeconds(1.5f);
    // One standing pose per level, so level 2 puts the driver at entry 1.
    ih::SceneObject& pose = *Thirdpersoneyes[levelselectionnumber - 1];
    character->setRotation(pose.rotation());
    character->setPosition(pose.position());
    // The camera the walker steers by (the goal's, about to be hidden) first.
    if (auto* cam = world().findObjectOfType<ih::WalkerCamera>()) cam->reinit();
    show(ticketrecevid, false);
    show(first, false);
    show(second, true);
    // Every walking camera now on stands behind the driver at once, still under
    // the fade: none glides across the screen when it lifts.
    for (ih::WalkerCamera* cam : world().findObjectsOfType<ih::WalkerCamera>()) cam->reinit();
    if (auto* body = character->getComponent<ih::Rigidbody>()) {
        body->freeNone();
        body->freezeRotation();
    }
    // Control and animation come on last, once the driver stands at his new pose and the cameras
    // are behind him. A character without one of these components simply goes without it.
    if (auto* input = character->getComponent<ih::WalkerInput>()) input->setEnabled(true);
    if (auto* animator = character->getComponentInChildren<ih::Animator>(true))
        animator->setEnabled(true);
}

void GameManager::fadeinnfadein(ih::SceneObject* second) {
    show(fadeinfadeout, true);
    startRoutine(Thirdpersonin(second), "Thirdpersonin");
    // The way back into the cab is shorter: the fade and the swap in Thirdpersonin both have a
    // delay of 1 s.
    invoke("Fadepanalonoff", 1.f);
}

ih::Routine GameManager::Thirdpersonin(ih::Ref<ih::SceneObject> second) {
    co_await ih::waitSeconds(1.f);
    show(second, false);
    show(traincame, true);
    // Turning the walking controls off also ends the condition under which skip withholds the
    // driving panel, which is shown next.
    show(canvasb, false);
    show(Canvasnew, true);
}

void GameManager::fadeinnfadeininn(ih::SceneObject* /*goal*/) {
    show(fadeinfadeout, true);
    // Uses the other delayed call on purpose of the finish: Fadepanalonoff would only lift the
    // fade, while Fadepanalonoffnew also completes the level. The goal argument plays no part.
    invoke("Fadepanalonoffnew", 2.f);
}

void GameManager::Fadepanalonoff() { show(fadeinfadeout, false); }

void GameManager::Fadepanalonoffnew() {
    // The fade goes first so that it does not lie over the completion panel, and because
    // levelcomplete returns early when the completion is refused.
    show(fadeinfadeout, false);
    // The walking driver at the finish completes the level unless a crash
    // decided it first.
    levelcomplete();
}

}  // namespace game
