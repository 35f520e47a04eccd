/*
 * Writes a "label.event" string to one shared log from each lifecycle callback, so a test can
 * check the order of events across several components. A test registers the type, attaches
 * recorders with distinct labels, drives the world and then reads the log with take, which also
 * empties it. The log belongs to no world or recorder, so entries stay until it is cleared.
 */
#pragma once
// A component that records every engine call it receives, for order tests.

#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"

namespace ih::test {

inline std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

class Recorder : public Component {
public:
    std::string label = "r";
    int counter = 0;
    Ref<SceneObject> other;
    Ref<Recorder> peer;
    Array<int> numbers;

    void Ping() { calls().push_back(label + ".Ping"); }
    void Count(int n) { counter += n; }
    void Boom() { throw Fault("boom"); }

    static void reflect(TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label);
        t.field("other", &Recorder::other);
        t.field("peer", &Recorder::peer);
        t.field("numbers", &Recorder::numbers).minLength(2);
        t.state("counter", &Recorder::counter);
        t.method("Ping", &Recorder::Ping);
        t.method("Count", &Recorder::Count);
        t.method("Boom", &Recorder::Boom);
    }

protected:
    void onCreate() override { rec("create"); }
    void onEnable() override { rec("enable"); }
    void onStart() override { rec("start"); }
    void onUpdate() override { rec("update"); }
    void onLateUpdate() override { rec("late"); }
    void onFixedUpdate() override { rec("fixed"); }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }
    void onApplicationPause(bool p) override { rec(p ? "pause" : "resume"); }

private:
    void rec(const char* what) { calls().push_back(label + "." + what); }
};

inline void registerTestTypes() { Registry::add<Recorder>("Recorder"); }

/// Calls recorded since the last take, filtered to those containing `filter`.
inline std::vector<std::string> take(const std::string& filter = "") {
    std::vector<std::string> out;
    for (auto& c : calls())
        if (filter.empty() || c.find(filter) != std::string::npos) out.push_back(c);
    // The whole log goes, not just the matches: with "a.start" and "b.start" logged, take("a.")
    // returns the first and drops both.
    calls().clear();
    return out;
}

inline Recorder& addRecorder(SceneObject& o, std::string label) {
    auto& r = o.addComponent<Recorder>();
    // The label is set after attaching, so a callback run inside addComponent would log under the
    // default "r".
    r.label = std::move(label);
    return r;
}

}  // namespace ih::test
