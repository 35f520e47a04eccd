#include "game/cargo/coupling/Coupling.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cargo/flow/Gamemanagers.h"
#include "game/cargo/zones/CargoZones.h"
#include "game/train/TrainController_v3.h"

namespace game {

namespace {

ih::Rigidbody& bodyOf(ih::SceneObject& o) {
    auto* body = o.getComponent<ih::Rigidbody>();
    if (!body) ih::throwFault(o.path() + " has no Rigidbody");
    return *body;
}

void hideParentOf(ih::SceneObject& o) {
    if (ih::SceneObject* parent = o.parent()) parent->setActive(false);
    else o.setActive(false);
}

}  // namespace

// --- the wagon reached ------------------------------------------------------------------------

void Bokinew::reflect(ih::TypeBuilder<Bokinew>& t) { t.looksUpTag("Locomotive"); }

void Bokinew::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

void Bokinew::onTriggerEnter(ih::Collider& other) {
    if (fired_ || !other.object().compareTag("Locomotive")) return;
    fired_ = true;
    bodyOf(other.object()).freezeAll();
    // Panelins frees the manager's locomotive again (its designer constraints).
    cargoManager(*this, gm).Panelins();
    hideParentOf(object());
}

void Bokislection::reflect(ih::TypeBuilder<Bokislection>& t) {
    t.state("trainstop", &Bokislection::trainstop);
    t.looksUpTag("Locomotive");
}

void Bokislection::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

void Bokislection::onTriggerStay(ih::Collider& other) {
    if (trainstop || !other.object().compareTag("Locomotive")) return;
    auto* loco = other.object().getComponent<TrainController_v3>();
    if (!loco || loco->Speed_KPH() != 0.f) return;
    trainstop = true;
    if (!gm) gm = world().findObjectOfType<Gamemanagers>();
    if (gm) gm->Panelins();
    hideParentOf(object());
}

// --- the locomotive reverses into the wagon
// ----------------------------------------------------------

void Attachdetach::reflect(ih::TypeBuilder<Attachdetach>& t) {
    t.field("locmotoive", &Attachdetach::locmotoive);
    t.field("bokiyan", &Attachdetach::bokiyan);
    t.looksUpTag("Reversedetec");
}

void Attachdetach::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

void Attachdetach::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& detector = other.object();
    if (!detector.compareTag("Reversedetec")) return;
    Gamemanagers& m = cargoManager(*this, gm);
    // The volume gives way to the wagon's bogies once it has fired; a coupled
    // train backing in again is no new coupling.
    if (m.coupled()) return;
    ih::SceneObject* loco = detector.parent();
    if (!loco)
        ih::throwFault("the rear detector " + detector.path() + " has no locomotive above it");
    bodyOf(*loco).freezeAll();
    m.traindetachfun();
    hideHint(m.Tutpanel2);
    locmotoive->setEnabled(false);
    bokiyan->setEnabled(true);
}

void Attachdetach::hideHint(const ih::Ref<ih::SceneObject>& hint) {
    if (hint) hint->setActive(false);
}

// --- coupling at once
// -------------------------------------------------------------------------------

void Thirdpersonindud::reflect(ih::TypeBuilder<Thirdpersonindud>& t) { t.looksUpTag("ThirdPr"); }

void Thirdpersonindud::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

void Thirdpersonindud::onTriggerEnter(ih::Collider& other) {
    if (!other.object().compareTag("ThirdPr")) return;
    ih::Rigidbody& own = bodyOf(object());
    const int designer = own.constraints;
    // Held still for the moment of coupling, so the contact does not shove it;
    // once the joint holds, it goes back to the designer's constraints — a
    // body left frozen would hold the whole coupled train in place.
    own.freezeAll();
    cargoManager(*this, gm).Bokiconnection();
    own.constraints = designer;
}

}  // namespace game
