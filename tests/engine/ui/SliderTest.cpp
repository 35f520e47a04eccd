/*
 * Exercises a Slider whose change notice is bound to the probe, so each notice leaves one line of
 * text. Values come in by setValue, the game's way, or by slide, the player's way, which can be
 * refused. A new value is fitted to the range first and compared with the present one afterwards,
 * so a notice follows a real change only.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ReflectionCodec.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

class SliderTest : public TestWorld {
protected:
    // The body runs after the members below are built, so it may use them. The kind "dynamic
    // float" passes on the slider's new value instead of a stored one: setting 40 is heard as
    // "float 40".
    SliderTest() {
        UiArgument value;
        value.kind = "dynamic float";
        slider.onValueChanged = {bind(probeObject, "withFloat", value)};
    }
    UiTestTypes registered;
    SceneObject& probeObject = world().createObject("Probe");
    UiProbe& probe = probeObject.addComponent<UiProbe>();
    SceneObject& panel = world().createObject("Panel");
    Slider& slider = panel.addComponent<Slider>();
};

// The steps build on each other, so their order matters: 300 is silent only because 250 has
// already brought the value to 100.
TEST_F(SliderTest, EveryChangeFiresOnceAndNoChangeFiresNothing) {
    struct Step {
        float set;
        float value;        // afterwards
        const char* heard;  // nullptr: no notice
    };
    slider.minValue = 0.f;
    slider.maxValue = 100.f;
    const Step steps[] = {
        {40.f, 40.f, "float 40"},    {40.f, 40.f, nullptr},  // unchanged
        {250.f, 100.f, "float 100"},                         // clamped
        {300.f, 100.f, nullptr},                             // clamps to what it already is
        {-5.f, 0.f, "float 0"},      {NAN, 0.f, nullptr},    // ignored
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        probe.heard.clear();
        slider.setValue(s.set);
        // A NaN that got into value would fail here, since NaN equals nothing.
        EXPECT_EQ(slider.value, s.value);
        if (s.heard) {
            EXPECT_EQ(probe.heard, std::vector<std::string>{s.heard});
        } else {
            EXPECT_TRUE(probe.heard.empty());
        }
    }
}

TEST_F(SliderTest, WholeNumbersRoundAndReversedRangesStillClamp) {
    struct Case {
        float min, max;
        bool whole;
        float set, value;
    };
    // With whole numbers 2.6 becomes 3 and 10.4 becomes 10. With min 10 and max 0, 12 still ends
    // at 10 and -1 at 0.
    const Case cases[] = {
        {0.f, 10.f, true, 2.6f, 3.f},   {0.f, 10.f, true, 10.4f, 10.f},
        {0.5f, 2.5f, true, 0.6f, 1.f},  // rounds inside the range
        {10.f, 0.f, false, 12.f, 10.f}, {10.f, 0.f, false, -1.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.wholeNumbers = c.whole;
        slider.setValue(c.set);
        EXPECT_EQ(slider.value, c.value);
    }
}

// The driving panel sets the slider to 0 from its every-frame call while the
// brake is held; the change notice fires for the game's own writes too.
class BrakePanel : public Component {
public:
    // Must be set before the first frame, as onUpdate uses it unchecked.
    Slider* slider = nullptr;
protected:
    void onUpdate() override { slider->setValue(0.f); }
};

// Both frames write 0 but only the first changes anything. Starting from 30 is essential, since
// from 0 there would be nothing to report.
TEST_F(SliderTest, ValueSetByTheGameFiresTheNotice) {
    Registry::add<BrakePanel>("SliderTestBrakePanel");
    slider.maxValue = 80.f;
    slider.setValue(30.f);
    probe.heard.clear();
    panel.addComponent<BrakePanel>().slider = &slider;
    world().frame(0.02f);
    world().frame(0.02f);
    EXPECT_EQ(probe.heard, std::vector<std::string>{"float 0"});
}

// A refused slide leaves value as it was. setValue ignores interactable, which binds the player
// alone.
TEST_F(SliderTest, PlayerDragIsRefusedWhenNotInteractableButTheGameMaySet) {
    slider.interactable = false;
    EXPECT_FALSE(slider.slide(0.5f));
    EXPECT_EQ(slider.value, 0.f);
    slider.setValue(0.5f);
    EXPECT_EQ(slider.value, 0.5f);
    slider.interactable = true;
    panel.setActive(false);
    EXPECT_FALSE(slider.slide(0.75f));
    panel.setActive(true);
    EXPECT_TRUE(slider.slide(0.75f));
    EXPECT_EQ(slider.value, 0.75f);
}

}  // namespace
