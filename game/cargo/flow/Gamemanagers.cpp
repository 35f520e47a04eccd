/*
 * Runs one cargo level from set-up to outcome. onCreate turns the menu's level number into a
 * starting stage and switches on that level's objects; triggers and buttons then move `stage_`
 * forward through guarded hand-overs, whose second half mostly runs two seconds later through a
 * named delayed call. Two pieces of state decide what is still allowed: `stage_` for the vehicle
 * and crane hand-overs, and `coupled_` for joining the wagon. The outcome goes through the base
 * class: endLevel takes the first result, and settle lets the delayed method show its panel.
 */
#include "game/cargo/flow/Gamemanagers.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/kits/DrivableVehicle.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/kits/VehicleCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cargo/crane/Containerdown.h"
#include "game/cargo/crane/Dects.h"
#include "game/cargo/crane/containterlift.h"
#include "game/cargo/zones/CargoZones.h"
#include "game/cargo/zones/Tankertrainman.h"
#include "game/common/AdCalls.h"
#include "game/common/MenuStatics.h"
#include "game/common/ProgressKeys.h"
#include "game/train/DemoUI_v3.h"
#include "game/train/OrbitCamera.h"
#include "game/train/TrainController_v3.h"

namespace game {

namespace {

// Also the ceiling for the career counter, and the unlock number at which the completion panel
// hides Nextbtn. `Levels` needs one element more than this because it is indexed by the level
// number itself.
constexpr int kCargoLevels = 15;
// Doubles as the base index of `Newcargolevels`, for crane levels too: level 6 uses entry 0, level
// 9 entry 3 and level 15 entry 9.
constexpr int kFirstVehicleLevel = 6;
constexpr int kFirstCraneLevel = 9;
// The traffic-manager mode opens when the career counter reaches this value
// (the menu's rule); the completion that raises it there offers the mode.
constexpr int kTrafficManagerOpensAt = 4;

// The cargo scene's place in the shared flow: build index 3, the completion
// panel 1 s after the finish, the failure panel 2.5 s after a crash, the rate
// prompt on the 2nd, 6th, 9th, 12th, 15th, 18th and 20th completion of all modes.
FlowRules cargoFlow() {
    FlowRules r;
    r.sceneBuildIndex = 3;
    r.completionDelay = 1.f;
    r.failureDelay = 2.5f;
    r.ratePrompt = {progress::RatePromptRule::Counting::Completions, {2, 6, 9, 12, 15, 18, 20}};
    return r;
}

/// `value` inside [lo, hi]; a value outside is logged under `what` and clamped.
int clamped(int value, int lo, int hi, const char* what) {
    // An empty array gives the caller an upper bound below the lower one, for which std::clamp is
    // undefined. With no train models the range 0..-1 becomes 0..0 and the result is 0, an index
    // that still does not exist, so the caller has to test the array as well.
    if (hi < lo) hi = lo;
    if (value >= lo && value <= hi) return value;
    const int c = std::clamp(value, lo, hi);
    ih::logWarning("{} {} outside {}..{}; using {}", what, value, lo, hi, c);
    return c;
}

}  // namespace

Gamemanagers::Gamemanagers() : SceneManager(cargoFlow()) {}

void Gamemanagers::reflect(ih::TypeBuilder<Gamemanagers>& t) {
    // `levels` and `Levels` are two different fields told apart only by case: scene objects
    // indexed by L - 1, and unlock records indexed by L. The parallelTo entries below all refer to
    // the lower-case one.
    t.field("levels", &Gamemanagers::levels).minLength(kCargoLevels);
    t.field("Locopos", &Gamemanagers::Locopos).parallelTo("levels");
    t.field("wagonspos", &Gamemanagers::wagonspos).parallelTo("levels");
    t.field("Cargo1", &Gamemanagers::Cargo1).parallelTo("levels");
    t.field("Cargo2", &Gamemanagers::Cargo2).parallelTo("levels");
    t.field("Cargo3", &Gamemanagers::Cargo3).parallelTo("levels");
    t.field("Cargo4", &Gamemanagers::Cargo4).parallelTo("levels");
    t.field("Starttcolliderdetect", &Gamemanagers::Starttcolliderdetect).parallelTo("levels");
    t.field("Miniindicator", &Gamemanagers::Miniindicator).parallelTo("levels");
    t.field("backcolliders", &Gamemanagers::backcolliders).parallelTo("levels");
    t.field("levelwisescroe", &Gamemanagers::levelwisescroe).parallelTo("levels");
    t.field("wagonapart", &Gamemanagers::wagonapart).parallelTo("levels");
    t.field("Newcargolevels", &Gamemanagers::Newcargolevels);
    t.field("Levels", &Gamemanagers::Levels).minLength(kCargoLevels + 1);
    t.field("trainmodels", &Gamemanagers::trainmodels).minLength(1);
    reflectSceneManager(t);
    t.field("Locomotive", &Gamemanagers::Locomotive);
    t.field("wagon", &Gamemanagers::wagon);
    t.field("cameraaon", &Gamemanagers::cameraaon);
    t.field("inputtouchcampanel", &Gamemanagers::inputtouchcampanel);
    t.field("carcamera", &Gamemanagers::carcamera);
    t.field("carcanvas", &Gamemanagers::carcanvas);
    t.field("traincanvas", &Gamemanagers::traincanvas);
    t.field("envirom", &Gamemanagers::envirom);
    t.field("liftercam", &Gamemanagers::liftercam);
    t.field("containerlifterbtn", &Gamemanagers::containerlifterbtn);
    t.field("traincontainerbtn", &Gamemanagers::traincontainerbtn);
    t.field("pausedpanel", &Gamemanagers::pausedpanel);
    t.field("TrafficManagerPlayNotification", &Gamemanagers::TrafficManagerPlayNotification);
    t.field("Nextbtn", &Gamemanagers::Nextbtn);
    t.field("carpanel", &Gamemanagers::carpanel);
    t.field("carbutton", &Gamemanagers::carbutton);
    t.field("fadeinfadeoutpanel", &Gamemanagers::fadeinfadeoutpanel);
    t.field("fadeinfadeoutpanelcargo", &Gamemanagers::fadeinfadeoutpanelcargo);
    t.field("Tut", &Gamemanagers::Tut);
    t.field("Tutpanel1", &Gamemanagers::Tutpanel1);
    t.field("Tutpanel2", &Gamemanagers::Tutpanel2);
    t.field("Tutpanel3", &Gamemanagers::Tutpanel3);
    t.field("Tutpanel4", &Gamemanagers::Tutpanel4);
    t.field("Tutpanel5", &Gamemanagers::Tutpanel5);
    t.field("Tutpanel6", &Gamemanagers::Tutpanel6);
    t.field("Forwardbtn", &Gamemanagers::Forwardbtn);
    t.field("Gmplaybtn", &Gamemanagers::Gmplaybtn);
    t.field("gateopenbtn", &Gamemanagers::gateopenbtn);
    t.field("pickupcontainblue", &Gamemanagers::pickupcontainblue);
    t.field("pickupcontaingreen", &Gamemanagers::pickupcontaingreen);
    t.field("speed1xbtn", &Gamemanagers::speed1xbtn);
    t.field("speed2xbtn", &Gamemanagers::speed2xbtn);
    t.field("Raceslidenew", &Gamemanagers::Raceslidenew);
    t.field("leveltext", &Gamemanagers::leveltext);
    t.field("scoretext", &Gamemanagers::scoretext);
    t.field("Musicaudio", &Gamemanagers::Musicaudio);
    t.state("cargocar1", &Gamemanagers::cargocar1);
    t.state("cargocar2", &Gamemanagers::cargocar2);
    t.state("levelselectionnumber", &Gamemanagers::levelselectionnumber);
    t.state("cameraswitch", &Gamemanagers::cameraswitch);
    t.state("oncetimecargo", &Gamemanagers::oncetimecargo);
    t.state("coupled", &Gamemanagers::coupled_);
    t.state("completionDecided", &Gamemanagers::completionDecided);
    t.state("failureDecided", &Gamemanagers::failureDecided);

    // The strings given to invoke and cancelInvoke further down are names from this list. Renaming
    // a delayed method therefore means changing its entry here and each of those strings together;
    // the compiler does not notice a mismatch.
    t.method("lvlcomp", &Gamemanagers::lvlcomp);
    t.method("levelcomplete", &Gamemanagers::levelcomplete);
    t.method("levelFailed", &Gamemanagers::levelFailed);
    t.method("levelfaileddelay", &Gamemanagers::levelfaileddelay);
    t.method("scorecollect2", &Gamemanagers::scorecollect2);
    t.method("cameraswitchnew", &Gamemanagers::cameraswitchnew);
    t.method("increaseSpeedfunc", &Gamemanagers::increaseSpeedfunc);
    t.method("decreaseSpeedfunc", &Gamemanagers::decreaseSpeedfunc);
    t.method("SliderSpeedbtnfunc", &Gamemanagers::SliderSpeedbtnfunc);
    t.method("fadeloadpanel", &Gamemanagers::fadeloadpanel);
    t.method("fadeloadpaneltwo", &Gamemanagers::fadeloadpaneltwo);
    t.method("fadeloadpanelcontainer", &Gamemanagers::fadeloadpanelcontainer);
    t.method("pickupcontainerblue", &Gamemanagers::pickupcontainerblue);
    t.method("pickupcontainergreen", &Gamemanagers::pickupcontainergreen);
    t.method("pickupcontainerbutton", &Gamemanagers::pickupcontainerbutton);
    t.method("dropupcontainerbutton", &Gamemanagers::dropupcontainerbutton);
    t.method("traindetachfun", &Gamemanagers::traindetachfun);
    t.method("Bokiconnection", &Gamemanagers::Bokiconnection);
    t.method("traindetachfunnewoff", &Gamemanagers::traindetachfunnewoff);
    t.method("Thirdpersonoff1", &Gamemanagers::Thirdpersonoff1);
    t.method("Panelins", &Gamemanagers::Panelins);
    t.method("ok", &Gamemanagers::ok);
    t.method("Thirdpersonoff", &Gamemanagers::Thirdpersonoff);
    t.method("btnforgameopen", &Gamemanagers::btnforgameopen);
    t.method("btnopentraingate", &Gamemanagers::btnopentraingate);
    t.method("indictorspeednew", &Gamemanagers::indictorspeednew);
    t.method("indictorbrakenew", &Gamemanagers::indictorbrakenew);
    t.method("Revernew", &Gamemanagers::Revernew);
    t.method("indictorcamerasec", &Gamemanagers::indictorcamerasec);
    t.method("speedinicatorReverseON", &Gamemanagers::speedinicatorReverseON);
    t.method("speedinicatorReverseOFF", &Gamemanagers::speedinicatorReverseOFF);
    t.method("TMfunc", &Gamemanagers::TMfunc);
    t.method("TMplaybackbtn", &Gamemanagers::TMplaybackbtn);
    t.method("jummpchrater", &Gamemanagers::jummpchrater);
    t.method("Fadeinfadeout", &Gamemanagers::Fadeinfadeout);
    t.method("Fadeinfadeoutcargo", &Gamemanagers::Fadeinfadeoutcargo);
    t.method("cargopa", &Gamemanagers::cargopa);
    t.method("cargopatwo", &Gamemanagers::cargopatwo);
    t.method("cargopatwocontainer", &Gamemanagers::cargopatwocontainer);
    t.method("Tutoff", &Gamemanagers::Tutoff);
}

// --- helpers ----------------------------------------------------------------------------

ih::SceneObject* Gamemanagers::entry(const ih::Array<ih::Ref<ih::SceneObject>>& a, int index,
                                     const char* name) const {
    // An index outside the array is logged, while an empty entry inside it comes back as a silent
    // nullptr. Callers treat both as nothing to do, so a level without a certain load or marker
    // needs no special case.
    if (!a.inRange(index)) {
        ih::logWarning("{}: no entry {} ({} entries)", name, index, a.size());
        return nullptr;
    }
    return a[index].get();
}

void Gamemanagers::showEntry(const ih::Array<ih::Ref<ih::SceneObject>>& a, int index,
                             const char* name, bool on) {
    // An empty entry is the designer's "nothing here for this level".
    if (ih::SceneObject* o = entry(a, index, name)) o->setActive(on);
}

TrainController_v3* Gamemanagers::locomotiveController() const {
    return Locomotive ? Locomotive->getComponent<TrainController_v3>() : nullptr;
}

// Searched for at each call and not kept, so the result can be null and callers test it before
// use. The same holds for cab() below.
DemoUI_v3* Gamemanagers::drivingPanel() const { return world().findObjectOfType<DemoUI_v3>(); }

Tankertrainman* Gamemanagers::cab() const { return world().findObjectOfType<Tankertrainman>(); }

ih::DrivableVehicle* Gamemanagers::vehicleOf(const ih::Ref<ih::SceneObject>& car) const {
    return car ? car->getComponent<ih::DrivableVehicle>() : nullptr;
}

ih::SmoothFollowCamera& Gamemanagers::followCamera() const {
    // A train camera without this component is a broken scene set-up, so it faults here instead of
    // handing back null. The orbit camera `Came` on the same object is optional, and its users
    // test for it.
    auto* follow = cameraaon->getComponent<ih::SmoothFollowCamera>();
    if (!follow)
        ih::throwFault("the train camera " + cameraaon->path() + " has no SmoothFollowCamera");
    return *follow;
}

ih::Rigidbody& Gamemanagers::locomotiveBody() const {
    auto* body = Locomotive->getComponent<ih::Rigidbody>();
    if (!body) ih::throwFault("the locomotive " + Locomotive->path() + " has no Rigidbody");
    return *body;
}

void Gamemanagers::frameCoupledTrain() {
    auto& follow = followCamera();
    follow.setDistance(21.f);
    follow.setHeight(7.f);
    if (Came* orbit = cameraaon->getComponent<Came>()) orbit->distance = 15.f;
}

void Gamemanagers::setWagonDrive(bool on) {
    // A missing wagon, or a wagon without a Wagon_v3, is passed over silently. onCreate switches
    // the drive off for a wagon standing apart, and traindetachfunnewoff switches it on again.
    if (Wagon_v3* drive = wagon ? wagon->getComponent<Wagon_v3>() : nullptr) drive->setEnabled(on);
}

void Gamemanagers::restoreLocomotiveConstraints() {
    // "Free again" is the designer's constraints, not none at all: a
    // locomotive kept upright by its rotation locks stays upright.
    locomotiveBody().constraints = designerConstraints_;
}

// --- set-up -------------------------------------------------------------------------------

void Gamemanagers::onCreate() {
    // Set first because the time scale may have been changed before: levelcomplete sets it to 0
    // and fast-forward resumes at 2.
    setTimeScale(1.f);
    applyMusicSetting({&Musicaudio});
    stopBusy();
    IsAlreadyPaused = false;
    ih::Prefs& prefs = world().prefs();
    progress::openFirstCareerLevel(prefs);
    // Both outcomes mute the listener by setting its volume to 0, so a level started after one of
    // them has to bring the sound back here.
    ih::AudioListener::setVolume(1.f);

    const int train =
        clamped(prefs.getInt(keys::Trainnum), 0, trainmodels.size() - 1, "train choice");
    // Needed even after the clamp: with an empty array the clamped choice is 0, which is still out
    // of range.
    if (trainmodels.inRange(train)) show(trainmodels[train], true);
    scoretext->setText(std::to_string(prefs.getInt(keys::Cashscore)));

    // The last playable level is bounded by the shorter table. With 15 entries in `levels` and 11
    // records in `Levels`, it is min(15, 15, 10) = 10, so a choice of 12 is logged and becomes 10.
    // The lower bound of 1 keeps L - 1 from going negative in the look-ups below.
    const int last = std::min({kCargoLevels, levels.size(), Levels.size() - 1});
    levelselectionnumber = clamped(MenuStatics::Levelnumberspass, 1, last, "cargo level");
    const int L = levelselectionnumber;

    if (L < kFirstVehicleLevel) {
        // Train is the final stage, so on levels 1 to 5 the three fadeloadpanel hand-overs are
        // refused from the start.
        stage_ = Stage::Train;
        show(cameraaon, true);
        show(Locomotive, true);
        carcamera->object().setActive(false);
        show(traincanvas, true);
        show(carcanvas, false);
        show(containerlifterbtn, false);
        show(traincontainerbtn, true);
        show(liftercam, false);
    } else if (L < kFirstCraneLevel) {
        showEntry(Newcargolevels, L - kFirstVehicleLevel, "Newcargolevels", true);
        show(Locomotive, false);
        carcamera->object().setActive(true);
        show(traincanvas, false);
        show(carcanvas, true);
        // The train camera and the locomotive stay off during the vehicle part; cargopatwo
        // switches both on once the second vehicle is parked.
        show(cameraaon, false);
        show(envirom, true);
        show(liftercam, false);
        cargocar1 = world().findWithTag("Cargocarone");
        cargocar2 = world().findWithTag("Cargocartwo");
        carcamera->setTarget(vehicleOf(cargocar1));
        // Both vehicles read the same pedals: the second waits, switched off,
        // until the first is parked, or the player would drive both at once.
        if (ih::DrivableVehicle* second = vehicleOf(cargocar2)) second->setEnabled(false);
        // From here awaitsParking(1) is true and awaitsParking(2) false, until fadeloadpanel moves
        // the stage on.
        stage_ = Stage::FirstVehicle;
        show(containerlifterbtn, false);
        show(traincontainerbtn, true);
    } else {
        // The crane part ends through fadeloadpanelcontainer, the one hand-over that accepts this
        // stage. It later reverses the button and camera choices made in this branch.
        stage_ = Stage::Crane;
        show(containerlifterbtn, true);
        showEntry(Newcargolevels, L - kFirstVehicleLevel, "Newcargolevels", true);
        show(traincanvas, true);
        show(liftercam, true);
    }

    auto& follow = followCamera();
    // The framing for a locomotive on its own. It has to be set before the coupling block below,
    // because frameCoupledTrain overwrites 15, 5 and 8 with 21, 7 and 15 when the wagon starts
    // coupled.
    follow.setDistance(15.f);
    follow.setHeight(5.f);
    if (Came* orbit = cameraaon->getComponent<Came>()) orbit->distance = 8.f;

    showEntry(levels, L - 1, "levels", true);
    // With an empty or missing entry the locomotive keeps the pose it has in the scene; the wagon
    // is treated the same way below.
    if (ih::SceneObject* at = entry(Locopos, L - 1, "Locopos")) {
        Locomotive->setPosition(at->position());
        Locomotive->setRotation(at->rotation());
    }
    if (ih::SceneObject* at = entry(wagonspos, L - 1, "wagonspos")) {
        wagon->setPosition(at->position());
        wagon->setRotation(at->rotation());
    }
    // Read before anything in this class can freeze the body. Taken after the freezeAll in
    // traindetachfun, the saved value would be the frozen state, and restoring it would leave the
    // locomotive stuck. Without a body the saved value stays 0.
    if (auto* body = Locomotive->getComponent<ih::Rigidbody>())
        designerConstraints_ = body->constraints;
    // A level whose wagon stands coupled behind the locomotive is joined here;
    // one whose wagon stands apart waits for the coupling triggers.
    const bool apart = wagonapart.inRange(L - 1) && wagonapart[L - 1] != 0;
    // The locomotive drives every wagon on its list; a wagon standing apart
    // must not roll off under the locomotive's throttle, so its own drive
    // waits for the coupling.
    setWagonDrive(!apart);
    // Setting `coupled_` here turns traindetachfun, Thirdpersonoff1 and Bokiconnection into no-ops
    // for the whole level, so a contact with the wagon does not freeze or fade a train that is
    // already joined.
    if (!apart) {
        if (TrainController_v3* loco = locomotiveController()) loco->ConnectWagons();
        coupled_ = true;
        // Framed as a coupled train, as after a coupling: 15 m behind the
        // locomotive the camera would sit on the wagon's loads.
        frameCoupledTrain();
    }

    // The record's unlock number is kept in the shared static because levelcomplete needs it
    // again, both to raise the career counter and to decide about Nextbtn. The level label shows
    // this number, not L.
    MenuStatics::Levelnumbersunlock = Levels[L].nextLevelUnlock;
    leveltext->setText(std::to_string(MenuStatics::Levelnumbersunlock));

    // Shown after it has been placed, and on all three kinds of level, including those where the
    // locomotive is still hidden.
    show(wagon, true);
    showEntry(Cargo1, L - 1, "Cargo1", true);
    showEntry(Cargo2, L - 1, "Cargo2", true);
    showEntry(Cargo3, L - 1, "Cargo3", true);
    showEntry(Cargo4, L - 1, "Cargo4", true);
    indictorspeednew(true);
}

void Gamemanagers::onUpdate() {
    // Tested each frame, so the speed hint stays hidden for as long as the slider stands above 1:
    // an indictorspeednew(true) made in that time is undone at the next update.
    if (Raceslidenew->value > 1.f) show(Tutpanel1, false);
    if (!oncetimecargo) {
        oncetimecargo = true;
        // Where the vehicles are not in the scene (train and crane levels) the
        // look-up finds nothing; a reference found at set-up is kept then.
        if (ih::SceneObject* car = world().findWithTag("Cargocarone")) cargocar1 = car;
        if (ih::SceneObject* car = world().findWithTag("Cargocartwo")) cargocar2 = car;
    }
}

void Gamemanagers::afterFrame() {
    // The completion panel stands on a frozen level: coming back from the
    // background restarts time, and this puts it back at once. Leaving the
    // scene (the loading panel is up) takes time scale 1 along.
    auto up = [this](int i) {
        // Counts a panel as up only if its index exists, the entry is filled and the object is
        // switched on, so a short or partly filled array reads as not up.
        return gameplaypanel.inRange(i) && gameplaypanel[i] && gameplaypanel[i]->activeSelf();
    };
    // Waiting for the completion panel itself keeps the level running until the panel is really
    // there. The test of panel 3, the loading panel, releases the freeze as soon as an exit has
    // begun.
    if (completionDecided && up(0) && !up(3)) setTimeScale(0.f);
}

void Gamemanagers::onDisable() {
    // Outcome and coupling calls that are still pending are dropped, so a disabled manager does
    // not open a result panel or join the wagon late.
    cancelInvoke("levelfaileddelay");
    cancelInvoke("levelcomplete");
    cancelInvoke("Fadeinfadeout");
    cancelInvoke("Thirdpersonoff1");
    cancelInvoke("Thirdpersonoff");
}

// --- commands -----------------------------------------------------------------------------

bool Gamemanagers::modeCommand(const std::string& command) {
    // Handles just the three commands that belong to this scene. The false at the end tells the
    // caller that the command was not recognised here.
    if (command == "Pausedcar") {
        pause(pausedpanel, PauseStyle{true, false});
    } else if (command == "Resumecar") {
        resume(pausedpanel);
    } else if (command == "Carpanels") {
        show(carpanel, false);
        show(carbutton, true);
    } else {
        return false;
    }
    return true;
}

void Gamemanagers::resumeTime() {
    // The slider position is what remembers fast-forward across a pause. Above 0 the game goes
    // back to double speed with the 1x button on offer; at 0 it returns to normal speed and the
    // two buttons stay as they are.
    if (Raceslidenew->value > 0.f) {
        setTimeScale(2.f);
        show(speed1xbtn, true);
        show(speed2xbtn, false);
    } else {
        setTimeScale(1.f);
    }
}

void Gamemanagers::nextLevel() { nextCareerLevel(Levels[levelselectionnumber]); }

// --- completion and failure -------------------------------------------------------------------

void Gamemanagers::lvlcomp() { endLevel(Outcome::Completed); }

void Gamemanagers::levelcomplete() {
    // settle has the last word at the moment the delay runs out. When it refuses, nothing below
    // happens: no panel, no unlock and no coins.
    if (!settle(Outcome::Completed)) return;
    ih::Prefs& prefs = world().prefs();
    // One panel at a time: the completion panel, then the rate prompt, then the
    // traffic manager's notice.
    openBase(gameplaypanel[0]);
    // Has to be read before raiseCareerUnlock changes the counter. With the counter at 3, a
    // completion that raises it makes both tests true and the notice is offered; a replay at 3
    // raises nothing, and at 5 this test is already false.
    const bool opensTrafficManager = prefs.getInt(keys::Unlocklevels) == kTrafficManagerOpensAt - 1;
    adcalls::showAdapbanner();
    adcalls::showRecBanner();
    // Compares the unlock number stored at set-up, not the level number, with the last level.
    if (MenuStatics::Levelnumbersunlock == kCargoLevels) show(Nextbtn, false);
    const bool raised =
        progress::raiseCareerUnlock(prefs, MenuStatics::Levelnumbersunlock, kCargoLevels);
    // Offered only by the completion that opens the mode: a replay of an older
    // level while the counter reads 3 opens nothing, and the menu still locks it.
    const bool offerTrafficManager = raised && opensTrafficManager;
    ih::AudioListener::setVolume(0.f);
    // The reward table is indexed by L - 1, unlike `Levels`, so level 1 is paid from element 0.
    addCoins(levelwisescroe[levelselectionnumber - 1], nullptr);
    const bool prompt = countCompletion();
    if (offerTrafficManager) openInTurn(TrafficManagerPlayNotification);
    const int count = prefs.getInt(keys::Rateus);
    ih::logDebug("RateUS ={}", count);
    ih::logDebug("RateUS");
    (void)prompt;
    // Freezes the level once the panels have been arranged. afterFrame sets this zero again while
    // the completion panel is up, so another place that restarts time does not undo it for long.
    setTimeScale(0.f);
}

void Gamemanagers::levelFailed() {
    // Muting depends on this result: a crash after the level has already ended must not silence
    // the sound of the outcome that came first.
    if (!endLevel(Outcome::Failed)) return;
    ih::AudioListener::setVolume(0.f);
}

void Gamemanagers::levelfaileddelay() {
    // Runs the failure side of the same gate as levelcomplete. Unlike that method it leaves the
    // time scale alone, so the scene goes on moving behind the panel.
    if (!settle(Outcome::Failed)) return;
    ih::logDebug("Levelsfaild");
    show(gameplaypanel[1], true);
    adcalls::showRecBanner();
    adcalls::showAdapbanner();
}

void Gamemanagers::scorecollect2() { addCoins(100, scoretext.get()); }

// --- cameras ------------------------------------------------------------------------------------

void Gamemanagers::cameraswitchnew() {
    Tankertrainman* tm = cab();
    DrivingCameras c{followCamera()};
    c.orbit = cameraaon->getComponent<Came>();
    c.touchPanel = inputtouchcampanel.get();
    // The two cab views are filled in only if the scene has a Tankertrainman; otherwise both
    // callbacks stay unset for nextDrivingCamera.
    if (tm) c.cabStart = [tm] { tm->resetcame(); };
    if (tm) c.cabFront = [tm] { tm->frontcam(); };
    c.chaseDistance = 25.f;
    c.chaseHeight = 8.f;
    // The returned value is the state for the next press, so the position in the cycle lives in
    // `cameraswitch` alone. It starts at 1.
    cameraswitch = nextDrivingCamera(cameraswitch, c);
}

void Gamemanagers::increaseSpeedfunc() { fastForwardOn({Raceslidenew, speed1xbtn, speed2xbtn}); }

void Gamemanagers::decreaseSpeedfunc() { fastForwardOff({Raceslidenew, speed1xbtn, speed2xbtn}); }

void Gamemanagers::SliderSpeedbtnfunc() {
    fastForwardSliderMoved({Raceslidenew, speed1xbtn, speed2xbtn});
}

// --- hand-overs between the parts of a level
// ------------------------------------------------------

bool Gamemanagers::awaitsParking(int place) const {
    // Mirrors the stage tests in fadeloadpanel and fadeloadpaneltwo, so a parking place can ask
    // first whether its hand-over would be accepted. A place other than 1 or 2 gives false.
    return (place == 1 && stage_ == Stage::FirstVehicle) ||
           (place == 2 && stage_ == Stage::SecondVehicle);
}

void Gamemanagers::fadeloadpanel() {
    if (stage_ != Stage::FirstVehicle) {
        ih::logWarning("fadeloadpanel: the first vehicle is not the one being parked; ignored");
        return;
    }
    // The stage moves on at once and not after the fade, so a second trigger during the two-second
    // wait fails the test above and cannot schedule the hand-over twice.
    stage_ = Stage::SecondVehicle;
    show(fadeinfadeoutpanelcargo, true);
    // The camera lets go of the first vehicle immediately and has no target until cargopa gives it
    // the second one two seconds later.
    carcamera->setTarget(nullptr);
    invoke("cargopa", 2.f);
    invoke("Fadeinfadeoutcargo", 2.f);
}

void Gamemanagers::cargopa() {
    ih::DrivableVehicle* second = vehicleOf(cargocar2);
    if (!second) {
        ih::logWarning("cargopa: no second vehicle (tag Cargocartwo) in the scene");
        return;
    }
    carcamera->setTarget(second);
    // Undoes the switch-off made in onCreate; from this point the second vehicle answers the
    // pedals.
    second->setEnabled(true);
}

void Gamemanagers::fadeloadpaneltwo() {
    if (stage_ != Stage::SecondVehicle) {
        ih::logWarning("fadeloadpaneltwo: the second vehicle is not the one being parked; ignored");
        return;
    }
    // As in fadeloadpanel, the stage changes before the wait. Being at Train also means that no
    // later hand-over is accepted.
    stage_ = Stage::Train;
    show(fadeinfadeoutpanelcargo, true);
    invoke("cargopatwo", 2.f);
    invoke("Fadeinfadeoutcargo", 2.f);
}

void Gamemanagers::cargopatwo() {
    // Reverses the vehicle branch of onCreate: train view and controls on, car view and controls
    // off. The yard goes by the same index that showed it, so level 7 hides entry 1.
    show(cameraaon, true);
    show(Locomotive, true);
    carcamera->object().setActive(false);
    show(carcanvas, false);
    show(traincanvas, true);
    showEntry(Newcargolevels, levelselectionnumber - kFirstVehicleLevel, "Newcargolevels", false);
    show(envirom, false);
}

void Gamemanagers::containerset(ih::SceneObject* container, ih::SceneObject* mainCollider) {
    // Kept for cargopatwocontainer, which runs at the end of the fade. The drop has to record both
    // objects before then, or no collider is removed.
    droppedContainer_ = container;
    droppedMain_ = mainCollider;
}

void Gamemanagers::fadeloadpanelcontainer() {
    if (stage_ != Stage::Crane) {
        ih::logWarning("fadeloadpanelcontainer: no crane part to hand over from; ignored");
        return;
    }
    // Set before the delay, so a second drop during the fade is turned away by the test above.
    stage_ = Stage::Train;
    show(fadeinfadeoutpanel, true);
    invoke("cargopatwocontainer", 2.f);
    invoke("Fadeinfadeout", 2.f);
}

void Gamemanagers::cargopatwocontainer() {
    show(cameraaon, true);
    show(Locomotive, true);
    showEntry(Newcargolevels, levelselectionnumber - kFirstVehicleLevel, "Newcargolevels", false);
    show(containerlifterbtn, false);
    show(traincontainerbtn, true);
    // The crane camera goes with the crane; left on it would draw over the
    // train camera for the whole run.
    show(liftercam, false);
    // The main collider the drop recorded goes, no other: the first object
    // with its tag may be another container of the yard. Where the tag sits
    // on the container itself, only its colliders go, so the load stays on
    // the wagon.
    ih::SceneObject* main = droppedMain_.get();
    // This clean-up comes last because it may return early: by now the train view is already on,
    // and a missing, destroyed or wrongly tagged collider costs only a warning.
    if (!main || main->destroyed() || !main->compareTag("Maincoll")) {
        ih::logWarning("cargopatwocontainer: no main collider recorded by the drop; none removed");
        return;
    }
    if (main == droppedContainer_.get()) {
        for (const auto& c : main->components())
            if (auto* collider = dynamic_cast<ih::Collider*>(c.get())) destroy(*collider);
    } else {
        destroy(*main);
    }
}

// There are two fade panels: this one serves the crane hand-over and the coupling, the cargo one
// the two vehicle hand-overs. Each needs its own hiding call.
void Gamemanagers::Fadeinfadeout() { show(fadeinfadeoutpanel, false); }

void Gamemanagers::Fadeinfadeoutcargo() { show(fadeinfadeoutpanelcargo, false); }

void Gamemanagers::pickupcontainerblue(bool on) { show(pickupcontainblue, on); }

void Gamemanagers::pickupcontainergreen(bool on) { show(pickupcontaingreen, on); }

void Gamemanagers::pickupcontainerbutton() {
    // Hidden before the checks, so the button also goes when nothing can be picked up; the hook's
    // sensor is what brings it back.
    show(pickupcontainblue, false);
    containterlift* hook = world().findObjectOfType<containterlift>();
    if (!hook || !hook->Container) {
        // Nothing square under the hook (it slid off in the same frame): the
        // sensor stays and offers the button again when it is square.
        ih::logWarning("pickupcontainerbutton: no container under the hook");
        return;
    }
    // The sensor removes itself inside this call, so `hook` must not be used afterwards.
    hook->pickupcon();
    if (Dects* guide = world().findObjectOfType<Dects>()) guide->pickupbtn();
}

void Gamemanagers::dropupcontainerbutton() {
    show(pickupcontaingreen, false);
    Containerdown* slot = world().findObjectOfType<Containerdown>();
    if (!slot || !slot->Container) {
        ih::logWarning("dropupcontainerbutton: no container on the wagon's slot");
        return;
    }
    slot->Dropupcon();
}

// --- coupling
// --------------------------------------------------------------------------------------

void Gamemanagers::traindetachfun() {
    // A second reversal into a coupled wagon is not another coupling.
    if (coupled_) return;
    // Holds the locomotive against the wagon while the screen fades. `coupled_` stays false during
    // those two seconds, so a repeated contact can schedule Thirdpersonoff1 again; the test in
    // that method makes the second run do nothing.
    locomotiveBody().freezeAll();
    show(fadeinfadeoutpanel, true);
    invoke("Thirdpersonoff1", 2.f);
    invoke("Fadeinfadeout", 2.f);
}

void Gamemanagers::Thirdpersonoff1() {
    // Forward and the play button belong to the coupling that joins the
    // wagon; a coupled train is already set up (and a second Forward would
    // only disturb the cab view).
    if (coupled_) return;
    // Must come before Forward: it gives the locomotive its own constraints back and joins the
    // wagon, so the drive direction is chosen for a train that can move.
    Bokiconnection();
    if (DemoUI_v3* panel = drivingPanel()) panel->Forward();
    show(Gmplaybtn, true);
}

void Gamemanagers::Bokiconnection() {
    if (coupled_) return;
    // The method called here does not test `coupled_` itself, which is why the test stands above.
    traindetachfunnewoff();
    frameCoupledTrain();
    // With the slider at 0, resuming from a later pause returns to normal speed instead of double
    // speed.
    Raceslidenew->setValue(0.f);
}

void Gamemanagers::traindetachfunnewoff() {
    restoreLocomotiveConstraints();
    show(fadeinfadeoutpanel, true);
    ih::logDebug("TrainONfront");
    // The fault comes before `coupled_` is set, so a locomotive without a controller is never
    // recorded as coupled.
    if (TrainController_v3* loco = locomotiveController()) loco->ConnectWagons();
    else
        ih::throwFault("the locomotive " + Locomotive->path() +
                       " has no TrainController_v3 to couple");
    coupled_ = true;
    setWagonDrive(true);
    indictorspeednew(true);
    // Hides the panel shown above by its own call, so the fade also ends when this method is
    // reached without traindetachfun.
    invoke("Fadeinfadeout", 1.f);
}

void Gamemanagers::Panelins() {
    // The counterpart of Thirdpersonoff, which switches the same level's Miniindicator off again.
    // The closing ok() also frees the locomotive.
    showEntry(backcolliders, levelselectionnumber - 1, "backcolliders", false);
    showEntry(Miniindicator, levelselectionnumber - 1, "Miniindicator", true);
    show(Tutpanel2, false);
    ok();
}

void Gamemanagers::ok() {
    show(Tut, false);
    restoreLocomotiveConstraints();
}

void Gamemanagers::Thirdpersonoff() {
    showEntry(Starttcolliderdetect, levelselectionnumber - 1, "Starttcolliderdetect", true);
    if (DemoUI_v3* panel = drivingPanel()) panel->maxSpeedSlider.require().setValue(0.f);
    showEntry(Miniindicator, levelselectionnumber - 1, "Miniindicator", false);
    show(Gmplaybtn, false);
}

// --- gate and hints
// --------------------------------------------------------------------------------

void Gamemanagers::btnforgameopen(bool on) { show(gateopenbtn, on); }

void Gamemanagers::btnopentraingate() {
    if (Gateon* gate = world().findObjectOfType<Gateon>()) gate->gateonofffun(true);
    show(gateopenbtn, false);
}

void Gamemanagers::indictorspeednew(bool on) { show(Tutpanel1, on); }

void Gamemanagers::indictorbrakenew(bool on) { show(Tutpanel2, on); }

void Gamemanagers::Revernew(bool on) { show(Tutpanel4, on); }

void Gamemanagers::indictorcamerasec() {
    show(Tutpanel3, true);
    invoke("Tutoff", 2.f);
}

void Gamemanagers::Tutoff() {
    // Clears Tutpanel5 along with the camera hint, although indictorcamerasec, which schedules
    // this call, shows only Tutpanel3.
    show(Tutpanel3, false);
    show(Tutpanel5, false);
}

void Gamemanagers::speedinicatorReverseON() {
    show(Tutpanel6, true);
    show(Forwardbtn, false);
}

void Gamemanagers::speedinicatorReverseOFF() { show(Tutpanel6, false); }

void Gamemanagers::brakeButtonUsed() { show(Tutpanel2, false); }

void Gamemanagers::reverseSelected() {
    // The reverse hint gives way to the speed hint, which onUpdate hides once the slider passes 1.
    show(Tutpanel4, false);
    indictorspeednew(true);
}

void Gamemanagers::signalTurnedGreen() { indictorspeednew(true); }

// --- traffic-manager notice
// ---------------------------------------------------------------------------

void Gamemanagers::TMfunc(int n) {
    show(TrafficManagerPlayNotification, false);
    // Besides covering the screen, the loading panel stops afterFrame from freezing time again
    // while the completion panel is still up.
    show(gameplaypanel[3], true);
    MenuStatics::Levelnumberstraffic = n;
    world().prefs().setInt(keys::currentlevel, n);
    world().loadScene("Thirdscene");
    // levelcomplete muted the listener before offering this notice, so the sound is restored on
    // the way out.
    ih::AudioListener::setVolume(1.f);
    adcalls::hideRecBanner();
    adcalls::hideadapBanner();
}

// Declining closes just the notice; the completion panel and its freeze are left as they are.
void Gamemanagers::TMplaybackbtn() { show(TrafficManagerPlayNotification, false); }

}  // namespace game
