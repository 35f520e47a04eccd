#pragma once
// A bind target for widget tests: each method writes down how it was called.

#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/ui/UiBinding.h"
#include "engine/ui/UiTypes.h"

namespace ih::test {

class UiProbe : public Component {
public:
    std::vector<std::string> heard;

    void none() { heard.push_back("none"); }
    void withInt(int v) { heard.push_back("int " + std::to_string(v)); }
    void withFloat(float v) { heard.push_back(fmt::format("float {}", v)); }
    void withBool(bool v) { heard.push_back(v ? "bool true" : "bool false"); }
    void withString(std::string v) { heard.push_back("string " + v); }
    void withObject(SceneObject* o) { heard.push_back("object " + (o ? o->path() : std::string("null"))); }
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

inline void registerUiTestTypes() {
    registerUiTypes();
    Registry::add<UiProbe>("UiProbe");
    Log::setEcho(false);
}

/// First member of a fixture, so the types exist before its objects are made.
struct UiTestTypes {
    UiTestTypes() {
        registerUiTestTypes();
        Log::clear();
    }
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

inline std::vector<std::string> errorsLogged() {
    std::vector<std::string> out;
    for (auto& l : Log::take())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

}  // namespace ih::test
