/*
 * Translates what a train touches into calls on the race manager, the stage and the train. Trigger
 * zones work signals, junctions, prompts, the boost button and the finish; a collision with a
 * crash object stops the train and fails the race. The manager is looked up one second after
 * creation; a crash, a junction switch and levelfail look it up themselves if they come earlier,
 * while the other reactions do nothing or log. The camera methods move camepos between two
 * reference poses.
 */
#include "game/race/TrainManagerRace.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/TrainData.h"
#include "game/race/levelData.h"
#include "game/station/JunctionController.h"

namespace game {

namespace {

constexpr float kLookupDelay = 1.f;
constexpr float kIndicatorReset = 8.f;
constexpr float kCrashTurn = -125.f;

}  // namespace

void TrainManagerRace::reflect(ih::TypeBuilder<TrainManagerRace>& t) {
    t.field("TD", &TrainManagerRace::TD);
    t.field("camepos", &TrainManagerRace::camepos);
    t.field("Startpos", &TrainManagerRace::Startpos);
    t.field("frontpos", &TrainManagerRace::frontpos);
    t.field("interioronff", &TrainManagerRace::interioronff);
    t.field("Explosion", &TrainManagerRace::Explosion);
    t.field("BoosterOn", &TrainManagerRace::BoosterOn);
    t.state("gmr", &TrainManagerRace::gmr);
    t.state("levelsignal", &TrainManagerRace::levelsignal);
    t.state("change", &TrainManagerRace::change);
    t.method("frontcam", &TrainManagerRace::frontcam);
    t.method("resetcame", &TrainManagerRace::resetcame);
    t.method("JunctionOn", &TrainManagerRace::JunctionOn);
    t.method("JunctionOff", &TrainManagerRace::JunctionOff);
    t.method("levelfail", &TrainManagerRace::levelfail);
    t.method("startt", &TrainManagerRace::startt);
    t.method("Indicatoronoff", &TrainManagerRace::Indicatoronoff);
    // The zones every stage has; the others (prompts, boost prompt, crash and
    // booster objects) are there where a stage wants them.
    for (const char* tag : {"SignalStop", "Win", "JunctionCollide", "BoasterON"}) t.looksUpTag(tag);
}

void TrainManagerRace::onCreate() { invoke("startt", kLookupDelay); }

void TrainManagerRace::startt() {
    gmr = world().findObjectOfType<GamemanagerRace>();
    if (!gmr) {
        ih::logError("TrainManagerRace on {}: no GamemanagerRace in the scene", object().path());
        return;
    }
    // The stage is taken from the manager once, so a later change of currentLevel does not reach
    // levelsignal. The manager lookups in the other methods leave levelsignal unset.
    levelsignal = gmr->currentLevel;
}

// --- [SECTION] trigger events --------------------------------------------------------------

void TrainManagerRace::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& zone = other.object();
    if (zone.compareTag("SignalStop")) {
        if (levelData* stage = levelsignal.get()) stage->SignalControl();
        else
            ih::logWarning(
                "TrainManagerRace on {}: {} entered before the stage record was "
                "looked up",
                object().path(), zone.path());
    }
    if (zone.compareTag("Win")) finish();
    if (zone.compareTag("JunctionCollide")) {
        if (const JunctionController* jc = zone.getComponent<JunctionController>()) {
            // `change` records the handling last asked for, so a zone acts only when it wants the
            // other state. Starting from false, zones with usejunction true, true, false give
            // JunctionOn, nothing, JunctionOff.
            if (jc->usejunction && !change) {
                change = true;
                JunctionOn();
            } else if (!jc->usejunction && change) {
                change = false;
                JunctionOff();
            }
        } else {
            ih::logError("TrainManagerRace on {}: the junction zone {} has no JunctionController",
                         object().path(), zone.path());
        }
    }
    if (zone.compareTag("TrackChangeRight")) {
        ih::logDebug("{}", zone.name());
        showOnManager(&GamemanagerRace::rightanim, true);
    }
    if (zone.compareTag("TrackChangeLeft")) showOnManager(&GamemanagerRace::leftanim, true);
    if (zone.compareTag("BoasterON") && gmr) gmr->boastbtnACtive();
    if (zone.compareTag("BoasterOff") && gmr) gmr->boastbtnOff();
    if (zone.compareTag("TuTCollider")) showOnManager(&GamemanagerRace::tutorialBoost, true);
}

void TrainManagerRace::finish() {
    GamemanagerRace* m = gmr.get();
    if (!m) {
        ih::logWarning(
            "TrainManagerRace on {}: the finish was reached before the manager was "
            "looked up",
            object().path());
        return;
    }
    // Every car's collider may report the finish; only the race's first end counts.
    if (!m->raceOpen()) return;
    m->lvlcomp();
    if (ih::AudioSource* a = m->levelfinishaudio.get()) a->play();
    showOnManager(&GamemanagerRace::lvlcmpEffect1, true);
    showOnManager(&GamemanagerRace::lvlcmpEffect2, true);
    m->PlayerWin();
    freezeBody();
}

// Leaving any trigger, whatever its tag, asks for the reset 8 s later; an earlier request is not
// cancelled here.
void TrainManagerRace::onTriggerExit(ih::Collider&) { invoke("Indicatoronoff", kIndicatorReset); }

void TrainManagerRace::Indicatoronoff() {
    showOnManager(&GamemanagerRace::Greenleft, false);
    showOnManager(&GamemanagerRace::Greenright, false);
    GamemanagerRace* m = gmr.get();
    if (!m) return;
    // A button without an object or an Image is skipped, so one missing button does not keep the
    // other from turning white.
    for (const ih::Ref<ih::SceneObject>* button : {&m->rightbtnmat, &m->leftbtnmat}) {
        ih::SceneObject* o = button->get();
        if (ih::Image* image = o ? o->getComponent<ih::Image>() : nullptr)
            image->color = {1.f, 1.f, 1.f, 1.f};
    }
}

void TrainManagerRace::onCollisionEnter(const ih::Collision& collision) {
    if (collision.compareTag("Crash")) {
        ih::logDebug("SOUNDCOLLISION");
        if (TrainData* data = TD.get()) {
            // Both speeds go to 0 along with the followers. With currentSpeed left at 20, the next
            // hand-over would give the followers speed again; with a target left above 0, easing
            // would build it up again.
            data->targetspeed = 0.f;
            data->currentSpeed = 0.f;
            data->StopTrain();
        }
        if (ih::SceneObject* e = Explosion.get()) e->setActive(true);
        // A crash can come within the first second, before startt has run.
        if (!gmr) gmr = world().findObjectOfType<GamemanagerRace>();
        if (GamemanagerRace* m = gmr.get()) m->levelFailed();
        freezeBody();
    }
    if (collision.compareTag("BoosterOn")) {
        ih::logDebug("Booster");
        if (ih::SceneObject* b = BoosterOn.get()) b->setActive(true);
    }
}

// Acts on the body of this object alone and leaves the followers' speeds as they are, so the crash
// branch stops the train separately through TrainData.
void TrainManagerRace::freezeBody() {
    if (ih::Rigidbody* body = getComponent<ih::Rigidbody>()) body->freezeAll();
}

// --- [SECTION] junctions -------------------------------------------------------------------

void TrainManagerRace::JunctionOn() { setHandling(ih::ConnectionHandling::Branch); }

void TrainManagerRace::JunctionOff() { setHandling(ih::ConnectionHandling::Stay); }

// The handling goes to the four trains the manager lists, not only to the followers in TD.
void TrainManagerRace::setHandling(ih::ConnectionHandling handling) {
    if (!gmr) gmr = world().findObjectOfType<GamemanagerRace>();
    GamemanagerRace* m = gmr.get();
    if (!m) return;
    using List = ih::Array<ih::Ref<ih::SplineFollower>>;
    struct Train {
        const List& bodies;
        const List& front;
        const List& back;
    };
    const Train trains[] = {{m->Buggies, m->buggiesFrontAxel, m->buggiesBackAxel},
                            {m->Buggies2, m->buggiesFrontAxel2, m->buggiesBackAxel2},
                            {m->Buggies3, m->buggiesFrontAxel3, m->buggiesBackAxel3},
                            {m->Buggies4, m->buggiesFrontAxel4, m->buggiesBackAxel4}};
    for (const Train& t : trains) {
        // The body list sets the car count: with 5 bodies, 3 front axles and 5 back axles, cars 3
        // and 4 change their body and back axle only.
        for (int i = 0; i < t.bodies.size(); ++i) {
            // A short axle list leaves that car's axles as they were (the validator reports it).
            for (const List* list : {&t.bodies, &t.front, &t.back})
                if (ih::SplineFollower* f = list->inRange(i) ? (*list)[i].get() : nullptr)
                    f->setHandling(handling);
        }
    }
}

// --- [SECTION] camera rig ------------------------------------------------------------------

void TrainManagerRace::frontcam() {
    camepos->setPosition(frontpos->position());
    camepos->setRotation(frontpos->rotation());
    interioronff->setActive(true);
}

void TrainManagerRace::resetcame() {
    camepos->setPosition(Startpos->position());
    camepos->setRotation(Startpos->rotation());
    interioronff->setActive(false);
}

void TrainManagerRace::levelfail() {
    if (!gmr) gmr = world().findObjectOfType<GamemanagerRace>();
    GamemanagerRace& m = gmr.require();
    if (!m.raceOpen()) return;  // a finished race keeps its camera
    // The turn is relative to the present direction and would add up, two of them making -250, so
    // it has to stay behind the raceOpen test.
    camepos->rotate(ih::kUp, kCrashTurn, ih::Space::Self);
    m.levelFailed();
}

// Takes a pointer to a manager member, so callers name the object while the tests for a missing
// manager or object stay in one place. Either one missing is passed over without a log.
void TrainManagerRace::showOnManager(ih::Ref<ih::SceneObject> GamemanagerRace::*field, bool on) {
    GamemanagerRace* m = gmr.get();
    if (!m) return;
    if (ih::SceneObject* o = (m->*field).get()) o->setActive(on);
}

}  // namespace game
