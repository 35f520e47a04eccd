#pragma once
// The base of every component: the calls the engine makes into it, and the
// helpers a component uses (delayed calls, timed sequences, look-ups).
// Lifecycle.h gives the exact order of the calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace ih {

class SceneObject;
class World;
struct TypeInfo;
class Collider;    // physics layer
struct Collision;  // physics layer

/// The engine's calls a component type may have its own body for. The world keeps a
/// list of live components per every-frame call, so a pass visits only the components
/// that do something in it (Registry::add fills TypeInfo::hooks from the class).
enum Hook : uint8_t {
    kHookFixedUpdate = 1 << 0,
    kHookUpdate = 1 << 1,
    kHookLateUpdate = 1 << 2,
    kHookContacts = 1 << 3,  // any trigger or collision notice
    kHookAll = 0xf,
};

class Component : public Trackable {
public:
    Component() = default;
    Component(const Component& other);  // copies designer values only (World::instantiate)
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    World& world() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    /// Turning a live component off calls onDisable now; turning it on calls
    /// onCreate (if never called) and onEnable now. See Lifecycle.h.
    void setEnabled(bool enabled);
    /// Enabled, its object active in the hierarchy, in the world and not destroyed.
    bool isLive() const { return live_; }
    bool started() const { return started_; }
    bool created() const { return created_; }
    bool destroyed() const { return destroyPending_; }

    // --- delayed calls (scaled game time) ---------------------------------------
    /// Calls the registered method `method` (no argument) after `seconds`.
    void invoke(std::string_view method, float seconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;
    bool isInvoking() const;

    // --- timed sequences ----------------------------------------------------------
    /// Runs the routine up to its first wait now; it resumes in the frame's
    /// sequence pass. It stops when this component's object is deactivated or
    /// destroyed, or when stopped here.
    RoutineId startRoutine(Routine routine, std::string_view name = {});
    void stopRoutine(RoutineId id);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();

    // --- convenience ----------------------------------------------------------------
    template <class T>
    T* getComponent() const;
    void destroy(SceneObject& object) const;
    void destroy(Component& component) const;

protected:
    /// Once, when the component first enters the world on an active object.
    virtual void onCreate() {}
    /// Each time the component becomes live (enabled on an active object).
    virtual void onEnable() {}
    /// Once, before its first every-frame call.
    virtual void onStart() {}
    /// Every frame, scaled or not; read world().time() for the frame's lengths.
    virtual void onUpdate() {}
    /// Every frame after all onUpdate calls, delayed calls and sequences.
    virtual void onLateUpdate() {}
    /// Every physics step (0.02 s of scaled time), before the step itself.
    virtual void onFixedUpdate() {}
    /// Physics notices, raised after each step (physics layer).
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    /// Each time the component stops being live (disabled, deactivated, destroyed).
    virtual void onDisable() {}
    /// Once, at the end of the frame in which it was destroyed, if it was created.
    virtual void onDestroy() {}
    /// The application went to the background (true) or came back (false).
    virtual void onApplicationPause(bool /*paused*/) {}

private:
    friend class World;
    friend class SceneObject;
    friend class Scheduler;
    friend class RoutineRunner;
    friend class Notices;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyPending_ = false;
    int liveIndex_ = -1;               // slot in World's live list
    int hookIndex_[3] = {-1, -1, -1};  // slots in World's per-call lists (fixed, update, late)
    std::vector<uint32_t> invokes_;    // Scheduler slots of pending delayed calls
};

namespace detail {

/// Which of the calls in Hook the class T has its own body for: the name looked up
/// from a class below T is declared in Component only when no class from T up to it
/// overrides it. A final class, or an override the probe may not name, counts as
/// having all of them (the call is made, as it would be without the lists).
template <class T>
struct HookProbe : T {
    template <class M>
    static constexpr bool own(M) {
        return !std::is_same_v<M, void (Component::*)()> &&
               !std::is_same_v<M, void (Component::*)(Collider&)> &&
               !std::is_same_v<M, void (Component::*)(const Collision&)>;
    }
    static constexpr uint8_t hooks() {
        uint8_t h = 0;
        if constexpr (requires { own(&HookProbe::onFixedUpdate); }) {
            if (own(&HookProbe::onFixedUpdate)) h |= kHookFixedUpdate;
        } else {
            h |= kHookFixedUpdate;
        }
        if constexpr (requires { own(&HookProbe::onUpdate); }) {
            if (own(&HookProbe::onUpdate)) h |= kHookUpdate;
        } else {
            h |= kHookUpdate;
        }
        if constexpr (requires { own(&HookProbe::onLateUpdate); }) {
            if (own(&HookProbe::onLateUpdate)) h |= kHookLateUpdate;
        } else {
            h |= kHookLateUpdate;
        }
        if constexpr (requires {
                          own(&HookProbe::onTriggerEnter);
                          own(&HookProbe::onTriggerStay);
                          own(&HookProbe::onTriggerExit);
                          own(&HookProbe::onCollisionEnter);
                          own(&HookProbe::onCollisionExit);
                      }) {
            if (own(&HookProbe::onTriggerEnter) || own(&HookProbe::onTriggerStay) ||
                own(&HookProbe::onTriggerExit) || own(&HookProbe::onCollisionEnter) ||
                own(&HookProbe::onCollisionExit))
                h |= kHookContacts;
        } else {
            h |= kHookContacts;
        }
        return h;
    }
};

}  // namespace detail

template <class T>
constexpr uint8_t hooksOf() {
    if constexpr (std::is_final_v<T>) return kHookAll;
    else return detail::HookProbe<T>::hooks();
}

}  // namespace ih
