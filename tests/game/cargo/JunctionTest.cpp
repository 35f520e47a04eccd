/*
 * Checks the cargo junction: the button pairs that choose left or right, the zones that turn that
 * choice into an active path, the blinking indicators and the track toggle. The fixture makes a
 * button pair and wires the zones to it. Tests usually call the zones' trigger methods directly,
 * step frames so that the choice reaches the paths, and then look at the paths, colours and static
 * entry flags. The last test lets the physics world send the trigger notices instead. Delayed
 * effects run on game time, so tests change the time scale to speed them up or hold them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/cargo/junction/Canvindi.h"
#include "game/cargo/junction/Indicator.h"
#include "game/cargo/junction/JunctionColors.h"
#include "game/cargo/junction/JunctionZone.h"
#include "game/cargo/junction/LeftRightTrackChange.h"
#include "game/cargo/junction/Leftrightbuttontrain.h"
#include "game/cargo/junction/Leftrightindiator.h"
#include "tests/support/TestWorld.h"

using namespace game;
using game::junction::kGreen;
using game::junction::kRed;
using game::junction::kWhite;

namespace {

// Scene shared by the junction tests. Zones made here take whichever button pair is current at
// that moment, so the pair has to exist before the zone does.
class Junctions : public ih::test::TestWorld {
protected:
    // Table tests call this again for each row. It resets the flags and makes a new button pair
    // but does not call the base class, so a row has to set anything else it depends on, such as
    // the time scale.
    void SetUp() override {
        // The entry flags are static members and outlive a test's objects; a flag left true would
        // make the next test's zones follow the buttons before anything had entered.
        Pathcontrollers::TrainEnter = false;
        Reversepath::TrainEnter = false;
        buttons = &makeButtons();
    }
    void TearDown() override {
        Pathcontrollers::TrainEnter = false;
        Reversepath::TrainEnter = false;
    }

    Leftrightbuttontrain& makeButtons() {
        auto& b = obj("Buttons").addComponent<Leftrightbuttontrain>();
        b.greenleft = &obj("GreenLeft", nullptr, false);
        b.greenright = &obj("GreenRight", nullptr, false);
        b.leftbtnmat = &obj("LeftBtn").addComponent<ih::Image>();
        b.rightbtnmat = &obj("RightBtn").addComponent<ih::Image>();
        return b;
    }
    // Builds a zone in its resting state: side paths hidden, centre path shown, prompt hidden. The
    // path and prompt names derive from the zone's name.
    template <class Zone>
    Zone& makeZone(const std::string& name) {
        auto& z = obj(name).addComponent<Zone>();
        z.LeftPath = &obj(name + "Left", nullptr, false);
        z.RightPath = &obj(name + "Right", nullptr, false);
        z.CenterPath = &obj(name + "Center");
        z.Trainbutton = buttons;
        z.leftrightimageonff = &obj(name + "Prompt", nullptr, false);
        return z;
    }
    // Uses the tag as the object's name too. The result is handed straight to the trigger methods,
    // so no physics is needed.
    ih::Collider& collider(const std::string& tag) {
        auto& o = obj(tag);
        o.setTag(tag);
        return o.addComponent<ih::BoxCollider>();
    }
    // Lists the active paths in the fixed order L, R, C. Comparing with a single letter therefore
    // also proves the other two are off; left and centre together would give "LC".
    static std::string activePath(const JunctionZone& z) {
        std::string s;
        if (z.LeftPath->activeSelf()) s += "L";
        if (z.RightPath->activeSelf()) s += "R";
        if (z.CenterPath->activeSelf()) s += "C";
        return s;
    }
    void run(float seconds, float step = 0.05f) {
        // The small margin keeps rounding in the summed float from adding a frame: 1 s at 0.05
        // makes 20 frames, not 21. Zero seconds runs none. Steps are real time, before the time
        // scale is applied.
        for (float t = 0; t < seconds - 1e-4f; t += step) world().frame(step);
    }

    Leftrightbuttontrain* buttons = nullptr;
};

// A second press of the same button cancels the choice, while pressing the other one moves it.
// Each press recolours its own button only: "LRR" ends with nothing chosen, the right button white
// again and the left still green from the first press.
TEST_F(Junctions, ButtonsSwitchTheChoiceAndOnlyThePressedColour) {
    struct Case {
        const char* presses;
        int left, right;
        bool greenLeft, greenRight;
        ih::Color leftColour, rightColour;
    };
    const Case cases[] = {
        {"L", 1, 0, true, false, kGreen, kWhite},
        {"LL", 0, 0, false, false, kWhite, kWhite},
        {"R", 0, 1, false, true, kWhite, kGreen},
        {"RR", 0, 0, false, false, kWhite, kWhite},
        // The left button keeps its green although its marker is hidden.
        {"LR", 0, 1, false, true, kGreen, kGreen},
        {"RL", 1, 0, true, false, kGreen, kGreen},
        {"LRR", 0, 0, false, false, kGreen, kWhite},
    };
    for (const Case& c : cases) {
        // A new pair for each row, so that presses count from no choice; the fixture's own pair is
        // left alone.
        auto& b = makeButtons();
        for (const char* p = c.presses; *p; ++p) *p == 'L' ? b.lefttraindir() : b.Righttraindir();
        EXPECT_EQ(b.lefttrainmoveint, c.left) << c.presses;
        EXPECT_EQ(b.righttrainmoveint, c.right) << c.presses;
        EXPECT_EQ(b.greenleft->activeSelf(), c.greenLeft) << c.presses;
        EXPECT_EQ(b.greenright->activeSelf(), c.greenRight) << c.presses;
        EXPECT_EQ(b.leftbtnmat->color, c.leftColour) << c.presses;
        EXPECT_EQ(b.rightbtnmat->color, c.rightColour) << c.presses;
    }
}

TEST_F(Junctions, ChoiceMadeBeforeTheZoneTakesEffectOnEntry) {
    struct Case {
        const char* presses;
        const char* path;
        bool promptAfterEntry;
    };
    for (Case c : {Case{"", "C", true}, Case{"L", "L", false}, Case{"R", "R", false}}) {
        SetUp();
        auto& zone = makeZone<Pathcontrollers>("Zone");
        for (const char* p = c.presses; *p; ++p)
            *p == 'L' ? buttons->lefttraindir() : buttons->Righttraindir();
        // A full second of frames with the choice already made shows that a zone ignores the
        // buttons until something enters.
        run(1.f);
        EXPECT_EQ(activePath(zone), "C") << "paths stay as authored before entry";
        zone.onTriggerEnter(collider("Locomotive"));
        world().frame(0.02f);
        EXPECT_EQ(activePath(zone), c.path) << c.presses;
        // The prompt asks for a choice, so it stays up only in the row with no presses.
        EXPECT_EQ(zone.leftrightimageonff->activeSelf(), c.promptAfterEntry) << c.presses;
    }
}

TEST_F(Junctions, ChangingTheChoiceInsideSwitchesInTheSameFrame) {
    auto& zone = makeZone<Pathcontrollers>("Zone");
    zone.onTriggerEnter(collider("Locomotive"));
    world().frame(0.02f);
    // The second R in a row cancels the choice and brings back the centre path; the third chooses
    // right again. The first element spells out its pair type so that the bare braces after it can
    // convert to it.
    for (auto [press, path] :
         {std::pair{'L', "L"}, {'R', "R"}, {'R', "C"}, {'R', "R"}, {'L', "L"}}) {
        press == 'L' ? buttons->lefttraindir() : buttons->Righttraindir();
        world().frame(0.02f);
        EXPECT_EQ(activePath(zone), path);
    }
}

TEST_F(Junctions, LeavingKeepsThePathsAndClearsTheChoiceThreeSecondsLater) {
    struct Case {
        float timeScale;
        float realSecondsToClear;
    };
    // The delay is 3 s of game time, so at double speed it is over after 1.5 real seconds.
    for (Case c : {Case{1.f, 3.f}, Case{2.f, 1.5f}}) {
        SetUp();
        world().time().timeScale = c.timeScale;
        auto& zone = makeZone<Pathcontrollers>("Zone");
        auto& loco = collider("Locomotive");
        buttons->lefttraindir();
        zone.onTriggerEnter(loco);
        // One frame inside lets the choice reach the paths before the exit drops the flag.
        world().frame(0.02f);
        zone.onTriggerExit(loco);
        EXPECT_FALSE(Pathcontrollers::TrainEnter);
        EXPECT_FALSE(zone.leftrightimageonff->activeSelf());
        // Stops just short of the deadline, and the later 0.15 s goes just past it: 2.9 then 3.05
        // s at normal speed, 2.8 then 3.1 s of game time at double speed.
        run(c.realSecondsToClear - 0.1f);
        EXPECT_EQ(buttons->lefttrainmoveint, 1) << c.timeScale;
        EXPECT_EQ(activePath(zone), "L");
        run(0.15f);
        EXPECT_EQ(buttons->lefttrainmoveint, 0) << c.timeScale;
        EXPECT_EQ(buttons->righttrainmoveint, 0);
        EXPECT_FALSE(buttons->greenleft->activeSelf());
        EXPECT_FALSE(buttons->greenright->activeSelf());
        EXPECT_EQ(buttons->leftbtnmat->color, kWhite);
        EXPECT_EQ(buttons->rightbtnmat->color, kWhite);
        EXPECT_EQ(activePath(zone), "L") << "the points stay where the train left them";
    }
}

TEST_F(Junctions, PauseHoldsTheClear) {
    auto& zone = makeZone<Pathcontrollers>("Zone");
    auto& loco = collider("Locomotive");
    buttons->Righttraindir();
    zone.onTriggerEnter(loco);
    zone.onTriggerExit(loco);
    world().time().timeScale = 0.f;
    // Ten seconds of frames at scale zero add no game time, so the whole 3 s is still to run when
    // play resumes.
    run(10.f);
    EXPECT_EQ(buttons->righttrainmoveint, 1);
    world().time().timeScale = 1.f;
    run(3.05f);
    EXPECT_EQ(buttons->righttrainmoveint, 0);
}

TEST_F(Junctions, TheSharedFlagStopsEveryZoneOfTheClass) {
    auto& a = makeZone<Pathcontrollers>("A");
    auto& b = makeZone<Pathcontrollers>("B");
    auto& back = makeZone<Reversepath>("Back");
    auto& loco = collider("Locomotive");
    a.onTriggerEnter(loco);
    b.onTriggerEnter(loco);
    buttons->lefttraindir();
    world().frame(0.02f);
    EXPECT_EQ(activePath(a), "L");
    EXPECT_EQ(activePath(b), "L");
    EXPECT_EQ(activePath(back), "C") << "the reversing class has its own flag";

    // The flag belongs to the class, not to the zone, so leaving B also stops A, which the
    // locomotive never left.
    b.onTriggerExit(loco);
    EXPECT_FALSE(Pathcontrollers::TrainEnter);
    buttons->Righttraindir();
    world().frame(0.02f);
    EXPECT_EQ(activePath(a), "L") << "A is still entered but follows no longer";
}

TEST_F(Junctions, EachZoneClassFollowsOnlyItsOwnTag) {
    struct Case {
        const char* tag;
        bool forward, reverse;
    };
    for (Case c : {Case{"Locomotive", true, false}, Case{"Reversedetec", false, true},
                   Case{"Untagged", false, false}}) {
        SetUp();
        auto& fwd = makeZone<Pathcontrollers>("Fwd");
        auto& rev = makeZone<Reversepath>("Rev");
        auto& col = collider(c.tag);
        fwd.onTriggerEnter(col);
        rev.onTriggerEnter(col);
        EXPECT_EQ(Pathcontrollers::TrainEnter, c.forward) << c.tag;
        EXPECT_EQ(Reversepath::TrainEnter, c.reverse) << c.tag;
        EXPECT_EQ(fwd.leftrightimageonff->activeSelf(), c.forward) << c.tag;
        // The exits come after the flag and prompt checks because a matching exit clears both.
        // Only a matching tag may schedule the delayed clear.
        fwd.onTriggerExit(col);
        rev.onTriggerExit(col);
        EXPECT_EQ(fwd.isInvoking("Indicatoronoff"), c.forward) << c.tag;
        EXPECT_EQ(rev.isInvoking("Indicatoronoff"), c.reverse) << c.tag;
    }
}

TEST_F(Junctions, ApproachZoneBlinksRedFirstEveryHalfSecond) {
    auto& image = obj("Choose").addComponent<ih::Image>();
    auto& blink = image.object().addComponent<Leftrightindiator>();
    // Starts switched off, so that entering the approach zone is what sets it blinking.
    blink.setEnabled(false);
    auto& hand = obj("Hand", nullptr, false);
    auto& approach = obj("Approach").addComponent<Canvindi>();
    approach.leftrightimage = &blink;
    approach.handimage = &hand;
    auto& loco = collider("Locomotive");

    approach.onTriggerEnter(collider("Reversedetec"));
    EXPECT_FALSE(blink.enabled());
    approach.onTriggerEnter(loco);
    EXPECT_TRUE(hand.activeSelf());
    struct Step {
        float at;
        ih::Color colour;
    };
    float now = 0.f;
    // Times count from entry, and each pass runs only the difference. The samples sit just either
    // side of the change at 0.5 s and just after those at 1.0 and 1.5 s.
    for (Step s : {Step{0.f, kRed}, Step{0.45f, kRed}, Step{0.55f, kGreen}, Step{1.05f, kRed},
                   Step{1.55f, kGreen}}) {
        run(s.at - now, 0.05f);
        now = s.at;
        EXPECT_EQ(image.color, s.colour) << s.at;
    }
    world().time().timeScale = 0.f;
    run(2.f);
    EXPECT_EQ(image.color, kGreen) << "paused";
    world().time().timeScale = 1.f;

    approach.onTriggerExit(loco);
    EXPECT_FALSE(hand.activeSelf());
    EXPECT_EQ(image.color, kWhite);
    EXPECT_EQ(blink.switchbtn, 0);
    // Long enough for two more half-second changes, so a blink still pending after the exit would
    // show.
    run(1.f);
    EXPECT_EQ(image.color, kWhite);

    // A quick off and on again blinks once, not twice over.
    approach.onTriggerEnter(loco);
    // A timer left from the first entry would fire 0.25 s after the second. Still red at 0.4 s
    // shows it is gone, and green at 0.6 s shows the new one runs.
    run(0.25f);
    approach.onTriggerExit(loco);
    approach.onTriggerEnter(loco);
    EXPECT_EQ(image.color, kRed);
    run(0.4f);
    EXPECT_EQ(image.color, kRed);
    run(0.2f);
    EXPECT_EQ(image.color, kGreen);
}

TEST_F(Junctions, IndicatorAlternatesUntilDisabled) {
    const ih::Color yellow{1, 1, 0, 1};
    struct Case {
        ih::Color c1, c2;
        std::vector<ih::Color> expected;  // at 0.15, 0.45, 0.75 s
    };
    const Case cases[] = {
        {kRed, yellow, {kRed, yellow, kRed}},
        {yellow, yellow, {yellow, yellow, yellow}},
    };
    for (const Case& c : cases) {
        // Created inactive so that both colours are set before the indicator starts with them.
        auto& o = obj("Lamp", nullptr, false);
        auto& r = o.addComponent<ih::Renderer>();
        auto& ind = o.addComponent<Indicator>();
        ind.color1 = c.c1;
        ind.color2 = c.c2;
        o.setActive(true);
        EXPECT_TRUE(r.hasOwnMaterial());
        float now = 0.f;
        for (int i = 0; i < 3; ++i) {
            // Samples at 0.15, 0.45 and 0.75 s, each falling in a different blink phase.
            const float at = 0.15f + 0.3f * static_cast<float>(i);
            run(at - now, 0.01f);
            now = at;
            EXPECT_EQ(r.material().color, c.expected[i]) << i;
        }
        ind.setEnabled(false);
        const ih::Color last = r.material().color;
        run(1.f);
        EXPECT_EQ(r.material().color, last);
        // Enabling again does not restart the blinking, so the last colour has to hold.
        ind.setEnabled(true);
        run(1.f);
        EXPECT_EQ(r.material().color, last) << "blinking starts only at creation";
    }
}

// Here a cancelled button turns red, where the other button class turns white. The unpressed
// button again keeps its colour.
TEST_F(Junctions, SecondButtonPairUsesRedAndLogsTheLeftTurn) {
    auto& b = obj("Pair").addComponent<LeftRightTrackChange>();
    b.greenleft = &obj("GL", nullptr, false);
    b.greenright = &obj("GR", nullptr, false);
    b.leftbtnmat = &obj("LB").addComponent<ih::Image>();
    b.rightbtnmat = &obj("RB").addComponent<ih::Image>();
    ih::Log::clear();
    b.lefttraindir();
    // Taking the lines also empties the log, so the later check sees only what the right press
    // wrote.
    auto lines = ih::Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Turnleffttttt");
    EXPECT_EQ(b.leftbtnmat->color, kGreen);
    b.Righttraindir();
    EXPECT_TRUE(ih::Log::take().empty());
    EXPECT_EQ(b.lefttrainchangeint, 0);
    EXPECT_EQ(b.righttrainchangeint, 1);
    EXPECT_FALSE(b.greenleft->activeSelf());
    b.Righttraindir();
    EXPECT_EQ(b.rightbtnmat->color, kRed);
    EXPECT_EQ(b.leftbtnmat->color, kGreen);
    b.lefttraindir();
    b.lefttraindir();
    EXPECT_EQ(b.leftbtnmat->color, kRed);
    EXPECT_FALSE(b.greenleft->activeSelf());
}

TEST_F(Junctions, TrackToggleGivesGreenFirst) {
    auto& o = obj("Toggle");
    auto& image = o.addComponent<ih::Image>();
    auto& toggle = o.addComponent<TrackChange>();
    toggle.Green = world().assets().add<ih::Sprite>("greenSprite");
    toggle.Red = world().assets().add<ih::Sprite>("redSprite");
    toggle.GreenTrack = &obj("GreenTrack", nullptr, false);
    toggle.RedTrack = &obj("RedTrack");
    // The toggle begins on red, matching the tracks set up above; the third press shows that it
    // keeps alternating.
    for (bool green : {true, false, true}) {
        toggle.TurnRightTrain();
        EXPECT_EQ(toggle.TrainTurn, green);
        EXPECT_EQ(image.sprite, green ? toggle.Green : toggle.Red);
        EXPECT_EQ(toggle.GreenTrack->activeSelf(), green);
        EXPECT_EQ(toggle.RedTrack->activeSelf(), !green);
    }
}

}  // namespace

namespace {

// The zones hear the physics layer's own notices: a kinematic locomotive
// driven through the zone's trigger volume.
TEST_F(Junctions, ZoneFollowsThePhysicsTriggerNotices) {
    physics = ih::PhysicsWorld::install(world());
    auto& zone = makeZone<Pathcontrollers>("Zone");
    auto& box = zone.object().addComponent<ih::BoxCollider>();
    box.isTrigger = true;
    // Along z the zone reaches 10 either side of its centre and the locomotive 5, so they overlap
    // while the centres are less than 15 apart. The drive from -30 to 44.5 passes right through.
    box.size = {6, 4, 20};
    auto& loco = obj("Loco");
    loco.setTag("Locomotive");
    loco.setPosition({0, 0, -30});
    loco.addComponent<ih::Rigidbody>().isKinematic = true;
    loco.addComponent<ih::BoxCollider>().size = {3, 3, 10};
    buttons->lefttraindir();
    std::vector<std::string> seen;
    for (int i = 0; i < 150; ++i) {
        loco.setPosition({0, 0, -30.f + 0.5f * static_cast<float>(i)});
        world().frame(0.02f);
        const std::string now = Pathcontrollers::TrainEnter ? "in" : "out";
        // Records changes only, so the expected three entries mean exactly one entry and one exit,
        // with no flicker between.
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"out", "in", "out"}));
    EXPECT_EQ(activePath(zone), "L");
    // The locomotive leaves about 60 frames before the end, roughly 1.2 s, so the 3 s clear is
    // still waiting.
    EXPECT_TRUE(zone.isInvoking("Indicatoronoff"));
}

}  // namespace
