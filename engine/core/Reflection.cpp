/*
 * Keeps the process-wide table of component types, along with the JSON value handling that needs
 * no templates. Registry::add ends in insert, which fills the table; the look-ups read it under
 * the same mutex and hand out plain pointers that stay valid after unlocking, since no entry is
 * ever removed. For a call by name, TypeInfo::method finds the entry and parseArg turns JSON into
 * the argument its closure expects. The detail functions supply the codecs with error texts and
 * reference handling.
 */
#include "engine/core/Reflection.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"

namespace ih {

void throwFault(std::string message) { throw Fault(std::move(message)); }

namespace {
// byName owns the entries, while byType and order only point at them, so an entry must never be
// erased or replaced.
struct RegistryData {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::vector<const TypeInfo*> order;
};
RegistryData& data() {
    static RegistryData d;
    return d;
}
}  // namespace

TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info) {
    auto& d = data();
    std::lock_guard lock(d.mutex);
    // Registering twice keeps the first: pointers to it are held everywhere.
    if (auto it = d.byName.find(info->name); it != d.byName.end()) return *it->second;
    // The reference is taken before info is moved into byName and left empty. All three containers
    // change under one lock, so no look-up sees a type half entered.
    TypeInfo& ref = *info;
    d.byType[info->cppType] = &ref;
    d.order.push_back(&ref);
    d.byName.emplace(info->name, std::move(info));
    return ref;
}

const TypeInfo* Registry::find(std::string_view name) {
    auto& d = data();
    std::lock_guard lock(d.mutex);
    auto it = d.byName.find(name);
    return it == d.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) {
    auto& d = data();
    std::lock_guard lock(d.mutex);
    auto it = d.byType.find(type);
    return it == d.byType.end() ? nullptr : it->second;
}

const TypeInfo& Registry::require(std::type_index type) {
    const TypeInfo* info = find(type);
    if (!info) throwFault(std::string("component type not registered: ") + type.name());
    return *info;
}

std::vector<const TypeInfo*> Registry::all() {
    auto& d = data();
    std::lock_guard lock(d.mutex);
    return d.order;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // The result points into the vector, so adding a field later may leave it dangling. Of two
    // fields with one name, the first is found.
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const StaticFieldInfo* TypeInfo::staticField(std::string_view n) const {
    for (auto& s : statics)
        if (s.name == n) return &s;
    return nullptr;
}

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "none";
}

void registerCoreTypes() {}

const char* internName(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> names;
    std::lock_guard lock(mutex);
    // Nodes of a set never move and nothing is erased, so the pointer stays valid as more names
    // arrive; equal texts share one pointer.
    return names.insert(text).first->c_str();
}

Arg parseArg(ArgKind kind, const Json& v, World& world) {
    switch (kind) {
        case ArgKind::None:
            if (!v.is_null()) throw FieldError("takes no argument");
            return std::monostate{};
        case ArgKind::Int:
            if (!v.is_number_integer()) detail::badValue("int", v);
            return v.get<int>();
        case ArgKind::Float:
            // Whole numbers pass too: 3 becomes 3.0f. The Int case above is stricter and refuses
            // 3.0.
            if (!v.is_number()) detail::badValue("float", v);
            return v.get<float>();
        case ArgKind::Bool:
            if (!v.is_boolean()) detail::badValue("bool", v);
            return v.get<bool>();
        case ArgKind::String:
            if (!v.is_string()) detail::badValue("string", v);
            return v.get<std::string>();
        case ArgKind::Object: {
            // The cast selects the SceneObject* alternative of Arg. Null is a valid argument here,
            // so the called method can receive a null pointer.
            if (v.is_null()) return static_cast<SceneObject*>(nullptr);
            if (!v.is_string()) detail::badValue("object path", v);
            SceneObject* o = world.findPath(v.get<std::string>());
            if (!o) throw FieldError("no object at " + v.get<std::string>());
            return o;
        }
    }
    return std::monostate{};
}

namespace detail {

std::string jsonTypeName(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "bool";
    // Must come before is_number, which is true for integers as well.
    if (j.is_number_integer()) return "int";
    if (j.is_number()) return "float";
    if (j.is_string()) return "text";
    if (j.is_array()) return "array";
    return "object";
}

void badValue(const std::string& expected, const Json& j) {
    std::string shown = j.dump();
    // A dump of 61 bytes or more is cut to 57 plus three dots, 60 in all.
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    throw FieldError("expected " + expected + ", got " + jsonTypeName(j) + " " + shown);
}

Json objectRefName(const SceneObject* o, const WriteContext& w) {
    if (w.objectName) return w.objectName(o);
    return o ? Json(o->path()) : Json(nullptr);
}

// Returns a non-null object or throws, so callers need no check. Codec<Ref<T>> deals with JSON
// null before it gets here.
SceneObject* readObjectRef(const Json& j, ReadContext& r) {
    if (!r.resolveObject) throw FieldError("references cannot be resolved here");
    SceneObject* o = r.resolveObject(j);
    if (!o) throw FieldError("reference " + j.dump() + " resolves to nothing");
    return o;
}

}  // namespace detail
}  // namespace ih
