#include "engine/core/SceneObject.h"

#include <algorithm>
#include <atomic>
#include <typeindex>
#include <typeinfo>

#include "engine/core/World.h"

namespace ih {

SceneObject::SceneObject(World& world, uint64_t id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) { world_->setObjectActive(*this, active); }

SceneObject& SceneObject::child(int index) const {
    if (index < 0 || index >= childCount()) {
        throwFault(fmt::format("child {} of {} does not exist ({} children)", index, path(),
                               childCount()));
    }
    return *children_[static_cast<size_t>(index)];
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    for (SceneObject* p = parent; p; p = p->parent_) {
        if (p == this) throwFault("cannot parent " + path() + " under its own descendant");
    }
    const Vec3 wp = position();
    const Quat wr = rotation();
    world_->reparent(*this, parent);
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
    }
}

SceneObject* SceneObject::find(std::string_view relativePath) const {
    const SceneObject* cur = this;
    while (!relativePath.empty()) {
        size_t slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        relativePath =
            slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_) {
            if (c->name_ == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
    std::string out;
    writePath(out);
    return out;
}

void SceneObject::writePath(std::string& out) const {
    // Sized first and filled from the end, so `out`'s room is reused.
    size_t length = 0;
    for (const SceneObject* o = this; o; o = o->parent_) length += 1 + o->name_.size();
    out.resize(length);
    for (const SceneObject* o = this; o; o = o->parent_) {
        length -= o->name_.size();
        out.replace(length, o->name_.size(), o->name_);
        out[--length] = '/';
    }
}

int SceneObject::siblingIndex() const {
    std::span<SceneObject* const> list =
        parent_ ? std::span<SceneObject* const>(parent_->children_) : world_->roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

// --- transform ------------------------------------------------------------------------

void SceneObject::markWorldDirty() {
    if (worldDirty_) return;
    worldDirty_ = true;
    for (SceneObject* c : children_) c->markWorldDirty();
}

namespace {

// The products below give the same bits as glm's mat4 operators on the same
// operands: the terms glm multiplies by an exact 0 or 1 of an affine matrix are
// left out, every other term is summed in glm's order. Written out because glm's
// vec4 additions are not inlined at -O2, and a pose was several hundred
// nanoseconds through them.

// `parent` times the local matrix translate(p) * mat4_cast(q) * scale(s).
void composeAffine(const glm::mat4& parent, Vec3 p, Quat q, Vec3 s, glm::mat4& out) {
    const glm::mat3 r = glm::mat3_cast(q);
    const Vec3 c0 = r[0] * s.x, c1 = r[1] * s.y, c2 = r[2] * s.z;
    const Vec4 a0 = parent[0], a1 = parent[1], a2 = parent[2], a3 = parent[3];
    for (int k = 0; k < 4; ++k) {
        out[0][k] = a0[k] * c0.x + a1[k] * c0.y + a2[k] * c0.z;
        out[1][k] = a0[k] * c1.x + a1[k] * c1.y + a2[k] * c1.z;
        out[2][k] = a0[k] * c2.x + a1[k] * c2.y + a2[k] * c2.z;
        out[3][k] = a0[k] * p.x + a1[k] * p.y + a2[k] * p.z + a3[k];
    }
}

// The local matrix alone: translate(p) * mat4_cast(q) * scale(s).
void localAffine(Vec3 p, Quat q, Vec3 s, glm::mat4& out) {
    const glm::mat3 r = glm::mat3_cast(q);
    out[0] = Vec4(r[0] * s.x, 0.f);
    out[1] = Vec4(r[1] * s.y, 0.f);
    out[2] = Vec4(r[2] * s.z, 0.f);
    out[3] = Vec4(p, 1.f);
}

// Vec3(m * Vec4(v, 1)), summed as glm's mat4 * vec4 sums: (x + y) + (z + w).
Vec3 applyPoint(const glm::mat4& m, Vec3 v) {
    Vec3 out;
    for (int k = 0; k < 3; ++k)
        out[k] = (m[0][k] * v.x + m[1][k] * v.y) + (m[2][k] * v.z + m[3][k] * 1.f);
    return out;
}

}  // namespace

// The same values as computing the pose from the root on every read: a cached
// read returns exactly what an uncached one would.
void SceneObject::refreshWorld() const {
    if (!worldDirty_) return;
    ++poseSerial_;
    if (parent_) {
        parent_->refreshWorld();
        composeAffine(parent_->worldMatrix_, localPosition_, localRotation_, localScale_,
                      worldMatrix_);
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        localAffine(localPosition_, localRotation_, localScale_, worldMatrix_);
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

glm::mat4 SceneObject::localToWorld() const {
    refreshWorld();
    return worldMatrix_;
}

glm::mat4 SceneObject::worldToLocal() const {
    refreshWorld();
    if (inverseSerial_ != poseSerial_) {
        inverseMatrix_ = glm::inverse(worldMatrix_);
        inverseSerial_ = poseSerial_;
    }
    return inverseMatrix_;
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void SceneObject::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

Quat SceneObject::rotation() const {
    refreshWorld();
    return worldRotation_;
}

void SceneObject::setRotation(Quat world) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 SceneObject::lossyScale() const {
    refreshWorld();
    return worldScale_;
}

void SceneObject::rotate(Vec3 eulerDegrees, Space space) {
    const Quat q = quatFromEuler(eulerDegrees);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void SceneObject::rotate(Vec3 axis, float degrees, Space space) {
    if (glm::length(axis) < 1e-9f) return;
    const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void SceneObject::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void SceneObject::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-9f) return;
    dir = glm::normalize(dir);
    if (std::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f) worldUp = kForward;
    setRotation(glm::quatLookAtLH(dir, worldUp));
}

Vec3 SceneObject::forward() const { return rotation() * kForward; }
Vec3 SceneObject::up() const { return rotation() * kUp; }
Vec3 SceneObject::right() const { return rotation() * kRight; }

Vec3 SceneObject::transformPoint(Vec3 local) const {
    refreshWorld();
    return applyPoint(worldMatrix_, local);
}
Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    worldToLocal();
    return applyPoint(inverseMatrix_, world);
}
Vec3 SceneObject::transformDirection(Vec3 local) const { return rotation() * local; }
Vec3 SceneObject::inverseTransformDirection(Vec3 world) const {
    return glm::inverse(rotation()) * world;
}

// --- components -----------------------------------------------------------------------

namespace detail {
int nextKindSlot() {
    static std::atomic<int> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

uint8_t knownKind(const Component& c, int slot) {
    const TypeInfo* type = &c.type();
    if (slot >= TypeInfo::KindMemo::kSlots) return 0;
    return type->kinds.answers[static_cast<size_t>(slot)].load(std::memory_order_relaxed);
}

void noteKind(const Component& c, int slot, bool isKind) {
    const TypeInfo* type = &c.type();
    if (slot >= TypeInfo::KindMemo::kSlots) return;
    // Kept only when the object is exactly its registered class: a subclass attached under
    // its base's type would otherwise answer for the base.
    if (std::type_index(typeid(c)) != type->cppType) return;
    type->kinds.answers[static_cast<size_t>(slot)].store(isKind ? 1 : 2, std::memory_order_relaxed);
}
}  // namespace detail

Component& SceneObject::addComponent(const TypeInfo& type) { return attach(type.create(), type); }

Component& SceneObject::addComponent(std::string_view typeName) {
    const TypeInfo* type = Registry::find(typeName);
    if (!type) throwFault("unknown component type '" + std::string(typeName) + "'");
    return addComponent(*type);
}

Component& SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component& c = *component;
    c.object_ = this;
    c.type_ = &type;
    // A component with methods may schedule delayed calls of them: room for a few now,
    // while it is being made anyway, rather than at its first call in the middle of play.
    if (!type.methods.empty()) c.invokes_.reserve(4);
    for (auto& f : type.fields)
        if (f.bindName) f.bindName(c);
    components_.push_back(std::move(component));
    world_->componentAttached(c);
    return c;
}

Component* SceneObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_) {
        if (!c->destroyed() && c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

}  // namespace ih
