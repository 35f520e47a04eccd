#pragma once
// Designer-made links from a widget to a method of a component, called by name
// through the reflection registry (buttons' onClick, sliders' onValueChanged).

#include <optional>
#include <string>

#include "engine/core/World.h"

namespace ih {

/// The argument a binding passes. `kind` is one of "none", "int", "float",
/// "bool", "string", "object", or "dynamic float" (the widget's own new value,
/// a slider's for instance); only the value of that kind is read.
struct UiArgument {
    std::string kind = "none";
    int intValue = 0;
    float floatValue = 0.f;
    bool boolValue = false;
    std::string stringValue;
    Ref<SceneObject> objectValue;

    static void reflect(RecordBuilder<UiArgument>& b);
};

struct UiBinding {
    Ref<SceneObject> target;
    std::string component;  // registered type name on `target`
    std::string method;     // registered method of that type
    UiArgument argument;

    static void reflect(RecordBuilder<UiBinding>& b);
};

/// Calls each binding in order, each inside the fault boundary. A binding that
/// cannot be called (no target, unknown component or method, an argument that
/// does not fit) is logged as an error naming `owner`'s path, `listName` and the
/// index, and the next one goes on. `dynamicValue` feeds "dynamic float"
/// arguments. Returns how many bindings were called without fault.
int invokeBindings(const Component& owner, const Array<UiBinding>& bindings, const char* listName,
                   std::optional<float> dynamicValue = std::nullopt);

}  // namespace ih
