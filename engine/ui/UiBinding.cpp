#include "engine/ui/UiBinding.h"

#include <memory>

#include "engine/core/ReflectionCodec.h"

namespace ih {

void UiArgument::reflect(RecordBuilder<UiArgument>& b) {
    b.field("kind", &UiArgument::kind);
    b.field("intValue", &UiArgument::intValue);
    b.field("floatValue", &UiArgument::floatValue);
    b.field("boolValue", &UiArgument::boolValue);
    b.field("stringValue", &UiArgument::stringValue);
    b.field("objectValue", &UiArgument::objectValue);
}

void UiBinding::reflect(RecordBuilder<UiBinding>& b) {
    b.field("target", &UiBinding::target);
    b.field("component", &UiBinding::component);
    b.field("method", &UiBinding::method);
    b.field("argument", &UiBinding::argument);
}

namespace {

// The binding's argument in the form the method takes; throws FieldError when
// the two do not fit.
Arg argumentFor(const UiArgument& a, const MethodInfo& m, World& world,
                std::optional<float> dynamicValue) {
    if (a.kind == "object") {
        if (m.arg != ArgKind::Object)
            throw FieldError("takes " + std::string(argKindName(m.arg)) + ", binding gives object");
        return a.objectValue.get();
    }
    Json value;
    if (a.kind == "none") {
        value = nullptr;
    } else if (a.kind == "int") {
        value = a.intValue;
    } else if (a.kind == "float") {
        value = a.floatValue;
    } else if (a.kind == "bool") {
        value = a.boolValue;
    } else if (a.kind == "string") {
        value = a.stringValue;
    } else if (a.kind == "dynamic float") {
        if (!dynamicValue)
            throw FieldError("a dynamic float argument needs a widget value (slider)");
        value = *dynamicValue;
    } else {
        throw FieldError("unknown argument kind '" + a.kind + "'");
    }
    try {
        return parseArg(m.arg, value, world);
    } catch (const FieldError& e) {
        throw FieldError(std::string("takes ") + argKindName(m.arg) + ", binding gives " + a.kind +
                         " (" + e.what() + ")");
    }
}

// The copies the calls walk, one per depth of calls made from inside a bound method (a
// click that moves a slider), kept from call to call: a slider dragged every frame then
// copies its list into storage that has already grown. Main thread only, as the UI is.
std::vector<UiBinding>& walkCopy(size_t depth) {
    static std::vector<std::unique_ptr<std::vector<UiBinding>>> copies;
    while (copies.size() <= depth) copies.push_back(std::make_unique<std::vector<UiBinding>>());
    return *copies[depth];
}

}  // namespace

int invokeBindings(const Component& owner, const Array<UiBinding>& bindings, const char* listName,
                   std::optional<float> dynamicValue) {
    // A bound method may rewrite this very list; walk a copy.
    static size_t depth = 0;
    struct Deeper {
        size_t& d;
        ~Deeper() { --d; }
    } deeper{++depth};
    std::vector<UiBinding>& list = walkCopy(depth - 1);
    list.assign(bindings.items().begin(), bindings.items().end());
    World& world = owner.world();
    int called = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const UiBinding& b = list[i];
        const auto fail = [&](const std::string& why) {
            logError("{} on {} {}[{}]: {}", owner.typeName(), owner.object().path(), listName, i,
                     why);
        };
        SceneObject* target = b.target.get();
        if (!target) {
            fail("no target object");
            continue;
        }
        Component* c = target->getComponent(b.component);
        if (!c) {
            fail("no component " + b.component + " on " + target->path());
            continue;
        }
        const MethodInfo* m = c->type().method(b.method);
        if (!m) {
            fail("no method " + b.component + "." + b.method);
            continue;
        }
        Arg arg;
        try {
            arg = argumentFor(b.argument, *m, world, dynamicValue);
        } catch (const FieldError& e) {
            fail(b.component + "." + b.method + " " + e.what());
            continue;
        }
        if (world.callMethod(*c, *m, arg)) ++called;
    }
    return called;
}

}  // namespace ih
