#pragma once
// A node of the scene graph: name, tag, active flag, parent and ordered children,
// a transform, and the components attached to it. Objects are created and owned
// by the World (World::createObject, World::instantiate) and destroyed through it
// at the end of the frame.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace ih {

struct TypeInfo;

namespace detail {
/// A small number for each type getComponent<T>() is asked for, handed out on first use.
int nextKindSlot();
template <class T>
int kindSlot() {
    static const int slot = nextKindSlot();
    return slot;
}
/// Whether components of `c`'s registered type are a kind: 1 yes, 2 no, 0 not yet known
/// (or past the memo's end: then every look-up casts).
uint8_t knownKind(const Component& c, int slot);
/// Notes the answer of one cast for every later component of `c`'s type.
void noteKind(const Component& c, int slot, bool isKind);
}  // namespace detail

enum class Space { Self, World };

class SceneObject : public Trackable {
public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activation and deactivation call onEnable / onDisable on the whole subtree
    /// now (Lifecycle.h).
    void setActive(bool active);
    bool destroyed() const { return destroyPending_; }

    // --- hierarchy ----------------------------------------------------------------
    SceneObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    /// The child at `index`; throws a Fault naming the object when out of range.
    SceneObject& child(int index) const;
    std::span<SceneObject* const> children() const { return children_; }
    /// Re-parents this object (nullptr makes it a root). With `keepWorldPose` the
    /// world position and rotation stay as they were.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    /// A descendant by relative path "Child/Grandchild" (first match, inactive too).
    SceneObject* find(std::string_view relativePath) const;
    /// "/Root/Child/..." from the scene root.
    std::string path() const;
    /// The same path written into `out` (replacing what it held): no allocation once
    /// `out` is long enough.
    void writePath(std::string& out) const;
    int siblingIndex() const;
    bool isDescendantOf(const SceneObject& ancestor) const;

    // --- transform ----------------------------------------------------------------
    // The world pose is computed from the parent's when first read after a change
    // of this object's or an ancestor's local pose or parent, and kept until the
    // next one: reads in the per-step paths cost no matrix products.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        markWorldDirty();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = glm::normalize(q);
        markWorldDirty();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        markWorldDirty();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) {
        localRotation_ = quatFromEuler(degrees);
        markWorldDirty();
    }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 lossyScale() const;
    /// Moves on whenever the world pose may have changed (this object's or an
    /// ancestor's local pose, or its parent): equal serials mean an equal pose, so a
    /// reader that placed something from the pose can skip placing it again.
    uint64_t poseSerial() const {
        refreshWorld();
        return poseSerial_;
    }

    /// Turns by Euler angles in degrees about the object's own axes (Self) or the
    /// world axes (World).
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void translate(Vec3 delta, Space space = Space::Self);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = kUp);

    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const;
    Vec3 inverseTransformDirection(Vec3 world) const;

    // --- components ---------------------------------------------------------------
    /// Adds a component; on an active object in the world it is created and
    /// enabled at once.
    template <class T>
    T& addComponent();
    Component& addComponent(const TypeInfo& type);
    /// By registered class name; throws a Fault when the name is unknown.
    Component& addComponent(std::string_view typeName);

    template <class T>
    T* getComponent() const;
    Component* getComponent(std::string_view typeName) const;
    template <class T>
    std::vector<T*> getComponents() const;
    /// This object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// The same components appended to `out`: no allocation once `out` has grown.
    template <class T>
    void appendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    SceneObject(World& world, uint64_t id, std::string name);

    Component& attach(std::unique_ptr<Component> component, const TypeInfo& type);
    template <class F>
    void visitDepthFirst(bool includeInactive, F&& f) const;
    /// Drops the cached world pose of this object and its subtree. A dirty object's
    /// descendants are all dirty, so the walk stops at one already dirty.
    void markWorldDirty();
    void refreshWorld() const;

    World* world_;
    uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once in the world and active up to the root
    bool inWorld_ = false;
    bool destroyPending_ = false;
    bool survivesLoads_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    mutable bool worldDirty_ = true;
    mutable uint64_t poseSerial_ = 0;
    mutable glm::mat4 worldMatrix_{1.f};
    // The inverse of worldMatrix_, made on the first world-to-local question after a
    // change (setPosition under a parent asks one every call).
    mutable glm::mat4 inverseMatrix_{1.f};
    mutable uint64_t inverseSerial_ = 0;  // poseSerial_ the inverse was made at; 0: none
    mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable Vec3 worldScale_{1.f};
};

// --- templates ------------------------------------------------------------------------

namespace detail {
// `c` as a T, or nullptr. Whether a component is a T depends only on its class, so the
// answer of the first cast is kept with its registered type and later look-ups cost a
// table read; a kind reached only through a virtual base is cast every time.
template <class T>
T* componentAs(Component& c) {
    // clang-format off
    if constexpr (requires(Component* p) { static_cast<T*>(p); }) {
        // clang-format on
        const int slot = kindSlot<T>();
        const uint8_t known = knownKind(c, slot);
        if (known == 1) return static_cast<T*>(&c);
        if (known == 2) return nullptr;
        T* t = dynamic_cast<T*>(&c);
        noteKind(c, slot, t != nullptr);
        return t;
    } else {
        return dynamic_cast<T*>(&c);
    }
}
}  // namespace detail

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : components_) {
        if (c->destroyed()) continue;
        if (auto t = detail::componentAs<T>(*c)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
        if (c->destroyed()) continue;
        if (auto t = detail::componentAs<T>(*c)) out.push_back(t);
    }
    return out;
}

template <class F>
void SceneObject::visitDepthFirst(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_ && inWorld_) return;
    if (!includeInactive && !activeSelf_) return;
    f(*this);
    for (SceneObject* c : children_) c->visitDepthFirst(includeInactive, f);
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    visitDepthFirst(includeInactive, [&](const SceneObject& o) {
        if (!found) found = o.getComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    appendComponentsInChildren(out, includeInactive);
    return out;
}

template <class T>
void SceneObject::appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    visitDepthFirst(includeInactive, [&](const SceneObject& o) {
        for (auto& c : o.components_) {
            if (c->destroyed()) continue;
            if (auto t = detail::componentAs<T>(*c)) out.push_back(t);
        }
    });
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace ih
