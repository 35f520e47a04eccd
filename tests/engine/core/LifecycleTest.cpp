/*
 * Checks the order in which a world calls into its components, from creation through activation,
 * updates, faults and scene changes to destruction. Recorder components write labelled lines such
 * as "a.enable" to a call log, and take hands over the lines gathered since the last take,
 * narrowed to one kind of call if asked. A typical test builds a scene, throws away the lines of
 * its set-up with an unused take, performs one action and compares the exact sequence that
 * follows.
 */
#include <gtest/gtest.h>

#include "engine/core/ReflectionCodec.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

using Calls = std::vector<std::string>;

class Lifecycle : public TestWorld {
protected:
    void SetUp() override {
        // Types have to be registered before a scene builder adds them, and the log has to be
        // empty so that the first take shows this test's calls alone.
        registerTestTypes();
        calls().clear();
    }
    // Builds objects inside a scene build so that labels are set before any call.
    void scene(std::function<void(World&)> build) {
        // The load runs at once: when this returns, the active components have had their create
        // and enable calls but not yet their start, which waits for a frame.
        world().scenes().addBuilder("T", std::move(build));
        ASSERT_TRUE(world().loadSceneNow("T"));
    }
};

TEST_F(Lifecycle, SceneLoadCreatesTopDownAndStartsBeforeTheFirstUpdate) {
    scene([](World& w) {
        auto& root = w.createObject("Root");
        addRecorder(root, "a");
        addRecorder(root, "b");
        auto& child = w.createObject("Child", &root);
        addRecorder(child, "c");
        auto& hidden = w.createObject("Hidden", &root);
        // Switched off before its recorder is added, so "h" must not appear in the log at all.
        hidden.setActive(false);
        addRecorder(hidden, "h");
    });
    // Each component is enabled straight after its own creation, before the next one is created,
    // and a parent's components come before a child's.
    EXPECT_EQ(take(),
              (Calls{"a.create", "a.enable", "b.create", "b.enable", "c.create", "c.enable"}));
    world().frame(1.f / 60);  // shorter than a physics step: no fixed calls yet
    // Calls go pass by pass and not object by object: every start, then every update, then every
    // late update.
    EXPECT_EQ(take(), (Calls{"a.start", "b.start", "c.start", "a.update", "b.update", "c.update",
                             "a.late", "b.late", "c.late"}));
    world().frame(1.f / 60);  // 0.0333 s accumulated: one step
    EXPECT_EQ(take("fixed"), (Calls{"a.fixed", "b.fixed", "c.fixed"}));
}

TEST_F(Lifecycle, ActivationAndDeactivationOrder) {
    scene([](World& w) {
        auto& root = w.createObject("Root");
        addRecorder(root, "p");
        auto& c1 = w.createObject("C1", &root);
        addRecorder(c1, "c1");
        auto& c2 = w.createObject("C2", &root);
        addRecorder(c2, "c2a");
        addRecorder(c2, "c2b");
    });
    world().frame(1.f / 60);
    take();
    SceneObject& root = *world().findPath("/Root");
    root.setActive(false);
    // The exact reverse of the enabling order below: last child first, last component first, the
    // parent at the end.
    EXPECT_EQ(take(), (Calls{"c2b.disable", "c2a.disable", "c1.disable", "p.disable"}));
    EXPECT_FALSE(world().findPath("/Root/C1")->activeInHierarchy());
    // The child's own flag is untouched by its parent, which is why it comes back when the parent
    // does.
    EXPECT_TRUE(world().findPath("/Root/C1")->activeSelf());
    root.setActive(true);
    EXPECT_EQ(take(), (Calls{"p.enable", "c1.enable", "c2a.enable", "c2b.enable"}));
    world().frame(1.f / 60);
    EXPECT_EQ(take("start"), Calls{});  // started once in a lifetime
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
    scene([](World& w) {
        auto& o = w.createObject("Late");
        o.setActive(false);
        addRecorder(o, "late");
    });
    world().frame(1.f / 60);
    // An inactive object gets no calls, not even create; that one is held back until the first
    // activation.
    EXPECT_EQ(take(), Calls{});
    world().findPath("/Late")->setActive(true);
    EXPECT_EQ(take(), (Calls{"late.create", "late.enable"}));
    world().frame(1.f / 60);
    EXPECT_EQ(take("start"), Calls{"late.start"});
}

TEST_F(Lifecycle, ComponentEnabledFlag) {
    scene([](World& w) { addRecorder(w.createObject("O"), "x"); });
    world().frame(1.f / 60);
    take();
    auto* r = world().findPath("/O")->getComponent<Recorder>();
    r->setEnabled(false);
    EXPECT_EQ(take(), Calls{"x.disable"});
    world().frame(1.f / 60);
    EXPECT_EQ(take("update"), Calls{});
    r->setEnabled(true);
    // Switching a component on again brings enable alone, without a second create.
    EXPECT_EQ(take(), Calls{"x.enable"});
    world().frame(1.f / 60);
    EXPECT_EQ(take("update"), Calls{"x.update"});
}

TEST_F(Lifecycle, ComponentMadeDuringAPassStartsNextFrame) {
    struct Spawner : Recorder {
        bool spawned = false;
        // Replaces the recording update, so no "s.update" line appears in the sequences below. The
        // flag limits it to a single spawn.
        void onUpdate() override {
            if (spawned) return;
            spawned = true;
            auto& o = world().createObject("New");
            // Kept inactive while the recorder gets its label, so that the create and enable calls
            // are logged under "n".
            o.setActive(false);
            addRecorder(o, "n");
            o.setActive(true);
        }
    };
    Registry::add<Spawner>("Spawner");
    scene([](World& w) { w.createObject("S").addComponent<Spawner>().label = "s"; });
    take();
    world().frame(1.f / 60);
    // The new component is created and enabled in the middle of the update pass, but it gets
    // neither update nor late update in this frame because it has not started.
    EXPECT_EQ(take(), (Calls{"s.start", "n.create", "n.enable", "s.late"}));
    world().frame(1.f / 60);
    // The second frame brings the accumulated time to 0.0333 s, hence one fixed step. The new
    // component misses it, as fixed calls come before the starts.
    EXPECT_EQ(take(), (Calls{"s.fixed", "n.start", "n.update", "s.late", "n.late"}));
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrame) {
    scene([](World& w) {
        auto& root = w.createObject("Root");
        addRecorder(root, "p");
        addRecorder(w.createObject("Kid", &root), "k");
        addRecorder(w.createObject("Keep"), "keep");
    });
    world().frame(1.f / 60);
    take();
    SceneObject* root = world().findPath("/Root");
    Ref<SceneObject> ref = root;
    // Points into the child, to show that references below the destroyed object die with it.
    Ref<Recorder> kid = world().findPath("/Root/Kid")->getComponent<Recorder>();
    world().destroy(*root);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    EXPECT_EQ(take(), Calls{});
    world().frame(1.f / 60);
    auto got = take();
    // The doomed objects still get this frame's calls, then go children first.
    Calls tail(got.end() - 4, got.end());
    EXPECT_EQ(tail, (Calls{"k.disable", "k.destroy", "p.disable", "p.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kid);
    EXPECT_EQ(world().findPath("/Root"), nullptr);
    EXPECT_THROW(kid->Ping(), Fault);  // a dead reference faults instead of dangling
    world().frame(1.f / 60);
    // The object outside the destroyed tree goes on as before.
    EXPECT_EQ(take("update"), Calls{"keep.update"});
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheObject) {
    scene([](World& w) {
        auto& o = w.createObject("O");
        addRecorder(o, "a");
        addRecorder(o, "b");
    });
    world().frame(1.f / 60);
    take();
    SceneObject& o = *world().findPath("/O");
    // Picks the first of two components of the same type. The object reference stays usable across
    // the frame, since the object itself is not destroyed.
    world().destroy(*o.getComponents<Recorder>()[0]);
    world().frame(1.f / 60);
    auto got = take();
    // The removal comes last in the frame, after the regular calls, so the final two lines are the
    // ones to look at.
    EXPECT_EQ(Calls(got.end() - 2, got.end()), (Calls{"a.disable", "a.destroy"}));
    ASSERT_EQ(o.components().size(), 1u);
    EXPECT_EQ(o.getComponent<Recorder>()->label, "b");
}

TEST_F(Lifecycle, ApplicationPauseReachesLiveComponents) {
    scene([](World& w) {
        addRecorder(w.createObject("A"), "a");
        auto& off = w.createObject("Off");
        off.setActive(false);
        addRecorder(off, "off");
    });
    take();
    // Delivered at once and without a frame having run, so a component hears it even before its
    // start.
    world().applicationPause(true);
    world().applicationPause(false);
    EXPECT_EQ(take(), (Calls{"a.pause", "a.resume"}));
}

TEST_F(Lifecycle, FaultInACallIsLoggedAndTheLoopGoesOn) {
    struct Faulty : Recorder {
        Array<int> Levels;
        Ref<SceneObject> target;
        int which = 0;
        // The fault messages take the names Levels and target from here.
        static void reflect(TypeBuilder<Faulty>& t) {
            t.field("Levels", &Faulty::Levels);
            t.field("target", &Faulty::target);
        }
        void onUpdate() override {
            // One object reads index 5 of three elements and the other follows an empty reference.
            // Either one throws out of the update.
            if (which == 0) (void)Levels[5];
            else target->setActive(false);
        }
    };
    Registry::add<Faulty>("Faulty");
    scene([](World& w) {
        w.createObject("F").addComponent<Faulty>().Levels = {1, 2, 3};
        w.createObject("G").addComponent<Faulty>().which = 1;
        addRecorder(w.createObject("After"), "after");
    });
    world().frame(1.f / 60);
    // The third object comes after both faulty ones in the pass, so its update proves that neither
    // fault cut the pass short.
    EXPECT_EQ(take("update"), Calls{"after.update"});
    const std::vector<std::string> errors = takeErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Faulty.onUpdate on /F failed: index 5 outside Levels (3 elements)");
    EXPECT_EQ(errors[1], "Faulty.onUpdate on /G failed: missing reference target");
}

TEST_F(Lifecycle, SceneLoadKeepsSurvivorsAndDropsTheRest) {
    world().scenes().addBuilder("A", [](World& w) {
        auto& keeper = w.createObject("Keeper");
        addRecorder(keeper, "keeper");
        w.keepAcrossLoads(keeper);
        addRecorder(w.createObject("Gone"), "gone");
    });
    world().scenes().addBuilder("B", [](World& w) { addRecorder(w.createObject("New"), "new"); });
    ASSERT_TRUE(world().loadSceneNow("A"));
    world().frame(1.f / 60);
    take();
    // Accepts the request and returns; the switch happens when the next frame ends.
    ASSERT_TRUE(world().loadScene("B"));
    EXPECT_EQ(world().scenes().current(), "A");  // not before the end of the frame
    world().frame(1.f / 60);
    auto got = take();
    // The old scene is torn down before the new one comes alive. The keeper has no line here, so
    // it was neither disabled nor created again.
    EXPECT_EQ(Calls(got.end() - 4, got.end()),
              (Calls{"gone.disable", "gone.destroy", "new.create", "new.enable"}));
    EXPECT_EQ(world().scenes().current(), "B");
    EXPECT_NE(world().findPath("/Keeper"), nullptr);
    EXPECT_EQ(world().findPath("/Gone"), nullptr);
}

TEST_F(Lifecycle, FailedSceneBuildLeavesTheCurrentSceneRunning) {
    world().scenes().addBuilder("Good",
                                [](World& w) { addRecorder(w.createObject("Here"), "here"); });
    world().scenes().addBuilder("Bad", [](World& w) {
        addRecorder(w.createObject("Half"), "half");
        // Thrown after an object has been made, so there is a half-built scene to discard.
        throw std::runtime_error("broken level file");
    });
    ASSERT_TRUE(world().loadSceneNow("Good"));
    take();
    // The name is known, so the request is accepted; the build fails later, at the end of the
    // frame.
    ASSERT_TRUE(world().loadScene("Bad"));
    world().frame(1.f / 60);
    EXPECT_EQ(take("half"), Calls{});  // nothing of the failed scene was called
    EXPECT_EQ(world().scenes().current(), "Good");
    EXPECT_NE(world().findPath("/Here"), nullptr);
    EXPECT_EQ(world().findPath("/Half"), nullptr);
    // An unknown name or index is refused on the spot and leaves nothing pending.
    EXPECT_FALSE(world().loadScene("Nowhere"));
    EXPECT_FALSE(world().loadScene(42));
}

TEST_F(Lifecycle, CopyEntersTheWorldWithRemappedReferences) {
    scene([](World& w) {
        auto& tmpl = w.createObject("Template");
        auto& r = addRecorder(tmpl, "tmpl");
        auto& part = w.createObject("Part", &tmpl);
        auto& pr = addRecorder(part, "part");
        // Both references stay inside the tree being copied, so in the copy they have to point at
        // the copy's own part.
        r.other = &part;
        r.peer = &pr;
        r.numbers = {4, 5};
        r.counter = 99;  // private state: not copied
        auto& outside = w.createObject("Outside");
        pr.other = &outside;  // points out of the tree: kept as is
    });
    take();
    SceneObject& tmpl = *world().findPath("/Template");
    SceneObject& copy = world().instantiate(tmpl, Vec3{5, 0, 0}, Quat{1, 0, 0, 0});
    // The labels are already there when create is called, so the copied fields are filled in
    // before the copy comes alive.
    EXPECT_EQ(take(), (Calls{"tmpl.create", "tmpl.enable", "part.create", "part.enable"}));
    auto* r = copy.getComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->other.get(), copy.find("Part"));
    EXPECT_EQ(r->peer.get(), copy.find("Part")->getComponent<Recorder>());
    EXPECT_EQ(r->numbers.items(), (std::vector<int>{4, 5}));
    EXPECT_EQ(r->counter, 0);
    EXPECT_EQ(copy.find("Part")->getComponent<Recorder>()->other.get(),
              world().findPath("/Outside"));
    EXPECT_FLOAT_EQ(copy.position().x, 5.f);
    // The copied array still knows its field name, which index faults need for their message.
    EXPECT_EQ(std::string(r->numbers.name()), "numbers");
}

}  // namespace
