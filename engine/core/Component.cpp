/*
 * Passes a component's requests on to its object's world: enabling, delayed calls, routines and
 * destruction. The forwarded calls go through object_, so the component must be attached first;
 * setEnabled() also works before that.
 */
#include "engine/core/Component.h"

#include "engine/core/World.h"

namespace ih {

// Designer values are copied by World::instantiate through the registry, so the
// C++ copy only takes the enabled flag; the copy is unattached until then.
Component::Component(const Component& other) : Trackable(other), enabled_(other.enabled_) {}

Component::~Component() = default;

World& Component::world() const { return object_->world(); }

const std::string& Component::typeName() const { return type_->name; }

void Component::setEnabled(bool enabled) {
    // Unattached, only the flag is stored and no lifecycle call is made.
    if (!object_) {
        enabled_ = enabled;
        return;
    }
    world().setComponentEnabled(*this, enabled);
}

void Component::invoke(std::string_view method, float seconds) {
    const MethodInfo* m = type_->method(method);
    // A method that takes an argument is refused like an unknown one. This comes before the
    // destroyed check, so a wrong name is reported even on a component about to go.
    if (!m || m->arg != ArgKind::None) {
        throwFault(fmt::format("{} has no method {}() to call later", typeName(), method));
    }
    if (destroyPending_) return;
    World& w = world();
    // A negative delay counts as 0: at game time 10, -3 is due at 10 and 2.5 at 12.5.
    w.scheduler().schedule(*this, *m,
                           w.time().time + static_cast<double>(seconds < 0 ? 0 : seconds));
}

void Component::cancelInvoke() { world().scheduler().cancelAll(*this); }
void Component::cancelInvoke(std::string_view method) { world().scheduler().cancel(*this, method); }
bool Component::isInvoking(std::string_view method) const {
    return world().scheduler().pending(*this, method);
}
// Answers from the component's own list of pending slots, without asking the scheduler.
bool Component::isInvoking() const { return !invokes_.empty(); }

RoutineId Component::startRoutine(Routine routine, std::string_view name) {
    // Looks at the object, not at enabled_: a disabled component on an active object can still
    // start a routine. A refused start returns 0.
    if (destroyPending_ || !object_->activeInHierarchy()) {
        logWarning("{} on {}: cannot start routine {} while inactive", typeName(), object_->path(),
                   name);
        return 0;
    }
    return world().routines().start(world(), *this, std::move(routine), name);
}

void Component::stopRoutine(RoutineId id) { world().routines().stop(id); }
void Component::stopRoutine(std::string_view name) { world().routines().stop(*this, name); }
void Component::stopAllRoutines() { world().routines().stopAll(*this); }

void Component::destroy(SceneObject& o) const { world().destroy(o); }
void Component::destroy(Component& c) const { world().destroy(c); }

}  // namespace ih
