// A steady-state frame must not touch the heap: every-frame calls, waiting
// sequences and delayed calls that re-arm themselves run on storage that has
// already grown to its working size. The program counts its allocations
// (tests/support/AllocationCounter.h); each frame is measured on its own.

#include <gtest/gtest.h>

#include "engine/core/FilePrefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TempDir.h"

namespace {

using namespace ih;

// A bit of everything a level does every frame.
struct Busy : Component {
    float position = 0, speed = 3;
    int ticks = 0, pulses = 0, blinks = 0, steps = 0, fixed = 0;
    bool lamp = false;

    void onStart() override {
        invoke("Tick", 0.01f);
        startRoutine(Blink(), "Blink");
        startRoutine(EveryFrame(), "EveryFrame");
    }
    void onUpdate() override {
        position += speed * world().time().deltaTime;
        invoke("Pulse", 0.f);  // due in this frame's pass
        if (isInvoking("Never")) position = 0;
    }
    void onLateUpdate() override {
        position *= 0.999f;
        world().prefs().setInt("Levek", 1);  // the same value again: no save
    }
    void onFixedUpdate() override { ++fixed; }
    /// Re-arms itself: one delayed call scheduled and fired every frame.
    void Tick() {
        ++ticks;
        invoke("Tick", 0.01f);
    }
    void Pulse() { ++pulses; }
    void Never() {}

    Routine Blink() {
        for (;;) {
            lamp = !lamp;
            ++blinks;
            co_await waitSeconds(0.05f);
        }
    }
    Routine EveryFrame() {
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }

    static void reflect(TypeBuilder<Busy>& t) {
        t.method("Tick", &Busy::Tick);
        t.method("Pulse", &Busy::Pulse);
        t.method("Never", &Busy::Never);
    }
};

TEST(Allocation, ASteadyFrameDoesNotAllocate) {
    Registry::add<Busy>("AllocationBusy");
    test::TempDir dir("alloc");  // outlives the world and its store
    World world;
    auto prefs = std::make_shared<FilePrefs>(dir / "prefs.json");
    world.setPrefs(prefs);
    std::vector<Busy*> busy;
    for (int i = 0; i < 40; ++i)
        busy.push_back(&world.createObject("B" + std::to_string(i)).addComponent<Busy>());
    busy[0]->invoke("Never", 1e6f);  // a call that stays pending throughout

    for (int i = 0; i < 120; ++i) world.frame(1.f / 60);  // warm-up: storage grows here
    const int ticks0 = busy[0]->ticks, pulses0 = busy[0]->pulses, blinks0 = busy[0]->blinks,
              steps0 = busy[0]->steps, fixed0 = busy[0]->fixed;

    long worst = 0;
    int worstFrame = -1;
    for (int i = 0; i < 300; ++i) {
        const long before = test::allocations();
        world.frame(1.f / 60);
        const long made = test::allocations() - before;
        if (made > worst) {
            worst = made;
            worstFrame = i;
        }
    }
    EXPECT_EQ(worst, 0) << "frame " << worstFrame << " after warm-up allocated " << worst
                        << " times";
    // The window really covered the work described above.
    EXPECT_EQ(busy[0]->ticks - ticks0, 300);
    EXPECT_EQ(busy[0]->pulses - pulses0, 300);
    EXPECT_EQ(busy[0]->steps - steps0, 300);
    EXPECT_GE(busy[0]->blinks - blinks0, 70);
    EXPECT_GE(busy[0]->fixed - fixed0, 240);
    EXPECT_TRUE(busy[0]->isInvoking("Never"));
    EXPECT_FALSE(prefs->dirty());
    EXPECT_EQ(FilePrefs(prefs->path()).getInt("Levek"), 1);
    EXPECT_TRUE(Log::peek().empty());
}

}  // namespace
