/*
 * Checks how long each kind of input lasts: key edges and drag deltas are seen for one frame,
 * while held keys and axes set directly stay. A watcher component turns one key and one axis into
 * a line of text per update, so expected results are lists with one entry per frame. Tests feed
 * input between frames, and running a frame lets the watcher see it before it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/ReflectionCodec.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Input.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

// Writes down, every frame, what a component sees of one key and one axis.
class KeyWatcher : public Component {
public:
    std::vector<std::string> seen;
protected:
    void onUpdate() override {
        const Input& in = world().service<Input>();
        // Gives lines such as "held down 0". A tap reads "- down up 0": both edges are reported
        // although the key is no longer held.
        seen.push_back(fmt::format("{}{}{} {}", in.key("f9") ? "held" : "-",
                                   in.keyDown("f9") ? " down" : "", in.keyUp("f9") ? " up" : "",
                                   in.axis("Mouse X")));
    }
};

class InputTest : public TestWorld {
protected:
    InputTest() : TestWorld({.input = true}) {}
    UiTestTypes registered;
    // Relies on the .input option passed to the base above. The qualifier is needed because this
    // member has the same name and would otherwise refer to itself.
    Input& input = *TestWorld::input;
    // Registers the type inside the initialiser, so it is known before addComponent asks for it.
    KeyWatcher& watcher = [this]() -> KeyWatcher& {
        Registry::add<KeyWatcher>("InputTestKeyWatcher");
        return world().createObject("Watcher").addComponent<KeyWatcher>();
    }();
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    struct Case {
        const char* name;
        bool heldBefore;
        void (*between)(Input&);  // before the first of three frames
        std::vector<std::string> seen;
    };
    // The first row sets "F9" while the watcher asks for "f9", so it also checks that key names
    // ignore case.
    const Case cases[] = {
        {"press and hold",
         false,
         [](Input& i) { i.setKey("F9", true); },
         {"held down 0", "held 0", "held 0"}},
        {"tap between frames",
         false,
         [](Input& i) {
             i.setKey("f9", true);
             i.setKey("f9", false);
         },
         {"- down up 0", "- 0", "- 0"}},
        {"pressing a held key again",
         true,
         [](Input& i) { i.setKey("f9", true); },
         {"held 0", "held 0", "held 0"}},
        {"release", true, [](Input& i) { i.setKey("f9", false); }, {"- up 0", "- 0", "- 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting state and spends one frame on it, so that its own edge is over before
        // the row begins.
        input.setKey("f9", c.heldBefore);
        world().frame(0.02f);
        watcher.seen.clear();
        c.between(input);
        for (int i = 0; i < 3; ++i) world().frame(0.02f);
        EXPECT_EQ(watcher.seen, c.seen);
    }
}

TEST_F(InputTest, DragDeltasLastOneFrameAndSetAxesStay) {
    SceneObject& pad = world().createObject("TouchPad");
    DragArea& area = pad.addComponent<DragArea>();
    area.sensitivity = 0.1f;
    world().frame(0.02f);  // the watcher's start
    watcher.seen.clear();

    EXPECT_FALSE(area.drag({10.f, 0.f}));  // no finger down
    EXPECT_TRUE(area.pointerDown());
    // Deltas add up within a frame: (10 + 10) * 0.1 = 2 on X and -5 * 0.1 = -0.5 on Y. Had the
    // refused drag counted, X would be 3.
    EXPECT_TRUE(area.drag({10.f, -5.f}));
    EXPECT_TRUE(area.drag({10.f, 0.f}));
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), -0.5f);
    world().frame(0.02f);
    world().frame(0.02f);
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"- 2", "- 0"}));

    input.setAxis("Horizontal", -1.f);
    world().frame(0.02f);
    EXPECT_EQ(input.axis("horizontal"), -1.f);

    // Hiding the pad ends the drag without a pointer-up, and a hidden pad refuses a new one.
    pad.setActive(false);
    EXPECT_FALSE(area.dragging());
    EXPECT_FALSE(area.pointerDown());
}

using InputServiceTest = TestWorld;

TEST_F(InputServiceTest, AReplacedInputStillHasItsEdgesEnded) {
    Input& first = Input::install(world());
    EXPECT_EQ(&Input::install(world()), &first);
    // The old service goes away with the world's hook still in place.
    auto second = std::make_shared<Input>();
    // Do not use first after this, as the service it refers to goes away. The hook has to act on
    // the current service: the down edge of "space" ends while the key stays held.
    world().setService<Input>(second);
    second->setKey("space", true);
    EXPECT_TRUE(second->keyDown("space"));
    world().frame(0.02f);
    EXPECT_FALSE(second->keyDown("space"));
    EXPECT_TRUE(second->key("space"));
}

}  // namespace
