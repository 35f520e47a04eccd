/*
 * Turns typed C++ members into type-erased accessors that work on JSON. While a class registers,
 * Registry::add hands its reflect function a TypeBuilder, and each field() or method() call wraps
 * a member pointer in closures stored in the TypeInfo; these run later, when a value is read,
 * written, copied or a method is called. Field closures go through the Codec of the member's type,
 * and the codecs of arrays, maps and records call those of their elements, so nested values need
 * no extra code. A value that does not fit is reported by throwing FieldError.
 */
#pragma once
// The JSON side of reflection: one Codec per field type (how a value is written,
// read and remapped to copies), the builders that `reflect` functions fill, and
// Registry::add. Included by the sources that define `reflect` and by register
// functions; component headers include only Reflection.h (through World.h).
//
// A field type without a Codec fails at its `t.field(...)` line ("field type has
// no Codec"). Codecs for general types live here; one for a layer's own type
// sits beside the reflect function that uses it, or in a small header of that
// layer when tests read it too (engine/spline/SplineBindingCodec.h).

#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"

namespace ih {

// --- codecs: one per field type ------------------------------------------------------

template <class T, class = void>
struct Codec;

/// A record (a struct such as levelsData) exposes `static void reflect(RecordBuilder<T>&)`.
template <class T>
concept Record = requires(RecordBuilder<T>& b) {
    T::reflect(b);
};

// Only the declarations of the four functions are checked: an Array whose element type has no
// Codec passes here and stops the build inside Codec<Array<T>> instead.
template <class T>
concept Codable = requires(const T& v, T& m, const Json& j, ReadContext& r, const WriteContext& w,
                           const RemapTable& t) {
    { Codec<T>::write(v, w) } -> std::convertible_to<Json>;
    Codec<T>::read(m, j, r);
    Codec<T>::remap(m, t);
    { Codec<T>::kind() } -> std::convertible_to<std::string>;
};

namespace detail {
std::string jsonTypeName(const Json& j);
[[noreturn]] void badValue(const std::string& expected, const Json& j);
Json objectRefName(const SceneObject* o, const WriteContext& w);
SceneObject* readObjectRef(const Json& j, ReadContext& r);
}  // namespace detail

template <>
struct Codec<bool> {
    static Json write(bool v, const WriteContext&) { return v; }
    static void read(bool& v, const Json& j, ReadContext&) {
        if (!j.is_boolean()) detail::badValue("bool", j);
        v = j.get<bool>();
    }
    static void remap(bool&, const RemapTable&) {}
    static std::string kind() { return "bool"; }
};

// enable_if_t gives void, the default of Codec's second parameter, only when its condition holds;
// otherwise this specialisation drops out. bool counts as integral in C++, so it is ruled out
// here.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Json write(T v, const WriteContext&) { return v; }
    static void read(T& v, const Json& j, ReadContext&) {
        if (!j.is_number_integer()) detail::badValue("int", j);
        // Goes through long long so that the range can be tested before narrowing. For a uint8_t
        // field, 300 exceeds 255 and throws; a bare cast would store 44.
        auto w = j.get<long long>();
        if (w < static_cast<long long>(std::numeric_limits<T>::min()) ||
            w > static_cast<long long>(std::numeric_limits<T>::max()))
            throw FieldError("integer " + j.dump() + " out of range");
        v = static_cast<T>(w);
    }
    static void remap(T&, const RemapTable&) {}
    static std::string kind() { return "int"; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Json write(T v, const WriteContext&) { return v; }
    static void read(T& v, const Json& j, ReadContext&) {
        // is_number also holds for integers, so 5 may stand for 5.0. On writing, a float widens to
        // the JSON library's double: 0.1f comes out as about 0.1000000015 and reads back as the
        // same float.
        if (!j.is_number()) detail::badValue("float", j);
        v = j.get<T>();
    }
    static void remap(T&, const RemapTable&) {}
    static std::string kind() { return "float"; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    // Enums travel as their number, not their name, so reordering the enumerators changes what
    // values already stored in scene files mean.
    static Json write(T v, const WriteContext&) { return static_cast<int>(v); }
    static void read(T& v, const Json& j, ReadContext&) {
        if (!j.is_number_integer()) detail::badValue("int (enum)", j);
        v = static_cast<T>(j.get<int>());
    }
    static void remap(T&, const RemapTable&) {}
    static std::string kind() { return "int"; }
};

template <>
struct Codec<std::string> {
    static Json write(const std::string& v, const WriteContext&) { return v; }
    static void read(std::string& v, const Json& j, ReadContext&) {
        if (!j.is_string()) detail::badValue("text", j);
        v = j.get<std::string>();
    }
    static void remap(std::string&, const RemapTable&) {}
    static std::string kind() { return "string"; }
};

template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static Json write(const V& v, const WriteContext&) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void read(V& v, const Json& j, ReadContext&) {
        // The size must match exactly: a colour given as [1, 0, 0] is refused, not completed with
        // an alpha.
        if (!j.is_array() || j.size() != N)
            detail::badValue("array of " + std::to_string(N) + " numbers", j);
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) detail::badValue("number", j[i]);
            v[i] = j[i].get<float>();
        }
    }
    static void remap(V&, const RemapTable&) {}
    static std::string kind() { return "vec" + std::to_string(N); }
};
template <>
struct Codec<Vec2> : VecCodec<2> {};
template <>
struct Codec<Vec3> : VecCodec<3> {};
/// Colours are Vec4 (r, g, b, a), 0..1.
template <>
struct Codec<Vec4> : VecCodec<4> {};

template <>
struct Codec<Quat> {
    // Written and read as Euler angles in degrees, the way designers think of them.
    static Json write(const Quat& q, const WriteContext& w) {
        // The angles come back in [0, 360), so a rotation read from yaw -90 is written as yaw 270,
        // give or take rounding.
        return Codec<Vec3>::write(eulerFromQuat(q), w);
    }
    static void read(Quat& q, const Json& j, ReadContext& r) {
        Vec3 e{};
        Codec<Vec3>::read(e, j, r);
        q = quatFromEuler(e);
    }
    static void remap(Quat&, const RemapTable&) {}
    static std::string kind() { return "euler"; }
};

template <class T>
struct Codec<Array<T>> {
    static Json write(const Array<T>& a, const WriteContext& w) {
        Json out = Json::array();
        for (const T& v : a) out.push_back(Codec<T>::write(v, w));
        return out;
    }
    static void read(Array<T>& a, const Json& j, ReadContext& r) {
        if (!j.is_array()) detail::badValue("array", j);
        // The old elements are replaced only after the last new one was read, so a failure leaves
        // the array as it was. Since the new elements start from scratch, a record with missing
        // keys gets its defaults, not the values of the old element at that index.
        std::vector<T> items(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                Codec<T>::read(items[i], j[i], r);
            } catch (const FieldError& e) {
                // Each level puts its own place in front as the error passes outward. A text in
                // field speed of the third record ends up as '[2]: speed: expected float, got text
                // "fast"'.
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        a.items() = std::move(items);
    }
    static void remap(Array<T>& a, const RemapTable& t) {
        for (T& v : a) Codec<T>::remap(v, t);
    }
    static std::string kind() { return "array<" + Codec<T>::kind() + ">"; }
};

// A reference is stored as its object even when it points to a component: writing takes the
// component's object(), and reading asks that object for a T. With several T on one object,
// getComponent decides which one is meant. An empty reference is JSON null both ways.
template <class T>
struct Codec<Ref<T>> {
    static Json write(const Ref<T>& ref, const WriteContext& w) {
        const T* t = ref.get();
        if (!t) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return detail::objectRefName(t, w);
        } else {
            return detail::objectRefName(&t->object(), w);
        }
    }
    static void read(Ref<T>& ref, const Json& j, ReadContext& r) {
        if (j.is_null()) {
            ref = nullptr;
            return;
        }
        SceneObject* o = detail::readObjectRef(j, r);
        if constexpr (std::is_same_v<T, SceneObject>) {
            ref = o;
        } else {
            T* c = o->getComponent<T>();
            // The message cuts the bare name out of kind(): "ref<Levelcom>" has 13 characters, so
            // substr(4, 8) gives "Levelcom".
            if (!c)
                throw FieldError("object " + o->path() + " has no " +
                                 kind().substr(4, kind().size() - 5));
            ref = c;
        }
    }
    static void remap(Ref<T>& ref, const RemapTable& t) {
        // A target outside the copied tree is not in the table, so the copy keeps pointing at the
        // same object as the original. The downcast relies on the table pairing each component
        // with a copy of its own class.
        if (T* cur = ref.get()) {
            if (auto m = t.lookup(static_cast<const Trackable*>(cur))) ref = static_cast<T*>(m);
        }
    }
    static std::string kind();
};

/// Lists of names in scene files: an array of strings.
template <>
struct Codec<std::vector<std::string>> {
    static Json write(const std::vector<std::string>& v, const WriteContext&) { return v; }
    static void read(std::vector<std::string>& v, const Json& j, ReadContext&) {
        if (!j.is_array()) detail::badValue("array of text", j);
        std::vector<std::string> out;
        for (const auto& e : j) {
            if (!e.is_string()) detail::badValue("text", e);
            out.push_back(e.get<std::string>());
        }
        v = std::move(out);
    }
    static void remap(std::vector<std::string>&, const RemapTable&) {}
    static std::string kind() { return "array<string>"; }
};

/// Named parameter values, readable and writable as state on the console.
template <class V>
struct Codec<std::map<std::string, V, std::less<>>, std::enable_if_t<std::is_arithmetic_v<V>>> {
    using Map = std::map<std::string, V, std::less<>>;
    static Json write(const Map& m, const WriteContext& w) {
        Json o = Json::object();
        for (const auto& [k, v] : m) o[k] = Codec<V>::write(v, w);
        return o;
    }
    static void read(Map& m, const Json& j, ReadContext& r) {
        if (!j.is_object()) detail::badValue("object", j);
        // Replaces the whole map: a name missing from the JSON is gone afterwards, unlike a
        // record, whose missing fields keep their values.
        Map out;
        for (auto it = j.begin(); it != j.end(); ++it) Codec<V>::read(out[it.key()], it.value(), r);
        m = std::move(out);
    }
    static void remap(Map&, const RemapTable&) {}
    static std::string kind() { return "map<" + Codec<V>::kind() + ">"; }
};

/// Assets by name through the catalog; a name the catalog lacks is an error.
template <class A>
struct Codec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static Json write(const std::shared_ptr<A>& a, const WriteContext&) {
        if (!a) return nullptr;
        return a->name;
    }
    static void read(std::shared_ptr<A>& a, const Json& j, ReadContext& r) {
        if (j.is_null()) {
            a = nullptr;
            return;
        }
        if (!j.is_string()) detail::badValue(std::string(A::kKind) + " name", j);
        auto name = j.get<std::string>();
        // Only null can be read without a catalog. TypeBuilder::staticField, for instance, reads
        // with an empty ReadContext and gets this error for every name.
        if (!r.assets)
            throw FieldError(std::string("no asset catalog to find ") + A::kKind + " '" + name +
                             "'");
        a = r.assets->template find<A>(name);
        if (!a) throw FieldError(std::string("unknown ") + A::kKind + " '" + name + "'");
    }
    static void remap(std::shared_ptr<A>&, const RemapTable&) {}
    static std::string kind() { return std::string("asset<") + A::kKind + ">"; }
};

// --- records ---------------------------------------------------------------------------

struct RecordField {
    std::string name;
    std::string kind;
    // The void pointers hide the record's type. Each must point to the T whose RecordBuilder made
    // the field, because the closures cast it back unchecked.
    std::function<Json(const void*, const WriteContext&)> write;
    std::function<void(void*, const Json&, ReadContext&)> read;
    std::function<void(void*, const RemapTable&)> remap;
};

template <class T>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& field(std::string name, M T::*member) {
        static_assert(Codable<M>, "field type has no Codec");
        RecordField f;
        f.name = std::move(name);
        f.kind = Codec<M>::kind();
        f.write = [member](const void* p, const WriteContext& w) {
            return Codec<M>::write(static_cast<const T*>(p)->*member, w);
        };
        f.read = [member](void* p, const Json& j, ReadContext& r) {
            Codec<M>::read(static_cast<T*>(p)->*member, j, r);
        };
        f.remap = [member](void* p, const RemapTable& t) {
            Codec<M>::remap(static_cast<T*>(p)->*member, t);
        };
        fields.push_back(std::move(f));
        return *this;
    }
    std::vector<RecordField> fields;
};

template <class T>
const std::vector<RecordField>& recordFields() {
    // Built on first use and shared from then on. reflect runs just this once per record type, so
    // it must list the same fields whatever the state of the program.
    static const std::vector<RecordField> fields = [] {
        RecordBuilder<T> b;
        T::reflect(b);
        return b.fields;
    }();
    return fields;
}

template <Record T>
struct Codec<T> {
    static Json write(const T& v, const WriteContext& w) {
        Json o = Json::object();
        for (auto& f : recordFields<T>()) o[f.name] = f.write(&v, w);
        return o;
    }
    static void read(T& v, const Json& j, ReadContext& r) {
        if (!j.is_object()) detail::badValue("object", j);
        // Driven by the keys in the JSON: a field it leaves out keeps its current value, and a key
        // without a field is an error, so a misspelt name is noticed. Fields read before a failing
        // one keep their new values.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const RecordField* f = nullptr;
            for (auto& rf : recordFields<T>())
                if (rf.name == it.key()) f = &rf;
            if (!f) throw FieldError("unknown field '" + it.key() + "'");
            try {
                f->read(&v, it.value(), r);
            } catch (const FieldError& e) {
                throw FieldError(it.key() + ": " + e.what());
            }
        }
    }
    static void remap(T& v, const RemapTable& t) {
        for (auto& f : recordFields<T>()) f.remap(&v, t);
    }
    static std::string kind() { return "record"; }
};

// --- component types -------------------------------------------------------------------

template <class T>
class FieldBuilder {
public:
    // Refers to the entry inside TypeInfo::fields, whose storage the next field() or state() call
    // may move. Chain minLength and parallelTo in the same statement and do not keep the builder.
    explicit FieldBuilder(FieldInfo& f) : f_(f) {}
    FieldBuilder& minLength(int n) {
        // Only recorded here: Codec<Array<T>>::read accepts a shorter array without complaint.
        f_.minLength = n;
        return *this;
    }
    FieldBuilder& parallelTo(std::string other) {
        f_.parallelTo = std::move(other);
        return *this;
    }

private:
    FieldInfo& f_;
};

template <class M>
struct IsArray : std::false_type {};
template <class E>
struct IsArray<Array<E>> : std::true_type {};
template <class M>
struct IsRef : std::false_type {};
template <class E>
struct IsRef<Ref<E>> : std::true_type {};

// The closures made here take a Component& and cast it to T without a check, so a FieldInfo or
// MethodInfo may be used only on a component that is a T.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // clang-format 14 folds a requires-clause onto the declaration after it.
    // clang-format off
    /// A designer field: in scene files, copied with its object. The member may
    /// belong to a base class of T (twins that share their fields).
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    FieldBuilder<T> field(std::string name, M B::*member) {
        // The address of an inherited member has type M B::*, even when written through T, so B is
        // deduced on its own and the pointer then converted to one into T.
        return FieldBuilder<T>(add(std::move(name), static_cast<M T::*>(member), false));
    }
    /// Private state that the console and tests may read and write.
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    FieldBuilder<T> state(std::string name, M B::*member) {
        return FieldBuilder<T>(add(std::move(name), static_cast<M T::*>(member), true));
    }
    // clang-format on
    /// A process-wide static field (`static CLASS.FIELD` on the console).
    template <class M>
    void staticField(std::string name, M* variable) {
        static_assert(Codable<M>, "static field type has no Codec");
        StaticFieldInfo s;
        s.name = std::move(name);
        // The closures keep the variable's address, so it must live as long as the registry. Both
        // contexts are empty: references are written as paths, and reading any reference but null
        // fails.
        s.get = [variable] { return Codec<M>::write(*variable, WriteContext{}); };
        s.set = [variable](const Json& j) {
            ReadContext r;
            Codec<M>::read(*variable, j, r);
        };
        info_.statics.push_back(std::move(s));
    }

    // Each overload ties one parameter type to an ArgKind, so the kind follows from the member's
    // signature. The Arg passed in must hold the matching alternative, as parseArg returns it for
    // that kind, or std::get throws std::bad_variant_access. This overload ignores its Arg.
    void method(std::string name, void (T::*fn)()) {
        push(std::move(name), ArgKind::None,
             [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
    }
    void method(std::string name, void (T::*fn)(int)) {
        push(std::move(name), ArgKind::Int,
             [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
    }
    void method(std::string name, void (T::*fn)(float)) {
        push(std::move(name), ArgKind::Float,
             [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
    }
    void method(std::string name, void (T::*fn)(bool)) {
        push(std::move(name), ArgKind::Bool,
             [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); });
    }
    void method(std::string name, void (T::*fn)(std::string)) {
        push(std::move(name), ArgKind::String, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    void method(std::string name, void (T::*fn)(const std::string&)) {
        push(std::move(name), ArgKind::String, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    void method(std::string name, void (T::*fn)(SceneObject*)) {
        push(std::move(name), ArgKind::Object, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<SceneObject*>(a));
        });
    }

    /// Declares a tag this component looks up, for the validator.
    void looksUpTag(std::string tag) { info_.tagsLookedUp.push_back(std::move(tag)); }

private:
    void push(std::string name, ArgKind kind, std::function<void(Component&, const Arg&)> call) {
        info_.methods.push_back({std::move(name), kind, std::move(call)});
    }

    // Capturing the member pointer in closures lets one vector hold fields of different types.
    // Some closures stay empty: copy and remap for state fields, length for anything but arrays,
    // bindName for anything but arrays and refs. Calling an empty one throws
    // std::bad_function_call, so test it first.
    template <class M>
    FieldInfo& add(std::string name, M T::*member, bool state) {
        static_assert(Codable<M>, "field type has no Codec");
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Codec<M>::kind();
        f.state = state;
        f.get = [member](const Component& c, const WriteContext& w) {
            return Codec<M>::write(static_cast<const T&>(c).*member, w);
        };
        f.set = [member](Component& c, const Json& j, ReadContext& r) {
            Codec<M>::read(static_cast<T&>(c).*member, j, r);
        };
        if (!state) {
            // Plain assignment leaves copied references pointing at the original's objects; remap
            // has to run afterwards to turn them to the copies.
            f.copy = [member](Component& dst, const Component& src) {
                static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
            };
            f.remap = [member](Component& c, const RemapTable& t) {
                Codec<M>::remap(static_cast<T&>(c).*member, t);
            };
        }
        if constexpr (IsArray<M>::value) {
            f.length = [member](const Component& c) {
                return (static_cast<const T&>(c).*member).size();
            };
        }
        if constexpr (IsArray<M>::value || IsRef<M>::value) {
            // The name is interned before f is moved away below, and the closure keeps a pointer
            // that does not depend on any FieldInfo.
            f.bindName = [member, n = internName(f.name)](Component& c) {
                (static_cast<T&>(c).*member).setName(n);
            };
        }
        info_.fields.push_back(std::move(f));
        return info_.fields.back();
    }

    TypeInfo& info_;
};

// --- registration --------------------------------------------------------------------

template <class T>
TypeInfo& Registry::add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = typeid(T);
    info->create = [] { return std::make_unique<T>(); };
    info->hooks = hooksOf<T>();
    // clang-format off
    if constexpr (requires(TypeBuilder<T>& b) { T::reflect(b); }) {
        // clang-format on
        TypeBuilder<T> b(*info);
        // Reached only if T::reflect accepts a TypeBuilder<T>; otherwise the class registers
        // without fields or methods. A merely inherited reflect(TypeBuilder<Base>&) does not
        // match, so a derived class needs its own, which may name the base's members.
        T::reflect(b);
    }
    // Must come after reflect and outside the lock: reflect can reach Registry::find through
    // Codec<Ref<T>>::kind, and that takes the mutex insert holds. If the name is taken, info is
    // dropped and the earlier entry returned.
    return insert(std::move(info));
}

template <class T>
std::string Codec<Ref<T>>::kind() {
    // Answers from the registry as it stands at the call. A field's kind is fixed while its class
    // registers, so a Ref to a class registered later, or to that class itself, is recorded as
    // "ref<component>"; a later call gives the registered name.
    if constexpr (std::is_same_v<T, SceneObject>) {
        return "ref<object>";
    } else {
        const TypeInfo* t = Registry::find(typeid(T));
        return "ref<" + (t ? t->name : std::string("component")) + ">";
    }
}

}  // namespace ih
