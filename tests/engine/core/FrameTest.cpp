/*
 * Drives a world by hand, one frame call at a time with a chosen length, and checks what runs in
 * each frame and in which order. The first tests share a fixture with a single Counter, whose
 * counts and order list record fixed steps, updates, calls delayed by name, coroutine sequences
 * and posted work. Later tests compare whole call logs: first how physics steps interleave with
 * fixed calls, then how the per-call component lists follow components being switched on, switched
 * off or destroyed in the middle of a pass.
 */
#include <gtest/gtest.h>

#include "engine/core/ReflectionCodec.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

using Calls = std::vector<std::string>;

// Records what the world calls on it. invoke takes a method by its name, so Fire, A, B and C are
// listed in reflect; a name that is not listed faults.
struct Counter : Component {
    int updates = 0, fixed = 0, fired = 0;
    std::vector<double> firedAt;
    std::vector<std::string> order;
    void onUpdate() override { ++updates; }
    void onFixedUpdate() override { ++fixed; }
    void Fire() {
        ++fired;
        firedAt.push_back(world().time().time);
    }
    void A() { order.push_back("A"); }
    void B() { order.push_back("B"); }
    void C() { order.push_back("C"); }
    static void reflect(TypeBuilder<Counter>& t) {
        t.method("Fire", &Counter::Fire);
        t.method("A", &Counter::A);
        t.method("B", &Counter::B);
        t.method("C", &Counter::C);
    }
};

class Frame : public TestWorld {
protected:
    // The type is registered before the scene builder adds it. The closing frame of length 0 gets
    // the start out of the way without moving the clock, so each test begins with no time
    // accumulated towards a fixed step.
    void SetUp() override {
        Registry::add<Counter>("Counter");
        world().scenes().addBuilder("T",
                                    [](World& w) { w.createObject("C").addComponent<Counter>(); });
        ASSERT_TRUE(world().loadSceneNow("T"));
        c = world().findPath("/C")->getComponent<Counter>();
        world().frame(0);  // start
    }
    // Rounds to the nearest whole number of frames: 0.99 s is 59.4 frames and runs 59, while 1.02
    // s is 61.2 and runs 61.
    void run(float seconds, float dt = 1.f / 60) {
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) world().frame(dt);
    }
    Counter* c = nullptr;
};

TEST_F(Frame, TimeScaleDrivesPhysicsStepsButNotFrames) {
    struct Case {
        float scale;
        int steps;  // in 60 frames of 1/60 s
        double gameTime;
    };
    // With steps of 0.02 s, one real second holds 50 steps at scale 1 and 100 at scale 2. The
    // update count stays at 60 throughout, because frames follow real time.
    for (Case k : {Case{1.f, 50, 1.0}, Case{0.f, 0, 0.0}, Case{2.f, 100, 2.0}}) {
        c->updates = c->fixed = 0;
        world().time().timeScale = k.scale;
        const double t0 = world().time().time;
        run(1.f);
        EXPECT_EQ(c->updates, 60) << "scale " << k.scale;
        // One step of slack, as the time left over from earlier frames can push a step across the
        // end of the run.
        EXPECT_NEAR(c->fixed, k.steps, 1) << "scale " << k.scale;
        EXPECT_NEAR(world().time().time - t0, k.gameTime, 1e-3) << "scale " << k.scale;
    }
    // Three runs of one real second each add up to 3 s, whatever the scale was.
    EXPECT_NEAR(world().time().unscaledTime, 3.0, 1e-3);
}

TEST_F(Frame, LongFramesAreCapped) {
    // The frame claims 5 s but is cut to maximumDeltaTime before steps are counted: 0.333 / 0.02
    // is 16.65, which gives 16 whole steps instead of 250.
    world().frame(5.f);
    EXPECT_FLOAT_EQ(world().time().unscaledDeltaTime, world().time().maximumDeltaTime);
    EXPECT_EQ(c->fixed, 16);  // 0.333 s of 0.02 s steps
}

TEST_F(Frame, DelayedCallsFollowScaledTime) {
    struct Case {
        float scale;
        float realSeconds;
        bool fired;
    };
    // The delay is 1 s of game time. At scale 2, 31 frames make 1.033 s and the call fires, while
    // 27 frames make 0.9 s and it does not. At scale 0 game time stands still, so even 5 real
    // seconds are not enough.
    for (Case k : {Case{1.f, 0.99f, false}, Case{1.f, 1.02f, true}, Case{0.f, 5.f, false},
                   Case{2.f, 0.52f, true}, Case{2.f, 0.45f, false}}) {
        // A case that ends before its call fires leaves it pending, and it would otherwise go off
        // during the next case.
        c->cancelInvoke();
        c->fired = 0;
        world().time().timeScale = k.scale;
        c->invoke("Fire", 1.f);
        EXPECT_TRUE(c->isInvoking("Fire"));
        run(k.realSeconds);
        EXPECT_EQ(c->fired == 1, k.fired) << "scale " << k.scale << " after " << k.realSeconds;
        EXPECT_EQ(c->isInvoking("Fire"), !k.fired);
    }
}

TEST_F(Frame, DelayedCallsRunInDueOrderThenSchedulingOrder) {
    // C is scheduled first but is due last. A and B share a due time, so their scheduling order
    // decides between them.
    c->invoke("C", 0.5f);
    c->invoke("A", 0.1f);
    c->invoke("B", 0.1f);
    c->invoke("A", 0.3f);
    run(1.f);
    EXPECT_EQ(c->order, (std::vector<std::string>{"A", "B", "A", "C"}));
}

TEST_F(Frame, CancelOneNameOrAll) {
    c->invoke("A", 0.1f);
    c->invoke("B", 0.1f);
    c->invoke("A", 0.2f);
    // Takes out both pending calls of A, although they have different due times, and leaves B
    // alone.
    c->cancelInvoke("A");
    EXPECT_FALSE(c->isInvoking("A"));
    EXPECT_TRUE(c->isInvoking("B"));
    run(0.5f);
    EXPECT_EQ(c->order, (std::vector<std::string>{"B"}));
    c->invoke("A", 0.1f);
    c->invoke("C", 0.1f);
    c->cancelInvoke();
    run(0.5f);
    EXPECT_EQ(c->order, (std::vector<std::string>{"B"}));
    // Cancelled calls must leave the scheduler, not just be skipped when their time comes.
    EXPECT_EQ(world().scheduler().pendingCount(), 0u);
}

TEST_F(Frame, CallsOfADestroyedComponentAreDropped) {
    c->invoke("Fire", 0.1f);
    world().destroy(*c);
    // The component goes at the end of this frame, well before the call is due at 0.1 s, and its
    // pending call has to go with it.
    world().frame(1.f / 60);
    EXPECT_EQ(world().scheduler().pendingCount(), 0u);
    run(0.5f);  // nothing fires into freed memory (ASan would tell)
}

// The name is looked up when the call is scheduled, so a misspelt one faults here and not a second
// later.
TEST_F(Frame, UnknownMethodIsAFault) { EXPECT_THROW(c->invoke("Nope", 1.f), Fault); }

// Holds its arguments by reference across the waits, so both must outlive its last use of them.
// After the third entry just one wait remains, and resuming from that ends the loop without
// touching the list again.
Routine blink(Counter& c, std::vector<double>& at) {
    for (int i = 0; i < 3; ++i) {
        at.push_back(c.world().time().time);
        co_await waitSeconds(0.5f);
    }
}

TEST_F(Frame, SequencesWaitScaledSecondsAndFrames) {
    struct Case {
        float scale;
        std::vector<double> expected;  // game times of the three steps
    };
    for (Case k : {Case{1.f, {0, 0.5, 1.0}}, Case{2.f, {0, 0.5, 1.0}}}) {
        std::vector<double> at;
        world().time().timeScale = k.scale;
        const double t0 = world().time().time;
        c->startRoutine(blink(*c, at), "blink");
        EXPECT_EQ(at.size(), 1u);  // ran to its first wait at once
        // Covers 1.2 s of game time at either scale: enough for the entries at 0.5 and 1.0, but
        // short of the last wait's end at 1.5. A wait ends on a frame and not at an exact time,
        // hence the tolerance below.
        run(1.2f / k.scale);
        ASSERT_EQ(at.size(), 3u) << "scale " << k.scale;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(at[i] - t0, k.expected[i], 0.03) << "scale " << k.scale;
    }
    // At scale 0 the sequence holds.
    std::vector<double> at;
    world().time().timeScale = 0.f;
    c->startRoutine(blink(*c, at));
    run(3.f);
    EXPECT_EQ(at.size(), 1u);
}

// Has no end of its own; the test stops it from outside, once by switching the object off and once
// by name.
Routine frameCounts(std::vector<int64_t>& at, World& w) {
    for (;;) {
        at.push_back(w.time().frameCount);
        co_await nextFrame();
    }
}

TEST_F(Frame, SequencesStopWithTheirObject) {
    std::vector<int64_t> at;
    c->startRoutine(frameCounts(at, world()), "frames");
    world().frame(1.f / 60);
    world().frame(1.f / 60);
    // One entry comes from the start itself and one from each of the two frames.
    EXPECT_EQ(at.size(), 3u);
    EXPECT_EQ(at[2] - at[1], 1);
    c->object().setActive(false);
    world().frame(1.f / 60);
    EXPECT_EQ(at.size(), 3u);
    EXPECT_EQ(world().routines().count(), 0u);
    // Switching the object back on does not revive the stopped sequence, so a new one is started,
    // which adds the fourth entry at once.
    c->object().setActive(true);
    c->startRoutine(frameCounts(at, world()), "frames");
    c->setEnabled(false);  // disabling the component does not stop it
    world().frame(1.f / 60);
    EXPECT_EQ(at.size(), 5u);
    c->stopRoutine("frames");
    world().frame(1.f / 60);
    EXPECT_EQ(at.size(), 5u);
}

Routine faulty(Counter& c) {
    // The wait moves the throw out of startRoutine and into a frame, where the world is the one
    // resuming the sequence and has to catch the fault.
    co_await nextFrame();
    (void)c;
    throw Fault("sequence broke");
}

TEST_F(Frame, FaultInASequenceEndsItAndIsLogged) {
    c->startRoutine(faulty(*c), "faulty");
    world().frame(1.f / 60);
    world().frame(1.f / 60);
    EXPECT_EQ(world().routines().count(), 0u);
    EXPECT_TRUE(logged("Counter.faulty on /C failed: sequence broke"));
}

TEST_F(Frame, PostedWorkRunsOnTheNextFrame) {
    int ran = 0;
    std::thread t([&] { world().post([&] { ++ran; }); });
    // Joining first makes reading ran free of a race. It is still 0 because post just queues the
    // work, and the thread that calls frame runs it.
    t.join();
    EXPECT_EQ(ran, 0);
    world().frame(1.f / 60);
    EXPECT_EQ(ran, 1);
}

}  // namespace

namespace {

struct StepLog : ih::PhysicsStepper {
    std::vector<std::string>* out;
    ih::World* world;
    // Keeps four characters of the step length, so 0.020000 is logged as 0.02, and notes whether
    // the world says it is inside a fixed step.
    void step(ih::World& w, float dt) override {
        out->push_back("step " + std::to_string(dt).substr(0, 4) +
                       (w.time().inFixedStep ? " in" : " out"));
    }
};

TEST(PhysicsHook, EachStepFollowsTheFixedCalls) {
    using namespace ih;
    struct Fixed : Component {
        std::vector<std::string>* out = nullptr;
        void onFixedUpdate() override {
            // During a fixed call deltaTime has to read as the step of 0.02, not as the frame's
            // 0.045.
            out->push_back("fixed " + std::to_string(world().time().deltaTime).substr(0, 4));
        }
        void onUpdate() override { out->push_back("update"); }
    };
    Registry::add<Fixed>("FixedProbe");
    std::vector<std::string> out;
    World w;
    StepLog stepper;
    stepper.out = &out;
    w.setPhysics(&stepper);
    w.createObject("F").addComponent<Fixed>().out = &out;
    w.frame(0);
    // Drops what the starting frame logged, so the comparison below sees one frame alone.
    out.clear();
    w.frame(0.045f);  // two steps, 0.005 s carried over
    EXPECT_EQ(out, (std::vector<std::string>{"fixed 0.02", "step 0.02 in", "fixed 0.02",
                                             "step 0.02 in", "update"}));
    out.clear();
    w.time().timeScale = 0;
    // At scale 0 even half a second yields no fixed call and no physics step, yet the update still
    // runs.
    w.frame(0.5f);
    EXPECT_EQ(out, (std::vector<std::string>{"update"}));
}

// --- per-call lists: only components with a body for a call are visited --------------

struct NoHooks : Component {
    // Overridden, but enabling is not a call that the lists cover, so the expected mask is 0.
    void onEnable() override {}
};
struct UpdateOnly : Component {
    void onUpdate() override {}
};
struct Inherits : UpdateOnly {};  // the override is its base's
struct AllFrame : Component {
    void onFixedUpdate() override {}
    void onUpdate() override {}
    void onLateUpdate() override {}
};
struct Hears : Component {
    // One contact callback is enough to earn the kHookContacts bit.
    void onTriggerStay(Collider&) override {}
};
struct Sealed final : Component {};  // cannot be probed: counted as having every call
class Hidden : public Component {
    void onLateUpdate() override {}  // private: the probe may not name it
};

TEST(CallLists, TypesKnowWhichCallsTheyHave) {
    struct Case {
        const char* name;
        uint8_t got, want;
    };
    const Case cases[] = {
        {"NoHooks", hooksOf<NoHooks>(), 0},
        {"UpdateOnly", hooksOf<UpdateOnly>(), kHookUpdate},
        {"Inherits", hooksOf<Inherits>(), kHookUpdate},
        {"AllFrame", hooksOf<AllFrame>(), kHookFixedUpdate | kHookUpdate | kHookLateUpdate},
        {"Hears", hooksOf<Hears>(), kHookContacts},
        {"Sealed", hooksOf<Sealed>(), kHookAll},
        {"Hidden", hooksOf<Hidden>(), kHookLateUpdate},
    };
    // Cast to int because a uint8_t would be printed as a character when the check fails.
    for (const Case& k : cases) EXPECT_EQ(int(k.got), int(k.want)) << k.name;
    // Registering a type stores the same mask with it.
    EXPECT_EQ(Registry::add<UpdateOnly>("CallListsUpdateOnly").hooks, kHookUpdate);
}

// Logs its updates; may switch or destroy others from inside its own update.
struct Voice : Component {
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::vector<Component*> disableOnUpdate, enableOnUpdate, destroyOnUpdate;
    void onUpdate() override {
        log->push_back(name);
        for (Component* c : disableOnUpdate) c->setEnabled(false);
        for (Component* c : enableOnUpdate) c->setEnabled(true);
        for (Component* c : destroyOnUpdate) world().destroy(*c);
        // Each request acts once. Clearing also keeps a pointer to a destroyed component from
        // being used in the next frame.
        disableOnUpdate.clear();
        enableOnUpdate.clear();
        destroyOnUpdate.clear();
    }
    void onLateUpdate() override { log->push_back(name + "'"); }
};

class CallListsWorld : public TestWorld {
protected:
    void SetUp() override {
        Registry::add<Voice>("CallListsVoice");
        Registry::add<NoHooks>("CallListsNoHooks");
    }
    Voice& voice(const std::string& name) {
        SceneObject& o = obj(name);
        o.addComponent<NoHooks>();  // in live order between the voices, never called
        // The log pointer has to be set before the next frame, as the update writes through it
        // without a check.
        Voice& v = o.addComponent<Voice>();
        v.name = name;
        v.log = &log;
        return v;
    }
    std::vector<std::string> frame() {
        log.clear();
        world().frame(1.f / 60);
        return log;
    }
    std::vector<std::string> log;
};

TEST_F(CallListsWorld, SwitchedAndDestroyedMidPassKeepTheOrder) {
    Voice& a = voice("a");
    Voice& b = voice("b");
    Voice& c = voice("c");
    Voice& d = voice("d");
    d.setEnabled(false);
    world().frame(0);  // starts
    EXPECT_EQ(frame(), (Calls{"a", "b", "c", "a'", "b'", "c'"}));
    // a switches b off before b's turn and d on: b is skipped at once (late pass too), d
    // waits for its start in the next frame and comes after c, as it went live after it.
    a.disableOnUpdate = {&b};
    a.enableOnUpdate = {&d};
    EXPECT_EQ(frame(), (Calls{"a", "c", "a'", "c'"}));
    EXPECT_EQ(frame(), (Calls{"a", "c", "d", "a'", "c'", "d'"}));
    // b back on: it joins at the end, behind d.
    b.setEnabled(true);
    EXPECT_EQ(frame(), (Calls{"a", "c", "d", "b", "a'", "c'", "d'", "b'"}));
    // c destroys a, which already had its turn, and d, which has not: both keep this
    // frame (destruction waits for its end), then are gone from both passes.
    c.destroyOnUpdate = {&a, &d};
    EXPECT_EQ(frame(), (Calls{"a", "c", "d", "b", "a'", "c'", "d'", "b'"}));
    EXPECT_EQ(frame(), (Calls{"c", "b", "c'", "b'"}));
    // The two entries in each list are b and c; a and d are gone from both.
    EXPECT_EQ(world().hookListSize(1), 2u);
    EXPECT_EQ(world().hookListSize(2), 2u);
    EXPECT_EQ(world().hookListSize(0), 0u);  // no voice has a fixed update
}

TEST_F(CallListsWorld, ListsHoldOnlyTheirCallsAndDoNotGrowWithSwitching) {
    Voice& a = voice("a");
    Voice& b = voice("b");
    world().frame(0);
    EXPECT_EQ(world().liveComponentCount(), 4u);
    EXPECT_EQ(world().hookListSize(1), 2u);  // the two NoHooks are not in it
    for (int i = 0; i < 200; ++i) {
        // Odd rounds switch b on and even rounds switch it off, so after round 199 it is on. An
        // entry left behind by each switch would make the list far longer than two.
        b.setEnabled(i % 2 == 1);
        world().frame(1.f / 60);
    }
    EXPECT_EQ(world().hookListSize(1), 2u);
    EXPECT_EQ(frame(), (Calls{"a", "b", "a'", "b'"}));
    // A whole object switched off and destroyed in the same frame leaves no trace.
    b.object().setActive(false);
    world().destroy(b.object());
    EXPECT_EQ(frame(), (Calls{"a", "a'"}));
    EXPECT_EQ(world().hookListSize(1), 1u);
    (void)a;
}

}  // namespace
