/*
 * Drives Button and AxisButton by direct calls to click, press and release, and reads the outcome
 * from the probe's heard list, the log and the input axis. The button sits on /Canvas/Go while the
 * probe has a root object of its own, so hiding the button or canvas leaves the bound target
 * active. A test assigns binding lists to the button's public fields, acts, then compares what was
 * heard. Table tests reuse one button, so they reset it or clear the heard list before acting.
 */
#include <gtest/gtest.h>

#include "engine/ui/AxisButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

// Members are built in declaration order: the canvas must exist before the object parented to it,
// and each object before its component. They are public because the table lambdas in a derived
// test reach them through a ButtonTest&, which protected access would refuse.
class ButtonTest : public TestWorld {
public:
    UiTestTypes registered;
    SceneObject& canvas = world().createObject("Canvas");
    SceneObject& go = world().createObject("Go", &canvas);
    Button& button = go.addComponent<Button>();
    SceneObject& probeObject = world().createObject("Probe");
    UiProbe& probe = probeObject.addComponent<UiProbe>();
};

// Sets the kind alone; a test then fills in the one value field that matches it. An "object"
// argument left as it is stands for a null reference.
UiArgument arg(std::string kind) {
    UiArgument a;
    a.kind = std::move(kind);
    return a;
}

// Each row pairs a method and argument with the exact text the probe writes. An int 7 bound to
// withFloat arrives as 7.0f and is formatted without decimals, hence "float 7".
TEST_F(ButtonTest, ClickCallsTheBoundMethodWithEachArgumentKind) {
    struct Case {
        const char* method;
        UiArgument argument;
        const char* heard;
    };
    UiArgument i = arg("int"), f = arg("float"), b = arg("bool"), s = arg("string"),
               o = arg("object"), nullObject = arg("object");
    i.intValue = 7;
    f.floatValue = 0.25f;
    b.boolValue = true;
    s.stringValue = "Gotolevels";
    o.objectValue = &canvas;
    const Case cases[] = {
        {"none", arg("none"), "none"},
        {"withInt", i, "int 7"},
        {"withFloat", f, "float 0.25"},
        {"withFloat", i, "float 7"},  // an int value fits a float parameter
        {"withBool", b, "bool true"},
        {"withString", s, "string Gotolevels"},
        {"withObject", o, "object /Canvas"},
        {"withObject", nullObject, "object null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        probe.heard.clear();
        // Assigning a whole list replaces the previous row's binding, so one click must leave
        // exactly one entry.
        button.onClick = {bind(probeObject, c.method, c.argument)};
        EXPECT_TRUE(button.click());
        EXPECT_EQ(probe.heard, std::vector<std::string>{c.heard});
        EXPECT_TRUE(takeErrors().empty());
    }
}

TEST_F(ButtonTest, RefusedClicksCallNothingAndLogNothing) {
    struct Case {
        const char* name;
        // A plain function pointer cannot hold a capture, so the fixture is passed in as a
        // parameter.
        void (*breakIt)(ButtonTest&);
    };
    const Case cases[] = {
        {"not interactable", [](ButtonTest& t) { t.button.interactable = false; }},
        {"object inactive", [](ButtonTest& t) { t.go.setActive(false); }},
        {"parent inactive", [](ButtonTest& t) { t.canvas.setActive(false); }},
        {"component disabled", [](ButtonTest& t) { t.button.setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonTest& t = *this;
        // Undo the previous row's change first. Otherwise the "parent inactive" row could pass
        // merely because go was still inactive from the row before.
        t.button.interactable = true;
        t.button.setEnabled(true);
        t.go.setActive(true);
        t.canvas.setActive(true);
        t.button.onClick = {bind(probeObject, "none")};
        t.button.onPress = {bind(probeObject, "withBool")};
        c.breakIt(t);
        probe.heard.clear();
        EXPECT_FALSE(button.click());
        EXPECT_FALSE(button.press());
        EXPECT_FALSE(button.pressed());
        EXPECT_TRUE(probe.heard.empty());
        // Takes lines of every level, so a mere warning about a refused click would fail here too.
        EXPECT_TRUE(Log::take().empty());
    }
}

// Five bindings fail in different ways and the sixth proves that a failure does not stop the list.
// click still returns true: the result says the click was accepted, not that its bindings worked.
TEST_F(ButtonTest, BrokenBindingsAreLoggedWithPathAndIndexAndTheRestStillRun) {
    UiArgument text = arg("string");
    text.stringValue = "x";
    button.onClick = {
        bind(probeObject, "none", {}, "Missing"),  // 0: unknown component
        bind(probeObject, "nothing"),              // 1: unknown method
        UiBinding{},                               // 2: no target
        bind(probeObject, "withInt", text),        // 3: argument does not fit
        bind(probeObject, "boom"),                 // 4: the method faults
        bind(probeObject, "none"),                 // 5: fine
    };
    EXPECT_TRUE(button.click());
    EXPECT_EQ(probe.heard, std::vector<std::string>{"none"});
    auto errors = takeErrors();
    // Has to be an ASSERT, because the indexing below would run past the end if fewer errors were
    // logged.
    ASSERT_EQ(errors.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(errors[i].find("/Canvas/Go"), std::string::npos) << errors[i];
        EXPECT_NE(errors[i].find("onClick[" + std::to_string(i) + "]"), std::string::npos)
            << errors[i];
    }
    EXPECT_NE(errors[0].find("Missing"), std::string::npos);
    EXPECT_NE(errors[1].find("nothing"), std::string::npos);
    EXPECT_NE(errors[4].find("boom"), std::string::npos);
}

// Writes onClick through its reflected field, so the JSON reading is tested along with the call:
// "/Probe" has to resolve to the probe's object, and intValue 3 has to reach withInt.
TEST_F(ButtonTest, BindingsReadFromSceneDataReachTheirMethod) {
    const FieldInfo* f = button.type().field("onClick");
    ASSERT_NE(f, nullptr);
    ReadContext r = world().readContext();
    f->set(button, Json::parse(R"([{"target": "/Probe", "component": "UiProbe", "method": "withInt",
                            "argument": {"kind": "int", "intValue": 3}}])"),
           r);
    EXPECT_TRUE(button.click());
    EXPECT_EQ(probe.heard, std::vector<std::string>{"int 3"});
}

// Repeating press during a hold returns true without running the bindings again, while release
// without a hold returns false. Unlike press, release also works on an inactive object.
TEST_F(ButtonTest, HoldRunsPressAndReleaseBindingsOnceEach) {
    UiArgument on = arg("bool"), off = arg("bool");
    on.boolValue = true;
    button.onPress = {bind(probeObject, "withBool", on)};
    button.onRelease = {bind(probeObject, "withBool", off)};

    EXPECT_FALSE(button.release());  // not held
    EXPECT_TRUE(button.press());
    EXPECT_TRUE(button.press());  // still held, nothing new
    EXPECT_TRUE(button.pressed());
    // A brake button hidden while the finger is down must still let go.
    go.setActive(false);
    EXPECT_TRUE(button.release());
    EXPECT_FALSE(button.pressed());
    EXPECT_EQ(probe.heard, (std::vector<std::string>{"bool true", "bool false"}));
}

// The second binding calls click on the button that is already handling one. That inner call is
// stopped with a single warning, so the probe hears one entry instead of endless recursion.
TEST_F(ButtonTest, AButtonBoundToItsOwnClickDoesNotLoop) {
    button.onClick = {bind(probeObject, "none"), bind(go, "click", {}, "Button")};
    EXPECT_TRUE(button.click());
    EXPECT_EQ(probe.heard, std::vector<std::string>{"none"});
    auto lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_TRUE(button.click());  // and it still works afterwards
}

class AxisButtonTest : public ButtonTest {
protected:
    Input& input = Input::install(world());
    // The buttons made here share one axis name, so their values combine on "Vertical1".
    AxisButton& make(const char* name, float value) {
        auto& b = world().createObject(name, &canvas).addComponent<AxisButton>();
        b.axisName = "Vertical1";
        b.axisValue = value;
        return b;
    }
};

// The axis is the sum of the held buttons: -1 for down, -1 + 1 = 0 with both, 1 once down is
// released, then 0. These sums are exact in float, so plain equality works.
TEST_F(AxisButtonTest, PressedButtonsHoldTheirAxisAndAddUp) {
    AxisButton& down = make("Down", -1.f);
    AxisButton& up = make("Up", 1.f);
    EXPECT_TRUE(down.press());
    EXPECT_EQ(input.axis("Vertical1"), -1.f);
    world().frame(0.1f);
    EXPECT_EQ(input.axis("Vertical1"), -1.f);  // held across frames
    EXPECT_TRUE(up.press());
    EXPECT_EQ(input.axis("Vertical1"), 0.f);
    EXPECT_TRUE(down.release());
    EXPECT_EQ(input.axis("Vertical1"), 1.f);
    EXPECT_TRUE(up.release());
    EXPECT_EQ(input.axis("Vertical1"), 0.f);
}

// Nothing calls release here and no frame runs, so switching off must itself clear the axis at
// once. This differs from the plain Button, which stays held while hidden until release is called.
TEST_F(AxisButtonTest, SwitchingTheButtonOffLetsGoOfTheAxis) {
    struct Case {
        const char* name;
        void (*off)(AxisButton&);
    };
    const Case cases[] = {
        {"component disabled", [](AxisButton& b) { b.setEnabled(false); }},
        {"object hidden", [](AxisButton& b) { b.object().setActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each row needs no restoring; a -1 left behind by the first would fail
        // the second row's axis check.
        AxisButton& b = make(c.name, -1.f);
        ASSERT_TRUE(b.press());
        c.off(b);
        EXPECT_EQ(input.axis("Vertical1"), 0.f);
        EXPECT_FALSE(b.pressed());
        EXPECT_FALSE(b.press());
    }
}

}  // namespace
