/*
 * Runs a race stage's start signal, keeping its lamps and barriers in step with panels on the race
 * manager, and hides one side's finish trigger when the other side wins. SignalControl closes the
 * signal and starts two timers; Delay opens it again, starts a third timer for GreenSignal and
 * releases the rival. Timers are started and cancelled by method name, matching the names
 * reflectStage registers. Access to the manager goes through manager(), which repeats the lookup
 * while none is held.
 */
#include "game/race/levelData.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "game/race/BridgelevelData.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/RivalTrainController.h"
#include "game/race/TrainData.h"

namespace game {

namespace {

constexpr float kBusyPanelSeconds = 5.f;    // SignalControl to Delay1
constexpr float kGreenSignalSeconds = 4.f;  // Delay to GreenSignal

}  // namespace

// Fields are bound through levelData but methods through T, so a derived stage's own version of a
// method is the one registered under the name.
template <class T>
void levelData::reflectStage(ih::TypeBuilder<T>& t) {
    t.field("playerSpline", &levelData::playerSpline);
    t.field("RivalSpline", &levelData::RivalSpline);
    t.field("trainPositions", &levelData::trainPositions).minLength(1);
    t.field("Playertrainaxilfront", &levelData::Playertrainaxilfront).parallelTo("trainPositions");
    t.field("Playertrainaxilback", &levelData::Playertrainaxilback).parallelTo("trainPositions");
    t.field("RivalPositions", &levelData::RivalPositions).minLength(1);
    t.field("Rivaltrainaxilfront", &levelData::Rivaltrainaxilfront).parallelTo("RivalPositions");
    t.field("Rivaltrainaxilback", &levelData::Rivaltrainaxilback).parallelTo("RivalPositions");
    t.field("greenlight", &levelData::greenlight);
    t.field("redlight", &levelData::redlight);
    t.field("Singnalanim", &levelData::Singnalanim);
    t.field("Delaytime", &levelData::Delaytime);
    t.field("Stagedetect", &levelData::Stagedetect);
    t.field("Rivaldetect", &levelData::Rivaldetect);
    t.method("SignalControl", &T::SignalControl);
    t.method("Delay", &T::Delay);
    t.method("Delay1", &T::Delay1);
    t.method("GreenSignal", &T::GreenSignal);
    t.method("RivalWin", &T::RivalWin);
    t.method("PlayerWin", &T::PlayerWin);
}

// The template's body is in this source file, so the bridge stage's instantiation is made here for
// other sources to link against.
template void levelData::reflectStage<BridgelevelData>(ih::TypeBuilder<BridgelevelData>&);

void levelData::reflect(ih::TypeBuilder<levelData>& t) { reflectStage(t); }

void levelData::onCreate() {
    Gmr = world().findObjectOfType<GamemanagerRace>();
    // A barrier pose takes two booleans, and the green and red loops write one each: here
    // Barrierdown false, then Barrierup true. Animator i gets both when both colours have a lamp
    // i.
    for (int i = 0; i < greenlight.size(); ++i) {
        if (ih::SceneObject* lamp = greenlight[i].get()) lamp->setActive(true);
        if (ih::Animator* a = anim(i)) a->setBool("Barrierdown", false);
    }
    for (int i = 0; i < redlight.size(); ++i) {
        if (ih::SceneObject* lamp = redlight[i].get()) lamp->setActive(false);
        if (ih::Animator* a = anim(i)) a->setBool("Barrierup", true);
    }
    for (const std::string& e : dataErrors())
        ih::logError("levelData on {}: {}", object().path(), e);
}

std::vector<std::string> levelData::dataErrors() const {
    std::vector<std::string> out;
    // The longer lamp list sets the need: 3 green and 2 red lamps with 2 animators give 2 < 3, and
    // the shortage is reported.
    const int lamps = std::max(greenlight.size(), redlight.size());
    if (Singnalanim.size() < lamps)
        out.push_back(
            fmt::format("Singnalanim has {} entries for {} lamps; the lamps without "
                        "one switch without a barrier",
                        Singnalanim.size(), lamps));
    if (!playerSpline) out.emplace_back("playerSpline is not set");
    if (!RivalSpline) out.emplace_back("RivalSpline is not set");
    return out;
}

// --- [SECTION] the start signal ----------------------------------------------------------

void levelData::cancelSequence() {
    cancelInvoke("Delay");
    cancelInvoke("Delay1");
    cancelInvoke("GreenSignal");
}

void levelData::SignalControl() {
    // With Delaytime 3, a first entry at 0 s leaves GreenSignal due at 7 s. A second entry at 3.5
    // s shows the green signal at 6.5 s, and without this cancel the old step would hide it half a
    // second later.
    cancelSequence();
    invoke("Delay", Delaytime);
    invoke("Delay1", kBusyPanelSeconds);
    showOnManager(&GamemanagerRace::busypanel, true);
    showOnManager(&GamemanagerRace::proceedpanel, false);
    showOnManager(&GamemanagerRace::RedSignal, true);
    showOnManager(&GamemanagerRace::GreenSignal, false);
    closeLamps();
}

void levelData::Delay() {
    showOnManager(&GamemanagerRace::proceedpanel, true);
    showOnManager(&GamemanagerRace::GreenSignal, true);
    showOnManager(&GamemanagerRace::RedSignal, false);
    invoke("GreenSignal", kGreenSignalSeconds);
    openLamps();
    GamemanagerRace* m = manager();
    // The release needs the manager, its aiController and that one's RTC in turn; a gap at any of
    // them ends in the error below, with the lamps and panels already switched.
    TrainData* rival = m ? m->aiController.get() : nullptr;
    if (RivalTrainController* rtc = rival ? rival->RTC.get() : nullptr) rtc->RivalGo();
    else
        ih::logError(
            "levelData on {}: no rival controller to release (the manager's "
            "aiController.RTC)",
            object().path());
}

void levelData::GreenSignal() { showOnManager(&GamemanagerRace::GreenSignal, false); }

// Timed from the entry, not from Delay: with Delaytime 8 the busy panel goes at 5 s while the
// lamps are still red.
void levelData::Delay1() { showOnManager(&GamemanagerRace::busypanel, false); }

void levelData::closeLamps() {
    for (int i = 0; i < greenlight.size(); ++i) {
        if (ih::SceneObject* lamp = greenlight[i].get()) lamp->setActive(false);
        if (ih::Animator* a = anim(i)) a->setBool("Barrierup", false);
    }
    for (int i = 0; i < redlight.size(); ++i) {
        if (ih::SceneObject* lamp = redlight[i].get()) lamp->setActive(true);
        if (ih::Animator* a = anim(i)) a->setBool("Barrierdown", true);
    }
}

void levelData::openLamps() {
    for (int i = 0; i < greenlight.size(); ++i) {
        if (ih::SceneObject* lamp = greenlight[i].get()) lamp->setActive(true);
        if (ih::Animator* a = anim(i)) a->setBool("Barrierup", true);
    }
    for (int i = 0; i < redlight.size(); ++i) {
        if (ih::SceneObject* lamp = redlight[i].get()) lamp->setActive(false);
        if (ih::Animator* a = anim(i)) a->setBool("Barrierdown", false);
    }
}

ih::Animator* levelData::anim(int index) {
    // An empty slot inside the list gives null without the warning, which is for a list that is
    // too short. Callers test the result, so the lamp still switches.
    if (Singnalanim.inRange(index)) return Singnalanim[index].get();
    if (!reportedShortAnim_) {
        reportedShortAnim_ = true;
        ih::logWarning("levelData on {}: lamp {} has no entry in Singnalanim ({} entries)",
                       object().path(), index, Singnalanim.size());
    }
    return nullptr;
}

// --- [SECTION] finish triggers ------------------------------------------------------------

void levelData::RivalWin() {
    ih::logDebug("RivaLtrigger");
    if (ih::SceneObject* o = Stagedetect.get()) o->setActive(false);
}

void levelData::PlayerWin() {
    ih::logDebug("Playertrigger");
    if (ih::SceneObject* o = Rivaldetect.get()) o->setActive(false);
}

// --- [SECTION] the manager ----------------------------------------------------------------

GamemanagerRace* levelData::manager() {
    if (!Gmr) Gmr = world().findObjectOfType<GamemanagerRace>();
    return Gmr.get();
}

// The member pointer picks the panel, so one check for a missing manager serves every caller. A
// panel that is not set is passed over without a log.
void levelData::showOnManager(ih::Ref<ih::SceneObject> GamemanagerRace::*field, bool on) {
    GamemanagerRace* m = manager();
    if (!m) {
        ih::logError("levelData on {}: no GamemanagerRace in the scene", object().path());
        return;
    }
    if (ih::SceneObject* o = (m->*field).get()) o->setActive(on);
}

}  // namespace game
