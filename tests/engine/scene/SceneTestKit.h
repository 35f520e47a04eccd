#pragma once
// Test-only component types and a throw-away assets folder for the scene layer's
// tests. The game's own components are not needed: the loader and the validator
// only see the reflection registry.

#include <filesystem>
#include <string>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

namespace ih::test {

enum class Mode { Off, Slow, Fast };

struct LevelRecord {
    std::string Scenename;
    int levelno = 0;
    int nextLevelUnlock = 0;
    static void reflect(RecordBuilder<LevelRecord>& r) {
        r.field("Scenename", &LevelRecord::Scenename);
        r.field("levelno", &LevelRecord::levelno);
        r.field("nextLevelUnlock", &LevelRecord::nextLevelUnlock);
    }
};

/// A button's call: the argument is written as text.
struct Call {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    std::string argument;
    static void reflect(RecordBuilder<Call>& r) {
        r.field("target", &Call::target);
        r.field("component", &Call::component);
        r.field("method", &Call::method);
        r.field("argument", &Call::argument);
    }
};

/// A slider's call: the slider passes its value.
struct ValueCall {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    static void reflect(RecordBuilder<ValueCall>& r) {
        r.field("target", &ValueCall::target);
        r.field("component", &ValueCall::component);
        r.field("method", &ValueCall::method);
    }
};

/// The widgets' form of a binding: the argument is a record whose `kind` says which
/// value counts ("dynamic float" is the slider's own value).
struct TArgument {
    std::string kind = "none";
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
    Ref<SceneObject> objectValue;
    static void reflect(RecordBuilder<TArgument>& r) {
        r.field("kind", &TArgument::kind);
        r.field("intValue", &TArgument::intValue);
        r.field("floatValue", &TArgument::floatValue);
        r.field("stringValue", &TArgument::stringValue);
        r.field("objectValue", &TArgument::objectValue);
    }
};

struct TBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    TArgument argument;
    static void reflect(RecordBuilder<TBinding>& r) {
        r.field("target", &TBinding::target);
        r.field("component", &TBinding::component);
        r.field("method", &TBinding::method);
        r.field("argument", &TBinding::argument);
    }
};

class TLamp : public Component {
public:
    float range = 1.f;
    Ref<SceneObject> peer;
    int lit = 0;
    static void reflect(TypeBuilder<TLamp>& t) {
        t.field("range", &TLamp::range);
        t.field("peer", &TLamp::peer);
        t.state("lit", &TLamp::lit);
    }
};

/// One field of every kind a scene file can hold.
class TKinds : public Component {
public:
    int count = 0;
    float speed = 0.f;
    bool flag = false;
    std::string text;
    Mode mode = Mode::Off;
    Vec2 v2{0.f};
    Vec3 v3{0.f};
    Color colour{1.f};
    Quat turn{1.f, 0.f, 0.f, 0.f};
    Array<int> ints;
    Array<float> floats;
    Array<std::string> names;
    Array<Vec3> points;
    Ref<SceneObject> target;
    Ref<TLamp> lamp;
    Array<Ref<SceneObject>> objects;
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Material> material;
    std::shared_ptr<Mesh> mesh;
    LevelRecord level;
    Array<LevelRecord> Levels;
    int hidden = 0;
    static void reflect(TypeBuilder<TKinds>& t) {
        t.field("count", &TKinds::count);
        t.field("speed", &TKinds::speed);
        t.field("flag", &TKinds::flag);
        t.field("text", &TKinds::text);
        t.field("mode", &TKinds::mode);
        t.field("v2", &TKinds::v2);
        t.field("v3", &TKinds::v3);
        t.field("colour", &TKinds::colour);
        t.field("turn", &TKinds::turn);
        t.field("ints", &TKinds::ints);
        t.field("floats", &TKinds::floats);
        t.field("names", &TKinds::names);
        t.field("points", &TKinds::points);
        t.field("target", &TKinds::target);
        t.field("lamp", &TKinds::lamp);
        t.field("objects", &TKinds::objects);
        t.field("clip", &TKinds::clip);
        t.field("sprite", &TKinds::sprite);
        t.field("material", &TKinds::material);
        t.field("mesh", &TKinds::mesh);
        t.field("level", &TKinds::level);
        t.field("Levels", &TKinds::Levels);
        t.state("hidden", &TKinds::hidden);
    }
};

/// Methods of every argument kind, for bindings.
class TReceiver : public Component {
public:
    int calls = 0;
    void Ping() { ++calls; }
    void Count(int n) { calls += n; }
    void SetSpeed(float) { ++calls; }
    void Say(std::string) { ++calls; }
    void Pick(SceneObject*) { ++calls; }
    static void reflect(TypeBuilder<TReceiver>& t) {
        t.method("Ping", &TReceiver::Ping);
        t.method("Count", &TReceiver::Count);
        t.method("SetSpeed", &TReceiver::SetSpeed);
        t.method("Say", &TReceiver::Say);
        t.method("Pick", &TReceiver::Pick);
    }
};

class TButton : public Component {
public:
    Array<Call> onClick;
    Array<TBinding> onPress;
    static void reflect(TypeBuilder<TButton>& t) {
        t.field("onClick", &TButton::onClick);
        t.field("onPress", &TButton::onPress);
    }
};

class TSlider : public Component {
public:
    Array<ValueCall> onValueChanged;
    Array<TBinding> onChange;
    static void reflect(TypeBuilder<TSlider>& t) {
        t.field("onValueChanged", &TSlider::onValueChanged);
        t.field("onChange", &TSlider::onChange);
    }
};

/// Designer arrays with lower bounds, and a tag it looks up, like a scene manager.
class TManager : public Component {
public:
    Array<Ref<SceneObject>> gameplaypanel;
    Array<Ref<SceneObject>> trainpart;
    Array<Ref<SceneObject>> axilfront;
    static void reflect(TypeBuilder<TManager>& t) {
        t.field("gameplaypanel", &TManager::gameplaypanel).minLength(4);
        t.field("trainpart", &TManager::trainpart);
        t.field("axilfront", &TManager::axilfront).parallelTo("trainpart");
        t.looksUpTag("Locomotive");
    }
};

/// A component whose construction fails, as one with a broken default might.
class TBroken : public Component {
public:
    TBroken() { throw std::runtime_error("no default for TBroken"); }
};

inline void registerTestTypes() {
    Registry::add<TBroken>("TBroken");
    Registry::add<TLamp>("TLamp");
    Registry::add<TKinds>("TKinds");
    Registry::add<TReceiver>("TReceiver");
    Registry::add<TButton>("TButton");
    Registry::add<TSlider>("TSlider");
    Registry::add<TManager>("TManager");
}

/// An assets folder of its own (scenes/ and prefabs/), removed with the object.
class TempAssets : public TempDir {
public:
    TempAssets() : TempDir("scene") {
        std::filesystem::create_directories(path() / "scenes");
        std::filesystem::create_directories(path() / "prefabs");
    }
    const std::filesystem::path& dir() const { return path(); }
    void scene(const std::string& name, const std::string& text) const {
        write("scenes/" + name + ".json", text);
    }
    void prefab(const std::string& name, const std::string& text) const {
        write("prefabs/" + name + ".json", text);
    }
};

}  // namespace ih::test
