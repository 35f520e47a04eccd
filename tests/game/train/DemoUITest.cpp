/*
 * Checks how the driver's panel turns its slider, direction buttons and brake into the
 * locomotive's limit, throttle and brake inputs, and whom it notifies. Each test starts from one
 * locomotive and one panel that have run a first frame, then moves the slider or calls panel
 * methods and reads the controller's fields. A slider change needs two frames to reach the
 * throttle, so the number of frames between steps matters. Notices go to one shared list, which
 * has to be emptied before each sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/common/CabCamera.h"
#include "game/common/SceneManager.h"
#include "game/train/DemoUI_v3.h"
#include "tests/support/TestWorld.h"

using namespace game;

namespace {

/// What the panel told the managers and the cab camera, in order.
std::vector<std::string> notices;

/// A scene manager of no mode that writes down the panel's notices.
class NoticeManager : public SceneManager {
public:
    NoticeManager() : SceneManager(FlowRules{}) {}
    // Prefix of each notice; it shows which of the panel's three manager references was called.
    std::string name = "manager";
    void brakeButtonUsed() override { notices.push_back(name + ": brake"); }
    void reverseSelected() override { notices.push_back(name + ": reverse"); }
    void signalTurnedGreen() override { notices.push_back(name + ": green"); }

protected:
    void nextLevel() override {}
};

// Records the direction asked for, so that its place among the manager notices can be checked.
class NoticeCab : public CabCamera {
public:
    void camerarotate(bool forward) override {
        notices.push_back(forward ? "cab: forward" : "cab: rear");
    }
};

// The panel alone: the locomotive's controller is switched off so only the
// panel writes its inputs, and the test sets its speed reading.
class Panel : public ih::test::TestWorld {
protected:
    void SetUp() override {
        ih::Registry::add<NoticeManager>("NoticeManager");
        ih::Registry::add<NoticeCab>("NoticeCab");
        notices.clear();
        auto& loco = world().createObject("Loco");
        // The panel is given no train and looks for this tag, so the tag is in place before the
        // first frame.
        loco.setTag("Locomotive");
        train = &loco.addComponent<TrainController_v3>();
        train->setEnabled(false);
        auto& ui = world().createObject("Panel");
        slider = &world().createObject("Slider", &ui).addComponent<ih::Slider>();
        slider->maxValue = 120.f;
        forward = &world().createObject("Forward", &ui);
        reverse = &world().createObject("Reverse", &ui);
        forward->setActive(false);  // driving forward: only the reverse button shows
        panel = &ui.addComponent<DemoUI_v3>();
        panel->maxSpeedSlider = slider;
        panel->Forwardbtn = forward;
        panel->backwordbtn = reverse;
        world().frame(1.f / 60);
    }
    void frame() { world().frame(1.f / 60); }

    TrainController_v3* train = nullptr;
    ih::Slider* slider = nullptr;
    DemoUI_v3* panel = nullptr;
    ih::SceneObject* forward = nullptr;
    ih::SceneObject* reverse = nullptr;
};

TEST_F(Panel, FindsTheLocomotiveByTag) { EXPECT_EQ(panel->train.get(), train); }

TEST_F(Panel, SliderSetsTheLimitAndTheThrottleFollowsOneFrameLate) {
    struct Case {
        float slider, throttle;
    };
    // The throttle is on or off, not proportional: 2 gives 0 while 2.5 already gives full
    // throttle.
    for (Case c : {Case{30.f, 1.f}, Case{2.f, 0.f}, Case{2.5f, 1.f}, Case{0.f, 0.f}}) {
        // Back to rest between rows: one frame sets the limit to 0, the next drops the throttle.
        slider->setValue(0.f);
        frame();
        frame();
        slider->setValue(c.slider);
        frame();
        EXPECT_FLOAT_EQ(train->maxSpeedKph, c.slider);
        EXPECT_FLOAT_EQ(train->acceleration, 0.f)
            << "first frame only sets the limit, slider " << c.slider;
        frame();
        EXPECT_FLOAT_EQ(train->acceleration, c.throttle) << "slider " << c.slider;
    }
}

TEST_F(Panel, ReverseOnlyAtExactlyZero) {
    slider->setValue(20.f);
    frame();
    frame();
    // Even 0.1 km/h refuses the change, and the buttons stay as they were.
    train->_speed_KPH = 0.1f;
    panel->Backword();
    EXPECT_FALSE(panel->fowardorbackword);
    EXPECT_TRUE(reverse->activeSelf());
    train->_speed_KPH = 0.f;
    panel->Backword();
    // true means reverse; the button left showing is the one for the other direction.
    EXPECT_TRUE(panel->fowardorbackword);
    EXPECT_FALSE(reverse->activeSelf());
    EXPECT_TRUE(forward->activeSelf());
    frame();
    EXPECT_FLOAT_EQ(train->acceleration, -1.f);
    panel->Forward();
    EXPECT_FALSE(panel->fowardorbackword);
    EXPECT_TRUE(reverse->activeSelf());
}

TEST_F(Panel, BrakePinsTheSliderAtZero) {
    slider->setValue(50.f);
    frame();
    frame();
    panel->Breakup(true);
    frame();
    EXPECT_FLOAT_EQ(train->brake, 1.f);
    EXPECT_FLOAT_EQ(train->maxSpeedKph, 80.f);
    EXPECT_FLOAT_EQ(slider->value, 0.f);
    EXPECT_FLOAT_EQ(train->acceleration, 1.f);  // left as it was
    slider->setValue(40.f);                     // the player pushes while braking
    frame();
    EXPECT_FLOAT_EQ(slider->value, 0.f);
    panel->Breakup(false);
    // Two frames again, for the limit and then the throttle; the 40 pushed during braking is lost,
    // so the train does not drive off on release.
    frame();
    frame();
    EXPECT_FLOAT_EQ(train->brake, 0.f);
    EXPECT_FLOAT_EQ(slider->value, 0.f);
    EXPECT_FLOAT_EQ(train->maxSpeedKph, 0.f);
    EXPECT_FLOAT_EQ(train->acceleration, 0.f);
}

// The panel tells whichever references the scene fills, and nothing else; a
// direction change at speed tells no one.
TEST_F(Panel, TellsTheManagersAndTheCabCameraItIsGiven) {
    struct Case {
        const char* name;
        bool passenger, cargo, race, cab;
        std::vector<std::string> expected;
    };
    // Breakup reports both press and release, hence two brake lines. Only the cab hears of
    // Forward, and in Backword it is told before the manager.
    const Case cases[] = {
        {"passenger scene", true, false, false, false, {"1: brake", "1: brake", "1: reverse"}},
        {"cargo scene",
         false,
         true,
         false,
         true,
         {"2: brake", "2: brake", "cab: rear", "2: reverse", "cab: forward"}},
        {"race reference", false, false, true, false, {"3: brake", "3: brake", "3: reverse"}},
        {"nothing set", false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel is shared by all rows, so references from the row before are dropped first.
        panel->Scriptacs1 = panel->Scriptacs2 = panel->Scriptacs3 = nullptr;
        panel->Tanker = nullptr;
        auto manager = [&](const char* name) {
            auto& o = world().createObject(std::string("Manager") + name);
            auto& m = o.addComponent<NoticeManager>();
            m.name = name;
            return &m;
        };
        if (c.passenger) panel->Scriptacs1 = manager("1");
        if (c.cargo) panel->Scriptacs2 = manager("2");
        if (c.race) panel->Scriptacs3 = manager("3");
        if (c.cab) panel->Tanker = &world().createObject("Cab").addComponent<NoticeCab>();
        notices.clear();
        train->_speed_KPH = 0.f;
        panel->Breakup(true);
        panel->Breakup(false);
        panel->Backword();
        // Also puts the panel back to forward for the next row.
        panel->Forward();
        train->_speed_KPH = 3.f;
        // At 3 km/h the change is refused, so no line may be added.
        panel->Backword();
        EXPECT_EQ(notices, c.expected);
    }
}

}  // namespace
