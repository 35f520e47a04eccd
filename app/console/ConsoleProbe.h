#pragma once
// The component of the built-in "ConsoleTest" scene: something for every
// console command to act on (fields of each kind, methods of each argument
// kind, private state, a static field, a delayed call, a failing method).

#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace ih::console {

/// A record field, read by the console as an object keyed by field name.
struct ProbeLevel {
    std::string Scenename;
    int levelno = 0;
    static void reflect(RecordBuilder<ProbeLevel>& b);
};

class ConsoleProbe : public Component {
public:
    /// Seconds of scaled time from the probe's start to its delayed "Fire".
    static constexpr float kFireDelay = 1.f;

    int count = 0;
    float level = 0.f;
    bool flag = false;
    std::string message;
    Ref<SceneObject> target;
    Array<int> numbers{1, 2, 3};
    Array<ProbeLevel> levels;

    /// Process-wide, like the game's cross-scene selection fields.
    static int runs;

    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void SetLevel(float v) { level = v; }
    void SetFlag(bool v) { flag = v; }
    void Say(std::string text);
    void Point(SceneObject* o) { target = o; }
    void Fire();
    void Later() { invoke("Fire", kFireDelay); }
    void Boom();

    static void reflect(TypeBuilder<ConsoleProbe>& t);

protected:
    void onStart() override;
    void onUpdate() override;
    void onApplicationPause(bool paused) override { paused_ = paused; }

private:
    int ticks_ = 0;  // every-frame calls so far
    int fired_ = 0;  // delayed "Fire" calls run
    bool paused_ = false;
    // What the probe last read from the input and device services.
    float horizontal_ = 0.f;
    bool jump_ = false;
    int memoryMB_ = 0;
    int screenWidth_ = 0;
    std::string platform_;
    bool network_ = false;
};

/// Registers ConsoleProbe (once per process; repeat calls are harmless).
void registerConsoleTypes();

/// Adds the "ConsoleTest" scene builder to `world`.
void addConsoleTestScene(World& world);

}  // namespace ih::console
