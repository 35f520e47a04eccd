#pragma once
// The world: every scene object, the frame loop, time, delayed calls, timed
// sequences, scenes, services and the fault boundary. One frame is described in
// Lifecycle.h.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scenes.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

namespace ih {

class Prefs;

/// The physics layer plugs in here. `step` advances the simulation by one fixed
/// step and raises the trigger and collision notices of that step.
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    virtual void step(World& world, float dt) = 0;
    /// An object or component leaves the world (destroyed, or a scene unloads);
    /// the stepper drops whatever it holds for it.
    virtual void forget(const Trackable& /*thing*/) {}
};

/// Anything that wants a call at a fixed point of the frame without being a
/// component (the front end's input, the audio backend, the renderer's stats).
class FrameHook {
public:
    virtual ~FrameHook() = default;
    virtual void beforeFrame(World&) {}      // step 1, after posted work
    virtual void afterLateUpdate(World&) {}  // between steps 5 and 6
    virtual void endOfFrame(World&) {}       // step 7, after destruction and loads
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ------------------------------------------------------------------
    /// A new object at the root (or under `parent`). Outside a scene build it is in
    /// the world at once; components added to it then are created immediately.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// A copy of `original`'s tree with its components and designer values;
    /// references inside the tree point into the copy. The copy enters the world
    /// now (creation and enable calls, top-down) under `parent` or at the root.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    /// Deferred to the end of the frame; the object's subtree goes with it.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    /// The object (a root) survives scene loads.
    void keepAcrossLoads(SceneObject& object);

    std::span<SceneObject* const> roots() const { return roots_; }

    // --- look-ups (running scenes, active objects unless said otherwise) ------------
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType() const;
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    Component* findObjectOfType(const TypeInfo& type) const;
    std::vector<Component*> findObjectsOfType(const TypeInfo& type,
                                              bool includeInactive = false) const;
    /// Counts every change findObjectsOfType could see: objects made, moved or destroyed,
    /// components attached, activation and enabling, scene loads. Caches compare it.
    uint64_t structureGeneration() const { return structure_; }
    /// "/Root/Child/..." with first matches, inactive objects included.
    SceneObject* findPath(std::string_view path) const;
    /// Visits every object in the world depth first, inactive ones too.
    void forEachObject(const std::function<void(SceneObject&)>& visit) const;

    // --- frame -------------------------------------------------------------------
    /// Runs one frame of `realSeconds` (capped at time().maximumDeltaTime).
    void frame(float realSeconds);
    Time& time() { return time_; }
    /// True while frame() runs.
    bool inFrame() const { return inFrame_; }
    const Time& time() const { return time_; }
    void setPhysics(PhysicsStepper* physics) { physics_ = physics; }
    PhysicsStepper* physics() const { return physics_; }
    void addHook(FrameHook* hook) { hooks_.push_back(hook); }
    void removeHook(FrameHook* hook);

    /// Application sent to the background (true) or back (false): every live
    /// component hears onApplicationPause, and the store is flushed.
    void applicationPause(bool paused);
    /// Ends the run: the store is flushed and `quitRequested()` turns true.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    Scheduler& scheduler() { return scheduler_; }
    RoutineRunner& routines() { return routines_; }

    /// Queues work from any thread for the main thread; it runs at step 1 of the
    /// next frame, in the order posted.
    void post(std::function<void()> work);

    // --- scenes -------------------------------------------------------------------
    Scenes& scenes() { return scenes_; }
    const Scenes& scenes() const { return scenes_; }
    /// Asks for a scene by name or build index; the load happens at the end of the
    /// frame. An unknown name or index is logged and refused (false).
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    /// Loads at once (between frames: start-up, the console, tests).
    bool loadSceneNow(std::string_view name);
    bool building() const { return building_ > 0; }

    // --- services -----------------------------------------------------------------
    AssetCatalog& assets() { return assets_; }
    const AssetCatalog& assets() const { return assets_; }
    Prefs& prefs();
    void setPrefs(std::shared_ptr<Prefs> prefs);
    template <class S>
    void setService(std::shared_ptr<S> service) {
        services_[typeid(S)] = std::static_pointer_cast<void>(service);
    }
    /// The service of type S; throws a Fault when none is set.
    template <class S>
    S& service() const {
        auto it = services_.find(typeid(S));
        if (it == services_.end()) throwFault(std::string("no service ") + typeid(S).name());
        return *static_cast<S*>(it->second.get());
    }
    template <class S>
    S* findService() const {
        auto it = services_.find(typeid(S));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // --- the fault boundary ---------------------------------------------------------
    /// Runs `f` for `component`'s `call`; a fault or any exception is logged as an
    /// error naming the component, the call and the cause, and swallowed.
    template <class F>
    bool guard(const Component& component, const char* call, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            reportFault(component, call, e.what());
        } catch (...) {
            reportFault(component, call, "unknown error");
        }
        return false;
    }
    void reportFault(const Component& component, const char* call, const char* cause);
    /// Calls a method by name with the fault boundary; false when it failed.
    bool callMethod(Component& component, const MethodInfo& method, const Arg& arg);

    /// Write context for references: objects as "/paths".
    const WriteContext& writeContext() const { return writeContext_; }
    /// Read context that resolves "/paths" in this world.
    ReadContext readContext() const;

    // --- internals used by SceneObject and Component --------------------------------
    void componentAttached(Component& c);
    void setComponentEnabled(Component& c, bool enabled);
    void setObjectActive(SceneObject& o, bool active);
    void reparent(SceneObject& o, SceneObject* parent);

    size_t liveComponentCount() const { return liveCount_; }
    /// Entries in the list of one every-frame call (0 fixed update, 1 update, 2 late
    /// update), holes of this frame included; for tests and statistics.
    size_t hookListSize(int list) const { return hookLists_[list].size(); }

private:
    friend class SceneBuild;
    uint64_t nextId();
    void enterTree(SceneObject& root);
    void awakenSubtree(SceneObject& o);
    void refreshActive(SceneObject& o, bool parentActive, std::vector<SceneObject*>& on,
                       std::vector<SceneObject*>& off);
    void applyActivation(SceneObject& o, bool parentActive);
    /// Lists for one activation or awakening, kept from call to call: a brake lamp
    /// switched every frame allocates nothing. A call inside a call (an onEnable that
    /// activates another object) takes the next one, so none is reused while in use.
    struct ActivationLists {
        std::vector<SceneObject*> on, off;
        std::vector<Component*> components;
    };
    std::vector<std::unique_ptr<ActivationLists>> activationLists_;
    size_t activationDepth_ = 0;
    ActivationLists& takeActivationLists();
    SceneObject& copyDetached(const SceneObject& original);
    void enterCopy(SceneObject& root, SceneObject* parent);
    void goLive(Component& c);
    void goDead(Component& c, bool deactivated);
    void flushDestroyed();
    void destroyNow(SceneObject& o);
    void teardownComponent(Component& c);
    void performLoad(std::string name);
    void runStarts();
    template <class F>
    void forEachLive(int list, const char* call, F&& f);
    void flushPosted();

    std::vector<SceneObject*> roots_;
    std::unordered_map<const SceneObject*, std::unique_ptr<SceneObject>> owned_;  // every object
    std::vector<Component*> live_;  // live components in the order they went live
    /// The live components whose class has its own onFixedUpdate, onUpdate, onLateUpdate:
    /// each in the order of live_, so a pass calls them in the order a walk of live_
    /// would, without touching the many components that have nothing to do in it.
    /// Like live_, a component that stops being live leaves a nullptr until the frame ends.
    static constexpr int kHookLists = 3;
    std::vector<Component*> hookLists_[kHookLists];
    size_t liveCount_ = 0;
    bool liveHoles_ = false;
    std::vector<Component*> startQueue_, startScratch_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::string pendingLoad_;
    bool loadPending_ = false;
    int building_ = 0;
    std::vector<SceneObject*> built_;  // roots made during a scene build

    Time time_;
    double accumulator_ = 0;
    PhysicsStepper* physics_ = nullptr;
    std::vector<FrameHook*> hooks_;
    Scheduler scheduler_;
    RoutineRunner routines_;
    Scenes scenes_;
    AssetCatalog assets_;
    std::shared_ptr<Prefs> prefs_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_, postedScratch_;
    WriteContext writeContext_;
    uint64_t nextId_ = 1;
    uint64_t structure_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
};

// --- templates ---------------------------------------------------------------------------

template <class T>
T* World::findObjectOfType() const {
    T* found = nullptr;
    for (SceneObject* r : roots_) {
        if (found) break;
        found = r->getComponentInChildren<T>(false);
    }
    return found;
}

template <class T>
std::vector<T*> World::findObjectsOfType() const {
    std::vector<T*> out;
    for (SceneObject* r : roots_) r->appendComponentsInChildren(out, false);
    return out;
}

/// findObjectsOfType<T>() for a caller that asks every frame (the renderer's lights, the
/// UI's canvases): the answer is kept and the world walked again only after
/// structureGeneration() moved, so a steady frame neither walks nor allocates. The
/// pointers are good until the end of the frame they were asked in, like the world's own
/// answer; ask again each frame.
template <class T>
class ObjectsOfType {
public:
    const std::vector<T*>& of(const World& world) {
        if (&world != world_ || world.structureGeneration() != seen_) {
            list_.clear();
            for (SceneObject* r : world.roots()) r->appendComponentsInChildren(list_, false);
            world_ = &world;
            seen_ = world.structureGeneration();
        }
        return list_;
    }

private:
    std::vector<T*> list_;
    const World* world_ = nullptr;
    uint64_t seen_ = 0;
};

}  // namespace ih
