#pragma once
// How a binding's fixed argument is written in scene files: null for none, a
// text as itself, any other value as its JSON text.

#include "engine/core/ReflectionCodec.h"
#include "engine/spline/SplineFollower.h"

namespace ih {

template <>
struct Codec<SplineBindingArgument> {
    static Json write(const SplineBindingArgument& a, const WriteContext&) {
        return a.text.empty() ? Json(nullptr) : Json(a.text);
    }
    static void read(SplineBindingArgument& a, const Json& j, ReadContext&) {
        if (j.is_null()) {
            a.text.clear();
        } else if (j.is_string()) {
            a.text = j.get<std::string>();
        } else {
            a.text = j.dump();  // 3, true: the value itself
        }
    }
    static void remap(SplineBindingArgument&, const RemapTable&) {}
    static std::string kind() { return "string"; }
};

}  // namespace ih
