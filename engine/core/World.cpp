/*
 * Owns the scene objects and drives their components through creation, frames, scene loads and
 * destruction. owned_ holds the objects; roots_, built_ and the live and hook lists keep plain
 * pointers. A root made during a build waits in built_ without component calls until enterTree()
 * marks its tree as in the world and awakenSubtree() creates and enables the components. goLive()
 * and goDead() move components in and out of the lists that frame() walks. destroy() only marks
 * and queues; flushDestroyed() frees at the end of the frame or during a scene load.
 */
#include "engine/core/World.h"

#include <atomic>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"

namespace ih {

World::World() {
    registerCoreTypes();
    // Each world counts from its own start: a cache kept for a world that is gone never
    // matches a new one made at the same address (tests make one world after another).
    static std::atomic<uint64_t> worlds{0};
    // The low 40 bits are left for this world's own counting: the first world starts at 1 << 40
    // and the second at 2 << 40.
    structure_ = (++worlds) << 40;
    writeContext_.objectName = [](const SceneObject* o) -> Json {
        return o ? Json(o->path()) : Json(nullptr);
    };
    live_.reserve(1024);
    for (auto& list : hookLists_) list.reserve(256);
    startQueue_.reserve(256);
    startScratch_.reserve(256);
    // Delayed calls come and go through play: room for a level's worth up front, so the
    // first burst of them (a trigger that sets off a dozen timers) does not grow it.
    scheduler_.reserve(256);
}

World::~World() {
    // Services go first, while the world is whole: one that stops a thread of
    // its own may still post to it while it winds down.
    services_.clear();
    // Tear down without calls: the game is gone, only memory is released.
    routines_.clear();
    for (auto& [o, owned] : owned_) {
        for (auto& c : owned->components_) {
            c->invokes_.clear();
        }
    }
    owned_.clear();
}

uint64_t World::nextId() { return nextId_++; }

// --- objects ------------------------------------------------------------------------------

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    // structure_ goes up when the tree, the components or their activity change, so a cache that
    // stored the old value can tell that it is stale.
    ++structure_;
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, nextId(), std::move(name)));
    SceneObject& o = *owned;
    owned_.emplace(&o, std::move(owned));
    // A parented object takes its state from the parent, so one made under a detached parent stays
    // detached too. A root made during a build is parked in built_, and only otherwise does it
    // enter the world at once.
    if (parent) {
        o.parent_ = parent;
        o.markWorldDirty();
        parent->children_.push_back(&o);
        o.inWorld_ = parent->inWorld_;
        o.activeInHierarchy_ = parent->activeInHierarchy_ && o.activeSelf_;
    } else if (building_ > 0) {
        built_.push_back(&o);
    } else {
        roots_.push_back(&o);
        o.inWorld_ = true;
        o.activeInHierarchy_ = o.activeSelf_;
    }
    return o;
}

SceneObject& World::copyDetached(const SceneObject& original) {
    RemapTable table;
    std::vector<Component*> copies;
    // Build the copy outside the world first, so no call sees a half-made tree.
    ++building_;
    std::function<SceneObject&(const SceneObject&, SceneObject*)> copyTree =
        [&](const SceneObject& src, SceneObject* dstParent) -> SceneObject& {
        SceneObject& dst = createObject(src.name_, dstParent);
        dst.tag_ = src.tag_;
        dst.activeSelf_ = src.activeSelf_;
        dst.localPosition_ = src.localPosition_;
        dst.localRotation_ = src.localRotation_;
        dst.localScale_ = src.localScale_;
        dst.markWorldDirty();
        table.map[&src] = &dst;
        for (auto& c : src.components_) {
            if (c->destroyed()) continue;
            auto made = c->type_->create();
            made->enabled_ = c->enabled_;
            Component& copy = dst.attach(std::move(made), *c->type_);
            for (auto& f : c->type_->fields)
                if (f.copy) f.copy(copy, *c);
            table.map[c.get()] = &copy;
            copies.push_back(&copy);
        }
        for (SceneObject* child : src.children_) {
            if (!child->destroyPending_) copyTree(*child, &dst);
        }
        return dst;
    };
    SceneObject& root = copyTree(original, nullptr);
    --building_;
    // createObject() parked the root in built_ because building_ was raised. enterCopy() decides
    // where it belongs, and during a scene build it could otherwise be listed twice.
    built_.erase(std::remove(built_.begin(), built_.end(), &root), built_.end());
    // References are remapped in a second pass, when the table holds the whole tree: a field on
    // the first object may refer to one that was copied last.
    for (Component* copy : copies) {
        for (auto& f : copy->type_->fields)
            if (f.remap) f.remap(*copy, table);
    }
    return root;
}

void World::enterCopy(SceneObject& root, SceneObject* parent) {
    ++structure_;
    root.parent_ = parent;
    root.markWorldDirty();
    if (parent) {
        parent->children_.push_back(&root);
        if (parent->inWorld_) enterTree(root);
    } else if (building_ > 0) {
        built_.push_back(&root);  // a scene build copying a prefab: entered with the scene
    } else {
        roots_.push_back(&root);
        enterTree(root);
    }
}

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    SceneObject& copy = copyDetached(original);
    enterCopy(copy, parent);
    return copy;
}

SceneObject& World::instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    // Placed before it enters the world, so creation calls see the final pose.
    SceneObject& copy = copyDetached(original);
    // The parent is linked for a moment so that the world pose is worked out against it. The copy
    // is not in the parent's children_ yet; enterCopy() makes the real link.
    copy.parent_ = parent;
    copy.markWorldDirty();
    copy.setPosition(position);
    copy.setRotation(rotation);
    copy.parent_ = nullptr;
    copy.markWorldDirty();
    enterCopy(copy, parent);
    return copy;
}

void World::destroy(SceneObject& o) {
    if (o.destroyPending_) return;
    ++structure_;
    // The whole subtree is marked at once, so the tag and type look-ups skip it from now on. Only
    // the top object is queued, because destroyNow() takes the children with it.
    std::function<void(SceneObject&)> mark = [&](SceneObject& x) {
        x.destroyPending_ = true;
        for (auto& c : x.components_) c->destroyPending_ = true;
        for (SceneObject* child : x.children_) mark(*child);
    };
    mark(o);
    destroyObjects_.push_back(&o);
}

void World::destroy(Component& c) {
    if (c.destroyPending_) return;
    ++structure_;
    c.destroyPending_ = true;
    destroyComponents_.push_back(&c);
}

void World::keepAcrossLoads(SceneObject& o) {
    SceneObject* root = &o;
    while (root->parent_) root = root->parent_;
    // performLoad() checks the flag on roots only, so marking o itself would have no effect when
    // it is a child.
    root->survivesLoads_ = true;
}

void World::reparent(SceneObject& o, SceneObject* parent) {
    ++structure_;
    auto& from = o.parent_ ? o.parent_->children_ : (o.inWorld_ ? roots_ : built_);
    from.erase(std::remove(from.begin(), from.end(), &o), from.end());
    o.parent_ = parent;
    o.markWorldDirty();
    if (parent) {
        parent->children_.push_back(&o);
    } else {
        (o.inWorld_ || building_ == 0 ? roots_ : built_).push_back(&o);
    }
    if (o.inWorld_) {
        const bool parentActive = !parent || parent->activeInHierarchy_;
        applyActivation(o, parentActive);
    }
}

// --- activation ---------------------------------------------------------------------------

void World::componentAttached(Component& c) {
    ++structure_;
    SceneObject& o = c.object();
    // Nothing is called yet on a detached or inactive object; awakenSubtree() makes these calls
    // when the object becomes active.
    if (!o.inWorld_ || !o.activeInHierarchy_) return;
    c.created_ = true;
    guard(c, "onCreate", [&] { c.onCreate(); });
    // onCreate may have disabled or destroyed the component, switched off its object, or already
    // made it live, so everything is checked again.
    if (c.enabled_ && !c.destroyPending_ && o.activeInHierarchy_ && !c.live_) goLive(c);
}

void World::goLive(Component& c) {
    ++structure_;
    c.live_ = true;
    c.liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(&c);
    // Bit h of hooks puts the component in hook list h: a value of 5 means lists 0 and 2, the
    // fixed and late updates, but not list 1. A component without a type takes kHookAll.
    const uint8_t hooks = c.type_ ? c.type_->hooks : uint8_t{kHookAll};
    for (int h = 0; h < kHookLists; ++h) {
        if (!(hooks & (1 << h))) continue;
        c.hookIndex_[h] = static_cast<int>(hookLists_[h].size());
        hookLists_[h].push_back(&c);
    }
    ++liveCount_;
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
    // Called last: if onEnable disables the component, goDead() needs the list positions set
    // above.
    guard(c, "onEnable", [&] { c.onEnable(); });
}

void World::goDead(Component& c, bool deactivated) {
    ++structure_;
    c.live_ = false;
    if (c.liveIndex_ >= 0 && c.liveIndex_ < static_cast<int>(live_.size()) &&
        live_[c.liveIndex_] == &c) {
        // The slot is set to null, not erased, so a pass that is walking the list keeps its place
        // and the stored indexes of other components stay right. frame() closes the holes later.
        live_[static_cast<size_t>(c.liveIndex_)] = nullptr;
        liveHoles_ = true;
    }
    c.liveIndex_ = -1;
    for (int h = 0; h < kHookLists; ++h) {
        const int i = c.hookIndex_[h];
        auto& list = hookLists_[h];
        if (i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)] == &c)
            list[static_cast<size_t>(i)] = nullptr;
        c.hookIndex_[h] = -1;
    }
    --liveCount_;
    // Disabling a component alone leaves its routines running; they stop when the object is
    // deactivated or the component is torn down.
    if (deactivated) routines_.stopAll(c);
    guard(c, "onDisable", [&] { c.onDisable(); });
}

void World::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    SceneObject& o = c.object();
    if (!o.inWorld_ || !o.activeInHierarchy_ || c.destroyPending_) return;
    if (enabled) {
        // Needed when a call on an earlier component enables this one before awakenSubtree() has
        // reached it. created_ is set before the call so that onCreate runs once.
        if (!c.created_) {
            c.created_ = true;
            guard(c, "onCreate", [&] { c.onCreate(); });
        }
        if (c.enabled_ && !c.live_ && o.activeInHierarchy_) goLive(c);
    } else if (c.live_) {
        goDead(c, false);
    }
}

void World::refreshActive(SceneObject& o, bool parentActive, std::vector<SceneObject*>& on,
                          std::vector<SceneObject*>& off) {
    // Only objects whose state flips are listed, parents first. A child with activeSelf_ false
    // under a parent being switched on stays off, so it and its children appear in neither list.
    const bool now = parentActive && o.activeSelf_;
    if (now != o.activeInHierarchy_) {
        ++structure_;
        o.activeInHierarchy_ = now;
        (now ? on : off).push_back(&o);
    }
    for (SceneObject* child : o.children_) refreshActive(*child, now, on, off);
}

World::ActivationLists& World::takeActivationLists() {
    // Component calls may change activation again, so each nesting level has its own lists, kept
    // for reuse. They are held by pointer because growing activationLists_ must not move lists an
    // outer level still uses.
    if (activationDepth_ == activationLists_.size())
        activationLists_.push_back(std::make_unique<ActivationLists>());
    ActivationLists& lists = *activationLists_[activationDepth_++];
    lists.on.clear();
    lists.off.clear();
    lists.components.clear();
    return lists;
}

void World::applyActivation(SceneObject& o, bool parentActive) {
    ActivationLists& lists = takeActivationLists();
    struct Release {
        size_t& depth;
        ~Release() { --depth; }
    } release{activationDepth_};
    std::vector<SceneObject*>& on = lists.on;
    std::vector<SceneObject*>& off = lists.off;
    refreshActive(o, parentActive, on, off);
    // Disable: children before parents, last child first (the reverse of enabling).
    // A call may flip things again, so each object's state is read afresh.
    for (auto it = off.rbegin(); it != off.rend(); ++it) {
        SceneObject& x = **it;
        for (size_t i = x.components_.size(); i-- > 0;) {
            Component& c = *x.components_[i];
            if (!x.activeInHierarchy_) {
                if (c.live_) goDead(c, true);
                // A component that was merely disabled is not live, yet may still have routines,
                // so this is done for it as well.
                routines_.stopAll(c);
            }
        }
    }
    // Enable: parents before children, in child order.
    for (SceneObject* x : on) awakenSubtree(*x);
}

// Handles only this object; the callers walk the tree, parents first.
void World::awakenSubtree(SceneObject& o) {
    // Creation and enable calls for one object's components, in attachment order.
    // Copy the list: a call may add components.
    ActivationLists& lists = takeActivationLists();
    struct Release {
        size_t& depth;
        ~Release() { --depth; }
    } release{activationDepth_};
    std::vector<Component*>& comps = lists.components;
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!o.activeInHierarchy_ || c->destroyPending_) continue;
        // A disabled component gets onCreate too, but not onEnable. Each component finishes both
        // before the next begins: with A and B enabled the order is A.onCreate, A.onEnable,
        // B.onCreate, B.onEnable.
        if (!c->created_) {
            c->created_ = true;
            guard(*c, "onCreate", [&] { c->onCreate(); });
        }
        if (c->enabled_ && !c->live_ && o.activeInHierarchy_) goLive(*c);
    }
}

void World::setObjectActive(SceneObject& o, bool active) {
    if (o.activeSelf_ == active) return;
    ++structure_;
    o.activeSelf_ = active;
    if (!o.inWorld_) return;
    applyActivation(o, !o.parent_ || o.parent_->activeInHierarchy_);
}

void World::enterTree(SceneObject& root) {
    ++structure_;
    std::vector<SceneObject*> order;
    std::function<void(SceneObject&, bool)> mark = [&](SceneObject& o, bool parentActive) {
        o.inWorld_ = true;
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        order.push_back(&o);
        for (SceneObject* c : o.children_) mark(*c, o.activeInHierarchy_);
    };
    // The whole tree is marked before the first call, so an onCreate sees its children and
    // siblings as part of the world.
    mark(root, !root.parent_ || root.parent_->activeInHierarchy_);
    for (SceneObject* o : order) {
        if (o->activeInHierarchy_ && !o->destroyPending_) awakenSubtree(*o);
    }
}

// --- destruction --------------------------------------------------------------------------

void World::teardownComponent(Component& c) {
    // onDisable comes before onDestroy, and a component whose onCreate never ran gets no
    // onDestroy.
    if (c.live_) goDead(c, true);
    if (c.created_) guard(c, "onDestroy", [&] { c.onDestroy(); });
    // Cancelled after the callbacks, so delayed calls and routines that onDisable or onDestroy
    // started are dropped too.
    scheduler_.cancelAll(c);
    routines_.stopAll(c);
    if (c.startQueued_) {
        startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), &c),
                          startQueue_.end());
        c.startQueued_ = false;
    }
    if (physics_) physics_->forget(c);
}

void World::destroyNow(SceneObject& o) {
    ++structure_;
    // Post-order: children are gone before their parent, last child first.
    for (size_t i = o.children_.size(); i-- > 0;) destroyNow(*o.children_[i]);
    o.destroyPending_ = true;
    for (size_t i = o.components_.size(); i-- > 0;) {
        o.components_[i]->destroyPending_ = true;
        teardownComponent(*o.components_[i]);
    }
    if (physics_) physics_->forget(o);
    auto& list = o.parent_ ? o.parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), &o), list.end());
    built_.erase(std::remove(built_.begin(), built_.end(), &o), built_.end());
    o.children_.clear();
    // Frees the object with its components, so this comes last and o must not be used afterwards.
    owned_.erase(&o);
}

void World::flushDestroyed() {
    // onDestroy may destroy more; keep going until nothing is queued.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps) {
            SceneObject& o = c->object();
            if (o.destroyPending_ && std::find(destroyObjects_.begin(), destroyObjects_.end(),
                                               &o) != destroyObjects_.end())
                continue;  // goes with its object below
            teardownComponent(*c);
            auto& list = o.components_;
            list.erase(
                std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
                list.end());
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (SceneObject* o : objs) {
            if (owned_.count(o)) destroyNow(*o);
        }
    }
}

// --- look-ups -----------------------------------------------------------------------------

SceneObject* World::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy_ && !o.destroyPending_ && o.tag_ == tag) found = &o;
    });
    return found;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy_ && !o.destroyPending_ && o.tag_ == tag) out.push_back(&o);
    });
    return out;
}

Component* World::findObjectOfType(const TypeInfo& type) const {
    Component* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (found || !o.activeInHierarchy_) return;
        // Types are compared by address, so only components of exactly this type match.
        for (auto& c : o.components_)
            if (!c->destroyPending_ && c->type_ == &type) {
                found = c.get();
                return;
            }
    });
    return found;
}

std::vector<Component*> World::findObjectsOfType(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    forEachObject([&](SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (auto& c : o.components_)
            if (!c->destroyPending_ && c->type_ == &type) out.push_back(c.get());
    });
    return out;
}

SceneObject* World::findPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    // For "/Level/Door/Handle" first is "Level" and the root's find() gets "Door/Handle". The
    // first root with that name decides the result; later ones of the same name are not tried.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name_ != first) continue;
        if (slash == std::string_view::npos) return r;
        return r->find(path.substr(slash + 1));
    }
    return nullptr;
}

// Visits parents before children, starting from roots_, so trees parked in built_ are not seen.
// visit must not add, remove or move objects, as the loops run over the lists themselves.
void World::forEachObject(const std::function<void(SceneObject&)>& visit) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        visit(o);
        for (SceneObject* c : o.children_) walk(*c);
    };
    for (SceneObject* r : roots_) walk(*r);
}

// --- frame --------------------------------------------------------------------------------

template <class F>
void World::forEachLive(int list, const char* call, F&& f) {
    // Components that go live during the pass are past `n` and wait for the next
    // frame; ones that stop being live are cleared to nullptr in place. By index: the
    // list may grow during the pass.
    std::vector<Component*>& components = hookLists_[list];
    const size_t n = components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        // Components are skipped until onStart has begun. Physics steps come before runStarts() in
        // a frame, so a new component gets no onFixedUpdate in the frame that starts it.
        if (!c || !c->live_ || !c->started_) continue;
        guard(*c, call, [&] { f(*c); });
    }
}

void World::runStarts() {
    startScratch_.clear();
    std::swap(startScratch_, startQueue_);
    for (Component* c : startScratch_) {
        c->startQueued_ = false;
        // One skipped for being off is queued again by goLive() when it returns, since
        // startQueued_ is now false.
        if (!c->live_ || c->started_ || c->destroyPending_) continue;
        c->started_ = true;
        guard(*c, "onStart", [&] { c->onStart(); });
    }
    startScratch_.clear();
}

void World::frame(float realSeconds) {
    // With the default cap of a third of a second, a 0.5 s hitch at timeScale 2 gives real = 0.333
    // and deltaTime = 0.667.
    const float real = std::clamp(realSeconds, 0.f, time_.maximumDeltaTime);
    const float scale = std::max(0.f, time_.timeScale);
    time_.unscaledDeltaTime = real;
    time_.unscaledTime += real;
    time_.deltaTime = real * scale;
    // Worked out before the steps, which move time_.time forward themselves. It is put back after
    // them, so the later calls see the frame's own time and not a step's.
    const double frameTime = time_.time + static_cast<double>(time_.deltaTime);
    inFrame_ = true;

    // 1. Input and posted work.
    flushPosted();
    for (FrameHook* h : hooks_) h->beforeFrame(*this);

    // 2. Physics: every 0.02 s of scaled time runs one step.
    accumulator_ += static_cast<double>(time_.deltaTime);
    const double step = time_.fixedDeltaTime;
    const float frameDelta = time_.deltaTime;
    // Time left over carries to the next frame: 0.005 s left plus a 0.04 s frame makes 0.045,
    // which runs two steps and leaves 0.005. The 1e-9 lets a sum that rounding left just short of
    // a step count as one, which can leave a tiny negative rest.
    while (accumulator_ >= step - 1e-9) {
        accumulator_ -= step;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        time_.time += step;
        forEachLive(0, "onFixedUpdate", [](Component& c) { c.onFixedUpdate(); });
        if (physics_) physics_->step(*this, time_.fixedDeltaTime);
        time_.inFixedStep = false;
    }
    if (accumulator_ < 0) accumulator_ = 0;
    time_.deltaTime = frameDelta;
    time_.time = frameTime;

    // 3. Start, then every-frame calls.
    runStarts();
    forEachLive(1, "onUpdate", [](Component& c) { c.onUpdate(); });

    // 4. Due delayed calls, then resumed sequences.
    scheduler_.runDue(*this, time_.time);
    routines_.resumeDue(*this);

    // 5. After-frame calls; 6. drawing (front-end hooks).
    forEachLive(2, "onLateUpdate", [](Component& c) { c.onLateUpdate(); });
    for (FrameHook* h : hooks_) h->afterLateUpdate(*this);

    // 7. End of frame.
    flushDestroyed();
    if (loadPending_) {
        // Cleared before the load, so a loadScene() made by the new scene's onCreate is kept for
        // the end of the next frame.
        loadPending_ = false;
        performLoad(std::exchange(pendingLoad_, {}));
    }
    // Holes are closed here, after the passes over the lists have ended: [A, null, C] becomes [A,
    // C] and C's index goes from 2 to 1. Order is kept.
    if (liveHoles_) {
        size_t w = 0;
        for (Component* c : live_) {
            if (!c) continue;
            c->liveIndex_ = static_cast<int>(w);
            live_[w++] = c;
        }
        live_.resize(w);
        for (int h = 0; h < kHookLists; ++h) {
            auto& list = hookLists_[h];
            size_t k = 0;
            for (Component* c : list) {
                if (!c) continue;
                c->hookIndex_[h] = static_cast<int>(k);
                list[k++] = c;
            }
            list.resize(k);
        }
        liveHoles_ = false;
    }
    if (prefs_) prefs_->flush();
    for (FrameHook* h : hooks_) h->endOfFrame(*this);
    ++time_.frameCount;
    inFrame_ = false;
}

void World::removeHook(FrameHook* hook) {
    hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

void World::applicationPause(bool paused) {
    for (size_t i = 0, n = live_.size(); i < n; ++i) {
        Component* c = live_[i];
        if (c && c->live_) guard(*c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
    }
    if (prefs_) prefs_->flush();
}

void World::quit() {
    quitRequested_ = true;
    if (prefs_) prefs_->flush();
}

void World::post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

void World::flushPosted() {
    {
        std::lock_guard lock(postMutex_);
        if (posted_.empty()) return;
        // Taken out under the lock and run outside it, so work can call post() itself; what it
        // adds waits for the next flush.
        std::swap(posted_, postedScratch_);
    }
    for (auto& work : postedScratch_) {
        try {
            work();
        } catch (const std::exception& e) {
            logError("posted work failed: {}", e.what());
        }
    }
    postedScratch_.clear();
}

// --- scenes -------------------------------------------------------------------------------

bool World::loadScene(std::string_view name) {
    if (!scenes_.exists(name)) {
        logError("scene '{}' cannot be loaded: it is not in the build", name);
        return false;
    }
    // Only noted here and carried out at the end of a frame, so true means accepted, not loaded. A
    // second request before then replaces the first.
    pendingLoad_ = std::string(name);
    loadPending_ = true;
    return true;
}

bool World::loadScene(int buildIndex) {
    std::string name = scenes_.nameAt(buildIndex);
    if (name.empty()) {
        logError("scene #{} cannot be loaded: the build has {} scenes", buildIndex,
                 scenes_.buildOrder().size());
        return false;
    }
    return loadScene(name);
}

bool World::loadSceneNow(std::string_view name) {
    if (!scenes_.exists(name)) {
        logError("scene '{}' cannot be loaded: it is not in the build", name);
        return false;
    }
    return performLoad(std::string(name)), scenes_.current() == name;
}

void World::performLoad(std::string name) {
    ++structure_;
    // Build the new scene beside the old one: if it fails, nothing of it enters
    // the world and the current scene stays.
    built_.clear();
    ++building_;
    std::string error;
    bool ok = false;
    try {
        ok = scenes_.build(*this, name, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    --building_;
    std::vector<SceneObject*> made = std::move(built_);
    built_.clear();
    if (!ok) {
        logError("scene '{}' not loaded: {}", name, error);
        for (SceneObject* o : made) destroyNow(*o);  // never entered: no calls were made
        return;
    }
    std::vector<SceneObject*> old;
    // Collected first because destroyNow() erases from roots_.
    for (SceneObject* r : roots_)
        if (!r->survivesLoads_) old.push_back(r);
    for (auto it = old.rbegin(); it != old.rend(); ++it) destroyNow(**it);
    // Objects the old scene had queued, or destroyed in its last calls, go before the new scene
    // enters.
    flushDestroyed();
    // Set before the roots enter, so the first onCreate already reads the new name.
    scenes_.setCurrent(name);
    // All roots are listed before the first one enters, so findPath() can reach any of them from
    // its onCreate.
    for (SceneObject* r : made) {
        roots_.push_back(r);
    }
    for (SceneObject* r : made) {
        if (owned_.count(r) && !r->destroyPending_) enterTree(*r);
    }
    logDebug("scene '{}' loaded", name);
}

// --- services -----------------------------------------------------------------------------

Prefs& World::prefs() {
    // Without setPrefs() an in-memory store is made on first use; until then prefs_ is null and
    // the flushes above are skipped.
    if (!prefs_) prefs_ = std::make_shared<MemoryPrefs>();
    return *prefs_;
}

void World::setPrefs(std::shared_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }

void World::reportFault(const Component& c, const char* call, const char* cause) {
    logError("{}.{} on {} failed: {}", c.typeName(), call, c.object_ ? c.object_->path() : "?",
             cause);
}

bool World::callMethod(Component& c, const MethodInfo& m, const Arg& arg) {
    return guard(c, m.name.c_str(), [&] { m.call(c, arg); });
}

ReadContext World::readContext() const {
    ReadContext r;
    r.assets = &assets_;
    // Turns a path, the form objectName writes, back into an object. The lambda holds this, so the
    // context must not outlive the world. Anything but a string, null included, gives no object.
    r.resolveObject = [this](const Json& j) -> SceneObject* {
        if (!j.is_string()) return nullptr;
        return findPath(j.get<std::string>());
    };
    return r;
}

}  // namespace ih
