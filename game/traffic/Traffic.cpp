/*
 * Implements the trigger volumes beside the line and the waypoint drawing aid, and registers them
 * together with the road vehicle. Each trigger first checks the tag on the entering collider's own
 * object, then switches objects on, removes a train or works a crossing. The crossing alone keeps
 * a lasting state, which passes through one setter whether it closes at once or opens after a
 * delay.
 */
#include "game/traffic/Traffic.h"

#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/physics/Collider.h"
#include "game/traffic/AITrafficVehicle.h"
#include "game/traffic/AiSpwan.h"
#include "game/traffic/AiTrafficTrigger.h"
#include "game/traffic/Aicon.h"
#include "game/traffic/LevelCrossing.h"
#include "game/traffic/PathScript.h"

namespace game {

namespace {

void switchOn(const ih::Ref<ih::SceneObject>& o) {
    if (ih::SceneObject* s = o.get()) s->setActive(true);
}

}  // namespace

// --- AiTraffic ----------------------------------------------------------------------------

void AiTraffic::reflect(ih::TypeBuilder<AiTraffic>& t) {
    t.field("car1", &AiTraffic::car1);
    t.field("car2", &AiTraffic::car2);
    t.field("car3", &AiTraffic::car3);
    t.field("car4", &AiTraffic::car4);
}

void AiTraffic::onTriggerEnter(ih::Collider& other) {
    if (!other.object().compareTag("Locomotive")) return;
    for (const auto* car : {&car1, &car2, &car3, &car4}) switchOn(*car);
}

// --- AiSpwan ------------------------------------------------------------------------------

void AiSpwan::reflect(ih::TypeBuilder<AiSpwan>& t) { t.field("AiObject", &AiSpwan::AiObject); }

void AiSpwan::onTriggerEnter(ih::Collider& other) {
    if (!other.object().compareTag("Locomotive")) return;
    for (const auto& o : AiObject) switchOn(o);
}

// --- Aicon --------------------------------------------------------------------------------

void Aicon::reflect(ih::TypeBuilder<Aicon>& t) { t.field("train", &Aicon::train); }

void Aicon::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& entering = other.object();
    if (!entering.compareTag("AiLocomotive")) return;
    ih::SceneObject* mine = train.get();
    // Both a collider on the train's root and one on any object below it count as belonging to the
    // train.
    if (mine && (&entering == mine || entering.isDescendantOf(*mine))) {
        destroy(*mine);
        return;
    }
    if (!warned_)
        ih::logWarning("Aicon on {}: {} is not the train it removes ({}); left alone",
                       object().path(), entering.path(),
                       mine ? mine->path() : std::string("none given"));
    warned_ = true;
}

// --- PathScript ---------------------------------------------------------------------------

void PathScript::reflect(ih::TypeBuilder<PathScript>& t) {
    t.field("RayColor", &PathScript::RayColor);
    t.state("path", &PathScript::path);
    t.method("rebuild", &PathScript::rebuild);
}

void PathScript::rebuild() {
    path.items().clear();
    // A lambda cannot name itself, so it receives itself as self; the explicit void return type
    // lets the body make that call. The order matches the one AITraffic collects, so the drawn
    // line follows the driven path.
    auto walk = [this](auto& self, const ih::SceneObject& o) -> void {
        for (ih::SceneObject* child : o.children()) {
            path.items().push_back(child->position());
            self(self, *child);
        }
    };
    walk(walk, object());
}

// --- LevelCrossing ------------------------------------------------------------------------

void LevelCrossing::reflect(ih::TypeBuilder<LevelCrossing>& t) {
    t.field("barrier", &LevelCrossing::barrier);
    t.field("stopLines", &LevelCrossing::stopLines);
    t.field("openDelay", &LevelCrossing::openDelay);
    t.state("_closed", &LevelCrossing::closed_);
    t.method("Close", &LevelCrossing::Close);
    // invoke and cancelInvoke refer to this method by the same string, so the three must be
    // renamed together.
    t.method("Open", &LevelCrossing::Open);
}

// The barriers and stop lines take the crossing's state at start: open, unless the
// locomotive standing in the approach already closed it in the physics step before.
void LevelCrossing::onStart() { set(closed_); }

// Applies the state even when closed_ already equals down. onStart relies on this: it passes
// closed_ itself to bring the barrier and stop lines into line.
void LevelCrossing::set(bool down) {
    closed_ = down;
    if (ih::Animator* a = barrier.get()) {
        a->setBool("Barrierdown", down);
        a->setBool("Barrierup", !down);
    }
    for (const auto& line : stopLines)
        if (ih::SceneObject* o = line.get()) o->setActive(down);
}

void LevelCrossing::Close() {
    // Drops an opening still pending from an earlier exit. With a 3 s delay, a locomotive that
    // leaves at 10 s and returns at 12 s would otherwise have the crossing open at 13 s while it
    // is inside.
    cancelInvoke("Open");
    set(true);
}

void LevelCrossing::Open() { set(false); }

void LevelCrossing::onTriggerEnter(ih::Collider& other) {
    if (other.object().compareTag("Locomotive")) Close();
}

void LevelCrossing::onTriggerExit(ih::Collider& other) {
    if (other.object().compareTag("Locomotive")) invoke("Open", openDelay);
}

void registerTraffic() {
    ih::Registry::add<LevelCrossing>("LevelCrossing");
    // This name and the next differ only in the case of one letter: AITraffic is the vehicle,
    // AiTraffic the trigger that switches vehicles on.
    ih::Registry::add<AITraffic>("AITraffic");
    ih::Registry::add<AiTraffic>("AiTraffic");
    ih::Registry::add<AiSpwan>("AiSpwan");
    ih::Registry::add<Aicon>("Aicon");
    ih::Registry::add<PathScript>("PathScript");
}

}  // namespace game
