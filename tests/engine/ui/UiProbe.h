#pragma once
// A bind target for widget tests: each method writes down how it was called.

#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/ui/UiBinding.h"

namespace ih::test {

class UiProbe : public Component {
public:
    std::vector<std::string> heard;

    void none() { heard.push_back("none"); }
    void withInt(int v) { heard.push_back("int " + std::to_string(v)); }
    void withFloat(float v) { heard.push_back(fmt::format("float {}", v)); }
    void withBool(bool v) { heard.push_back(v ? "bool true" : "bool false"); }
    void withString(std::string v) { heard.push_back("string " + v); }
    void withObject(SceneObject* o) {
        heard.push_back("object " + (o ? o->path() : std::string("null")));
    }
    void boom() { throwFault("boom"); }

    static void reflect(TypeBuilder<UiProbe>& t) {
        t.method("none", &UiProbe::none);
        t.method("withInt", &UiProbe::withInt);
        t.method("withFloat", &UiProbe::withFloat);
        t.method("withBool", &UiProbe::withBool);
        t.method("withString", &UiProbe::withString);
        t.method("withObject", &UiProbe::withObject);
        t.method("boom", &UiProbe::boom);
    }
};

/// First member of a fixture, so the probe type exists before its objects are made.
struct UiTestTypes {
    UiTestTypes() { Registry::add<UiProbe>("UiProbe"); }
};

inline UiBinding bind(SceneObject& target, std::string method, UiArgument arg = {},
                      std::string component = "UiProbe") {
    UiBinding b;
    b.target = &target;
    b.component = std::move(component);
    b.method = std::move(method);
    b.argument = std::move(arg);
    return b;
}

}  // namespace ih::test
