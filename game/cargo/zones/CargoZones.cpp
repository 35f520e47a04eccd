/*
 * Reacts to train colliders in the level's zones and passes the outcome to the scene's
 * Gamemanagers: completion, hints, score and the gate button. A crash goes to Tankertrainman
 * instead. Each trigger handler filters by tag first, then reaches the manager through
 * cargoManager, which keeps what it finds in the reference the caller hands in. The finish barrier
 * and the crash zone also ask levelOpen, so whichever outcome closes the level first shuts out the
 * other.
 */
#include "game/cargo/zones/CargoZones.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Prefs.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/cargo/flow/Gamemanagers.h"
#include "game/cargo/zones/Tankertrainman.h"
#include "game/common/ProgressKeys.h"
#include "game/train/TrainController_v3.h"

namespace game {

namespace {

bool isLocomotive(const ih::Collider& other) { return other.object().compareTag("Locomotive"); }

/// Switches off the solid colliders of `o` and of everything below it.
void openPassage(ih::SceneObject& o) {
    // Triggers are left enabled, so zones placed under the object keep working. The cast also
    // matches classes derived from Collider.
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<ih::Collider*>(c.get()); col && !col->isTrigger)
            col->setEnabled(false);
    for (ih::SceneObject* child : o.children()) openPassage(*child);
}

}  // namespace

// Searches the scene only while the caller's reference is empty and stores the result there, so
// later calls reuse it. A zone whose onCreate found no manager gets another attempt here, and a
// scene without one raises a fault rather than returning a null reference.
Gamemanagers& cargoManager(const ih::Component& zone, ih::Ref<Gamemanagers>& cached) {
    if (!cached) cached = zone.world().findObjectOfType<Gamemanagers>();
    if (!cached) ih::throwFault("no Gamemanagers in the scene for " + zone.object().path());
    return *cached;
}

// --- the finish barrier ---------------------------------------------------------------------

void Levelcombarrier::reflect(ih::TypeBuilder<Levelcombarrier>& t) {
    t.field("lvlcmpEffect1", &Levelcombarrier::lvlcmpEffect1);
    t.field("lvlcmpEffect2", &Levelcombarrier::lvlcmpEffect2);
    t.field("levelfinishaudio", &Levelcombarrier::levelfinishaudio);
    t.field("finish", &Levelcombarrier::finish);
    t.state("once", &Levelcombarrier::once);
    t.looksUpTag("Locomotive");
}

void Levelcombarrier::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

void Levelcombarrier::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other) || !once) return;
    // Cleared before the levelOpen test, so a crossing after a failure uses up the barrier as
    // well.
    once = false;
    Gamemanagers& m = cargoManager(*this, gm);
    // A train that crashed first finishes nothing: no fanfare on a failure.
    if (!m.levelOpen()) return;
    levelfinishaudio->playOneShot(finish, 0.7f);
    lvlcmpEffect1->setActive(true);
    lvlcmpEffect2->setActive(true);
    m.lvlcomp();
}

// --- the finish stop ----------------------------------------------------------------------------

void Levelup::reflect(ih::TypeBuilder<Levelup>& t) {
    t.state("trainstop", &Levelup::trainstop);
    t.looksUpTag("Locomotive");
}

void Levelup::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

// Uses the stay event because the train is normally still moving when it enters; the check repeats
// until it stands still inside the zone.
void Levelup::onTriggerStay(ih::Collider& other) {
    if (!isLocomotive(other) || trainstop) return;
    auto* loco = other.object().getComponent<TrainController_v3>();
    // The comparison is exact: a speed of 0.1 still counts as moving. A tagged object without a
    // TrainController_v3 is ignored.
    if (!loco || loco->Speed_KPH() != 0.f) return;
    // Set before the level is completed, so further stay events return at the first test.
    trainstop = true;
    cargoManager(*this, gm).lvlcomp();
    // With a parent, the whole group under it is switched off, not just this zone.
    if (ih::SceneObject* parent = object().parent()) parent->setActive(false);
    else object().setActive(false);
}

// --- the crash zone
// -------------------------------------------------------------------------------

void Sencondfail::reflect(ih::TypeBuilder<Sencondfail>& t) {
    t.state("Tm1", &Sencondfail::Tm1);
    t.looksUpTag("Locomotive");
}

void Sencondfail::onCreate() {
    Tm1 = world().findObjectOfType<Tankertrainman>();
    gm = world().findObjectOfType<Gamemanagers>();
}

// Searches again on every call and overwrites the reference taken in onCreate, so a Tankertrainman
// that appeared or was replaced since then is the one that gets used.
Tankertrainman& Sencondfail::cab() {
    Tm1 = world().findObjectOfType<Tankertrainman>();
    if (!Tm1)
        ih::throwFault("no Tankertrainman in the scene for Sencondfail on " + object().path());
    return *Tm1;
}

// Either end of the train can crash: the locomotive or the rear detector.
void Sencondfail::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& o = other.object();
    const bool loco = o.compareTag("Locomotive");
    const bool rear = o.compareTag("Reversedetec");
    if (!loco && !rear) return;
    // The crash belongs to a level still being played: after a completion (or
    // a first crash) the train is neither frozen nor failed again.
    if (!cargoManager(*this, gm).levelOpen()) return;
    // The flag is true for the locomotive and false for the rear detector, which tells showCrash
    // which end was hit.
    CabRig::showCrash(o, loco);
    cab().levelfail();
}

// --- hints, coins, gate
// -------------------------------------------------------------------------------

void Scebrake::reflect(ih::TypeBuilder<Scebrake>& t) { t.looksUpTag("Locomotive"); }

void Scebrake::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    // A local reference is enough, since this object is destroyed straight after the call and has
    // no later use for a cached one.
    ih::Ref<Gamemanagers> gm;
    cargoManager(*this, gm).indictorbrakenew(true);
    destroy(object());
}

void Scorecoll::reflect(ih::TypeBuilder<Scorecoll>& t) {
    t.field("score1", &Scorecoll::score1);
    t.method("Delayd", &Scorecoll::Delayd);
    t.looksUpTag("Locomotive");
}

void Scorecoll::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

void Scorecoll::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    score1->setActive(true);
    cargoManager(*this, gm).scorecollect2();
    // Hides score1 again 5 s later; the string has to match the name registered in reflect.
    invoke("Delayd", 5.f);
}

void Scorecoll::Delayd() { score1->setActive(false); }

void Secamera::reflect(ih::TypeBuilder<Secamera>& t) { t.looksUpTag("Locomotive"); }

void Secamera::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    ih::Prefs& prefs = world().prefs();
    // Only the key's presence counts, so even a stored 0 suppresses the hint. Writing the key
    // before showing the hint limits it to one showing for as long as the key stays in the
    // preferences.
    if (prefs.hasKey(keys::Tut23)) return;
    prefs.setInt(keys::Tut23, 1);
    ih::Ref<Gamemanagers> gm;
    cargoManager(*this, gm).indictorcamerasec();
}

void Gateon::reflect(ih::TypeBuilder<Gateon>& t) {
    t.field("gateanim", &Gateon::gateanim);
    t.method("gateonofffun", &Gateon::gateonofffun);
    t.looksUpTag("Locomotive");
}

void Gateon::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

// Paired with onTriggerExit: entering passes true to btnforgameopen and leaving passes false.
void Gateon::onTriggerEnter(ih::Collider& other) {
    if (isLocomotive(other)) cargoManager(*this, gm).btnforgameopen(true);
}

void Gateon::onTriggerExit(ih::Collider& other) {
    if (isLocomotive(other)) cargoManager(*this, gm).btnforgameopen(false);
}

// A false argument is ignored, so this method opens the gate but does not close it.
void Gateon::gateonofffun(bool on) {
    if (!on) return;
    auto* animator = gateanim->getComponent<ih::Animator>();
    // Checked before anything changes, so a gate without an Animator keeps its colliders enabled.
    if (!animator) ih::throwFault("the gate " + gateanim->path() + " has no Animator");
    animator->setEnabled(true);
    // The closed gate's solid colliders stop the train; the opening must let
    // it through whether or not the animation moves them out of the way.
    openPassage(*gateanim);
}

}  // namespace game
