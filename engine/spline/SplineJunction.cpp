/*
 * Finds and stores a junction's values by a linear search over key and value pairs, and registers
 * the flag, label, values and switch methods by name.
 */
#include "engine/spline/SplineJunction.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void JunctionValue::reflect(RecordBuilder<JunctionValue>& b) {
    b.field("key", &JunctionValue::key);
    b.field("value", &JunctionValue::value);
}

float SplineJunction::value(std::string_view key, float fallback) const {
    for (const JunctionValue& v : values)
        if (v.key == key) return v.value;
    return fallback;
}

void SplineJunction::setValue(std::string_view key, float v) {
    for (JunctionValue& e : values) {
        if (e.key == key) {
            e.value = v;
            return;
        }
    }
    // Reached only when no entry has the key, so setValue() does not add a second entry for a key
    // already present.
    values.push_back({std::string(key), v});
}

void SplineJunction::reflect(TypeBuilder<SplineJunction>& t) {
    t.field("UseJunction", &SplineJunction::UseJunction);
    t.field("label", &SplineJunction::label);
    t.field("values", &SplineJunction::values);
    t.method("setUseJunction", &SplineJunction::setUseJunction);
    t.method("toggle", &SplineJunction::toggle);
}

}  // namespace ih
