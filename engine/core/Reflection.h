#pragma once
// The one reflection registry: component classes by name, their designer fields
// and their public methods callable by name. Delayed calls, UI bindings, scene
// files, the validator and the console all go through it.
//
// Registration is explicit and sits next to the class: the header declares
// `reflect`, the source defines it with the builders of ReflectionCodec.h.
//
//   // Levelcom.h
//   class Levelcom : public ih::Component {
//   public:
//       ih::Ref<ih::SceneObject> effect;
//       ih::Array<ih::Ref<ih::SceneObject>> markers;
//       void lvlcomp();
//       static void reflect(ih::TypeBuilder<Levelcom>& t);
//   };
//
//   // Levelcom.cpp
//   #include "engine/core/ReflectionCodec.h"
//   void Levelcom::reflect(ih::TypeBuilder<Levelcom>& t) {
//       t.field("effect", &Levelcom::effect);
//       t.field("markers", &Levelcom::markers).minLength(2);
//       t.state("_speed", &Levelcom::speed_);   // readable private state
//       t.method("lvlcomp", &Levelcom::lvlcomp);
//   }
//   ih::Registry::add<Levelcom>("Levelcom");   // in the layer's registerTypes()
//
// Designer fields are copied by World::instantiate and written by scene files;
// state fields are only read and written by the console and tests.
//
// This header names JSON values only through <nlohmann/json_fwd.hpp>, so the
// component headers that include World.h do not compile the JSON library; the
// code that reads or writes values (the codecs, the scene loader, the console)
// includes it.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace ih {

using Json = nlohmann::json;

class AssetCatalog;

/// Builders that `reflect` functions receive; defined in ReflectionCodec.h.
template <class T>
class TypeBuilder;
template <class T>
class RecordBuilder;

/// A value that does not fit its field; the caller adds file, object and field.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How values that refer to other things are read: objects by path (or by the
/// scene file's stable ids), assets by name.
struct ReadContext {
    std::function<SceneObject*(const Json&)> resolveObject;
    const AssetCatalog* assets = nullptr;
};

/// How references are written: objects as paths.
struct WriteContext {
    std::function<Json(const SceneObject*)> objectName;
};

/// Maps objects of an original tree to their copies (World::instantiate).
struct RemapTable {
    std::unordered_map<const Trackable*, Trackable*> map;
    Trackable* lookup(const Trackable* t) const {
        auto it = map.find(t);
        return it == map.end() ? nullptr : it->second;
    }
};

/// A copy of `text` that lives as long as the process (names in fault messages).
const char* internName(const std::string& text);

// --- types -----------------------------------------------------------------------------

enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* argKindName(ArgKind kind);

/// The argument of a method called by name.
using Arg = std::variant<std::monostate, int, float, bool, std::string, SceneObject*>;

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

struct FieldInfo {
    std::string name;
    std::string kind;
    bool state = false;      // private state: console only, not copied, not in scene files
    int minLength = 0;       // designer arrays: the validator's lower bound
    std::string parallelTo;  // designer arrays: must be at least as long as this one
    std::function<Json(const Component&, const WriteContext&)> get;
    std::function<void(Component&, const Json&, ReadContext&)> set;
    std::function<void(Component& dst, const Component& src)> copy;
    std::function<void(Component&, const RemapTable&)> remap;
    std::function<int(const Component&)> length;  // arrays only
    std::function<void(Component&)> bindName;     // names Array/Ref fields for fault messages
};

struct StaticFieldInfo {
    std::string name;
    std::function<Json()> get;
    std::function<void(const Json&)> set;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    /// The calls of Hook the class has its own body for (all, unless Registry::add
    /// looked at the class).
    uint8_t hooks = kHookAll;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> statics;
    /// Tags this type looks up at run time (the validator checks an object carries them).
    std::vector<std::string> tagsLookedUp;
    /// Whether this type is each kind getComponent<T>() was asked for (SceneObject.h's
    /// detail::kindSlot numbers them): 0 not yet known, 1 yes, 2 no. Filled as look-ups run,
    /// from any thread; a copy starts unknown.
    struct KindMemo {
        static constexpr int kSlots = 512;
        mutable std::array<std::atomic<uint8_t>, kSlots> answers{};
        KindMemo() = default;
        KindMemo(const KindMemo&) {}
        KindMemo& operator=(const KindMemo&) { return *this; }
    };
    KindMemo kinds;

    const FieldInfo* field(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;
    const StaticFieldInfo* staticField(std::string_view name) const;
};

class Registry {
public:
    /// Registers T under `name`; T::reflect(TypeBuilder<T>&) adds fields and methods.
    /// Defined in ReflectionCodec.h, which every register function includes.
    template <class T>
    static TypeInfo& add(std::string name);

    static const TypeInfo* find(std::string_view name);
    static const TypeInfo* find(std::type_index type);
    template <class T>
    static const TypeInfo& of() {
        static const TypeInfo* cached = nullptr;
        if (!cached) cached = &require(typeid(T));
        return *cached;
    }
    /// The registered type, or a fault naming the unregistered one. Out of line:
    /// the message is built only on the failing path, in one place.
    static const TypeInfo& require(std::type_index type);
    static std::vector<const TypeInfo*> all();

private:
    static TypeInfo& insert(std::unique_ptr<TypeInfo> info);
};

/// Registers the engine's own components (called once by World's constructor).
void registerCoreTypes();

/// Parses a method argument for `kind` from console or binding text.
Arg parseArg(ArgKind kind, const Json& value, World& world);

template <class T>
T& SceneObject::addComponent() {
    return static_cast<T&>(addComponent(Registry::of<T>()));
}

}  // namespace ih
