#pragma once
// Junction metadata that a connection carries: the `UseJunction` flag that the
// game's junction buttons write, and free-form values for the game's own use.
// It sits on the same object as its SplineConnection. Followers with the
// Junction handling read the flag; Stay and Branch followers ignore it.

#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace ih {

struct JunctionValue {
    std::string key;
    float value = 0.f;
    static void reflect(RecordBuilder<JunctionValue>& b);
};

class SplineJunction : public Component {
public:
    bool UseJunction = false;
    std::string label;
    Array<JunctionValue> values;

    void setUseJunction(bool use) { UseJunction = use; }
    void toggle() { UseJunction = !UseJunction; }
    /// The value stored under `key`, or `fallback` when there is none.
    float value(std::string_view key, float fallback = 0.f) const;
    void setValue(std::string_view key, float v);

    static void reflect(TypeBuilder<SplineJunction>& t);
};

}  // namespace ih
