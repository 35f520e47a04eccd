/*
 * Checks the line signals from the moment a train enters until the light is green again, and the
 * movement of the vehicles they control. A test builds a signal with makeSignal(), adds the
 * references its variant needs and calls onTriggerEnter() with a tagged collider. The entry turns
 * the light red, lowers the barrier and shows the busy panel; delayed calls on the scaled clock
 * later hide the panel and bring back green. The turn to green also stops the vehicles and tells
 * the managers, so the tests mostly run to just before or just after such a moment.
 */
#include <functional>
#include <string>

#include "engine/core/ReflectionCodec.h"
#include "game/common/SceneManager.h"
#include "game/passenger/track/Movement.h"
#include "game/passenger/track/Pullsignal.h"
#include "game/passenger/track/Signalcont.h"
#include "game/passenger/track/SignalcontRace.h"
#include "game/passenger/track/Trainsignal.h"
#include "tests/game/passenger/track/TrackFixture.h"

using namespace game;

namespace {

class Signals : public track_test::TrackWorld {
protected:
    // Builds the parts the variants share, in the state of a green signal. The signal object is
    // active, so the component's creation code runs before its references are set. Fields of a
    // single variant, such as paths or vehicles, must be filled by the caller before the first
    // trigger.
    template <class S>
    S& makeSignal() {
        auto& o = obj("Signal");
        auto& s = o.addComponent<S>();
        auto& barrier = obj("Barrier");
        s.Singnalanim = &barrier.addComponent<ih::Animator>();
        s.redlight = &obj("Red", nullptr, false);
        s.greenlight = &obj("Green");
        s.busypanel = &obj("Busy", nullptr, false);
        // This has to be decided at compile time: a variant that does not derive from ScreenSignal
        // need not have these two fields, and a plain if would not compile for it.
        if constexpr (std::is_base_of_v<ScreenSignal, S>) {
            s.RedSignalUI = &obj("RedUI", nullptr, false);
            s.GreenSignalUI = &obj("GreenUI", nullptr, false);
        }
        return s;
    }
    // The car starts at the origin with its script disabled, so it moves only after a signal or
    // the test enables it. At speed 4 it covers 20 units in 5 s.
    Movement& makeCar(const std::string& name, ih::Vec3 target) {
        auto& car = obj(name);
        auto& m = car.addComponent<Movement>();
        m.target = &obj(name + "Target");
        m.target->setPosition(target);
        m.speed = 4.f;
        m.setEnabled(false);
        return m;
    }
};

// Both flags are checked, here and in up(). An animator with both set or neither set counts as
// neither down nor up, so a signal that forgets to clear the opposite flag is noticed.
bool down(const LineSignal& s) {
    return s.Singnalanim->getBool("Barrierdown") && !s.Singnalanim->getBool("Barrierup");
}
bool up(const LineSignal& s) {
    return !s.Singnalanim->getBool("Barrierdown") && s.Singnalanim->getBool("Barrierup");
}

TEST_F(Signals, EachVariantKeepsItsTimingsInScaledTime) {
    struct Case {
        const char* variant;
        float redSeconds, busySeconds;
        bool notices;
    };
    const Case cases[] = {
        {"Pullsignal", 20.f, 5.f, true},
        {"Trainsignal", 8.f, 5.f, true},
        {"Signalcont", 20.f, 4.f, true},
        {"SignalcontRace", 20.f, 4.f, false},
    };
    for (const Case& c : cases) {
        // The same waiting times must fit at normal and at double speed, because the delays count
        // scaled time.
        for (float scale : {1.f, 2.f}) {
            SCOPED_TRACE(std::string(c.variant) + " at time scale " + std::to_string(scale));
            fresh();
            auto& gm = makeManager();
            LineSignal* s = nullptr;
            const std::string v = c.variant;
            if (v == "Pullsignal") {
                auto& p = makeSignal<Pullsignal>();
                p.pathon = &obj("PathOn");
                p.pathoff = &obj("PathOff");
                s = &p;
            }
            if (v == "Trainsignal") {
                auto& t = makeSignal<Trainsignal>();
                // The red phase of Trainsignal is a field, so it is set here to match the 8 s of
                // its table row. The other variants use the times they come with.
                t.Delaytime = 8.f;
                t.Scriptacs12 = &gm;
                t.trainai = &obj("OtherTrain", nullptr, false);
                t.left2 = &obj("Left2", nullptr, false);
                t.center = &obj("Center");
                s = &t;
            }
            if (v == "Signalcont") {
                auto& sc = makeSignal<Signalcont>();
                sc.vehicle1 = &obj("Car1", nullptr, false);
                sc.vehicle2 = &obj("Car2", nullptr, false);
                s = &sc;
            }
            if (v == "SignalcontRace") s = &makeSignal<SignalcontRace>();
            // Null for a variant without screen notices, which then skips the checks on the red
            // and green notice.
            auto* screen = dynamic_cast<ScreenSignal*>(s);
            world().time().timeScale = scale;
            // The empty frame lets the new objects settle, and the log is cleared after it, so
            // messages from the set-up do not mix with those of the signal run.
            world().frame(0.f);
            ih::Log::clear();

            s->onTriggerEnter(collider("Locomotive"));
            EXPECT_TRUE(s->redlight->activeSelf());
            EXPECT_FALSE(s->greenlight->activeSelf());
            EXPECT_TRUE(s->busypanel->activeSelf());
            EXPECT_TRUE(down(*s));
            if (screen) {
                EXPECT_TRUE(screen->RedSignalUI->activeSelf());
            }

            // A pause in the middle holds every delay.
            run(c.busySeconds - 0.5f);
            world().time().timeScale = 0.f;
            run(30.f);
            EXPECT_TRUE(s->busypanel->activeSelf());
            world().time().timeScale = scale;
            run(0.4f);
            EXPECT_TRUE(s->busypanel->activeSelf());
            run(0.2f);
            EXPECT_FALSE(s->busypanel->activeSelf());

            // Goes on to just before green: 5.1 + (20 - 5 - 0.2) = 19.9 s for Pullsignal, still
            // red. The next 0.2 s cross the mark at 20 s.
            run(c.redSeconds - c.busySeconds - 0.2f);
            EXPECT_TRUE(s->redlight->activeSelf());
            EXPECT_FALSE(gm.Tutpanel1->activeSelf());
            run(0.2f);
            EXPECT_FALSE(s->redlight->activeSelf());
            EXPECT_TRUE(s->greenlight->activeSelf());
            EXPECT_TRUE(up(*s));
            EXPECT_TRUE(gm.Tutpanel1->activeSelf()) << "speed hint";
            EXPECT_EQ(ih::test::takeFaults(), std::vector<std::string>{});
            if (screen) {
                EXPECT_FALSE(screen->RedSignalUI->activeSelf());
                EXPECT_TRUE(screen->GreenSignalUI->activeSelf());
                // The green notice stays for 3 s. With green at 20 s, the clock now reads 22.9 s
                // and the notice is visible; at 23.1 s it is gone.
                run(2.8f);
                EXPECT_TRUE(screen->GreenSignalUI->activeSelf());
                run(0.2f);
                EXPECT_FALSE(screen->GreenSignalUI->activeSelf());
            }
        }
    }
}

TEST_F(Signals, OnlyTheLocomotiveTurnsItRed) {
    auto& s = makeSignal<Signalcont>();
    s.vehicle1 = &obj("Car1", nullptr, false);
    s.vehicle2 = &obj("Car2", nullptr, false);
    s.onTriggerEnter(collider("Reversedetec"));
    EXPECT_FALSE(s.redlight->activeSelf());
    // Asked without a name, so no delayed call of any kind may be waiting after a collider with
    // another tag.
    EXPECT_FALSE(s.isInvoking());
    s.onTriggerEnter(collider("Locomotive"));
    EXPECT_TRUE(s.vehicle1->activeSelf());
    EXPECT_TRUE(s.vehicle2->activeSelf());
    run(20.1f);
    EXPECT_TRUE(s.vehicle1->activeSelf()) << "the crossing vehicles stay";
}

TEST_F(Signals, PullsignalDrivesItsVehiclesAndPathsWhileRed) {
    // Cleared before the signal is made, so that the first line in the log is the one the
    // component writes while it is created.
    ih::Log::clear();
    auto& s = makeSignal<Pullsignal>();
    EXPECT_EQ(ih::Log::take().at(0).text, "PullSignal Script");
    s.shipanim = &obj("Ship").addComponent<ih::Animator>();
    s.car1 = &makeCar("Car1", {40, 0, 0});
    s.car2 = &makeCar("Car2", {-2, 0, 0});
    s.pathon = &obj("PathOn");
    s.pathoff = &obj("PathOff");
    s.onTriggerEnter(collider("Locomotive"));
    EXPECT_TRUE(s.shipanim->getBool("Shippullclose"));
    EXPECT_FALSE(s.shipanim->getBool("Shippullopen"));
    // The entry switches both path objects off, and only the turn to green brings pathon back.
    EXPECT_FALSE(s.pathon->activeSelf());
    EXPECT_FALSE(s.pathoff->activeSelf());
    run(5.f);
    // After 5 s at speed 4, Car1 has done half of its 40 units. Car2 needed only half a second for
    // its 2 units and must then hold its place.
    EXPECT_NEAR(s.car1->object().position().x, 20.f, 0.25f);
    EXPECT_FLOAT_EQ(s.car2->object().position().x, -2.f) << "reached and stays";
    // Brings the time to 20.05 s, just after green, when both scripts must be disabled again.
    run(15.05f);
    EXPECT_FALSE(s.car1->enabled());
    EXPECT_FALSE(s.car2->enabled());
    const float stopped = s.car1->object().position().x;
    run(2.f);
    EXPECT_FLOAT_EQ(s.car1->object().position().x, stopped);
    EXPECT_TRUE(s.pathon->activeSelf());
    EXPECT_TRUE(s.shipanim->getBool("Shippullopen"));
}

TEST_F(Signals, GreenWithoutAPassengerManagerStillStopsTheVehicles) {
    for (const char* variant : {"Pullsignal", "SignalcontRace"}) {
        SCOPED_TRACE(variant);
        fresh();
        // A manager left from an earlier passenger level: the static still
        // names it after its scene is gone.
        auto& old = makeManager();
        // Destroying the manager leaves the static pointing at something that is gone. The turn to
        // green has to cope with that and still reach the code that stops the vehicles.
        world().destroy(old.object());
        world().frame(0.f);
        // 100 units at speed 4 take 25 s, so the car is still on its way, near x = 80, when green
        // stops it.
        Movement& car = makeCar("Car", {100, 0, 0});
        LineSignal* s;
        if (std::string(variant) == "Pullsignal") {
            auto& p = makeSignal<Pullsignal>();
            p.car1 = &car;
            p.pathon = &obj("PathOn");
            p.pathoff = &obj("PathOff");
            // Without a panel Pullsignal must log a line and carry on. SignalcontRace keeps its
            // panel, so the line is expected for one variant only.
            p.busypanel = nullptr;
            s = &p;
        } else {
            auto& r = makeSignal<SignalcontRace>();
            r.car2 = &car;
            s = &r;
        }
        s->onTriggerEnter(collider("Locomotive"));
        EXPECT_TRUE(car.enabled());
        ih::Log::clear();
        run(20.05f);
        EXPECT_TRUE(s->greenlight->activeSelf());
        EXPECT_FALSE(car.enabled());
        bool nullPanel = false;
        for (auto& line : ih::Log::peek()) nullPanel |= line.text == " Null   BusyPanel";
        EXPECT_EQ(nullPanel, std::string(variant) == "Pullsignal");
        EXPECT_EQ(ih::test::takeFaults(), std::vector<std::string>{});
    }
}

// The manager exists in the scene, but Trainsignal's own reference to it is not set. The rest of
// the cycle still has to run: left2 and center swap for the red phase and swap back, while trainai
// stays on after green.
TEST_F(Signals, TrainsignalAsksOnlyTheManagerItWasGiven) {
    auto& gm = makeManager();
    auto& t = makeSignal<Trainsignal>();
    t.Delaytime = 3.f;
    t.trainai = &obj("OtherTrain", nullptr, false);
    t.left2 = &obj("Left2", nullptr, false);
    t.center = &obj("Center");
    t.onTriggerEnter(collider("Locomotive"));
    EXPECT_TRUE(t.trainai->activeSelf());
    EXPECT_TRUE(t.left2->activeSelf());
    EXPECT_FALSE(t.center->activeSelf());
    run(3.05f);
    EXPECT_TRUE(t.greenlight->activeSelf());
    EXPECT_FALSE(t.left2->activeSelf());
    EXPECT_TRUE(t.center->activeSelf());
    EXPECT_TRUE(t.trainai->activeSelf());
    EXPECT_FALSE(gm.Tutpanel1->activeSelf()) << "no reference set, so no hint";
}

/// A cargo or race manager as the signal sees it: it writes down the green notice.
class GreenNoticeManager : public SceneManager {
public:
    GreenNoticeManager() : SceneManager(FlowRules{}) {}
    int greens = 0;
    void signalTurnedGreen() override { ++greens; }

protected:
    void nextLevel() override {}
};

// With only the cargo reference set, only the cargo scene's hint shows; each
// reference that is set hears the green light once.
TEST_F(Signals, TrainsignalTellsEachManagerReferenceThatIsSet) {
    // Makes the test's own manager class known to the engine by name before it is added to
    // objects.
    ih::Registry::add<GreenNoticeManager>("GreenNoticeManager");
    struct Case {
        const char* name;
        bool passenger, cargo, race;
    };
    for (Case c :
         {Case{"passenger only", true, false, false}, Case{"cargo only", false, true, false},
          Case{"race only", false, false, true}, Case{"all three", true, true, true}}) {
        SCOPED_TRACE(c.name);
        fresh();
        auto& gm = makeManager();
        auto& t = makeSignal<Trainsignal>();
        t.Delaytime = 2.f;
        t.trainai = &obj("OtherTrain", nullptr, false);
        t.left2 = &obj("Left2", nullptr, false);
        t.center = &obj("Center");
        // Both managers exist in every row, whether or not the signal refers to them. A count of 0
        // therefore shows that being in the scene is not enough, and a count of 1 that the notice
        // came exactly once.
        auto& cargo = obj("CargoManager").addComponent<GreenNoticeManager>();
        auto& race = obj("RaceManager").addComponent<GreenNoticeManager>();
        if (c.passenger) t.Scriptacs12 = &gm;
        if (c.cargo) t.Scriptacs22 = &cargo;
        if (c.race) t.Scriptacs33 = &race;
        t.onTriggerEnter(collider("Locomotive"));
        run(2.05f);
        EXPECT_EQ(gm.Tutpanel1->activeSelf(), c.passenger);
        EXPECT_EQ(cargo.greens, c.cargo ? 1 : 0);
        EXPECT_EQ(race.greens, c.race ? 1 : 0);
    }
}

TEST_F(Signals, DisabledWhileRedStaysRedAndEveryEntryStartsAgain) {
    auto& s = makeSignal<Signalcont>();
    s.vehicle1 = &obj("Car1", nullptr, false);
    s.vehicle2 = &obj("Car2", nullptr, false);
    auto& loco = collider("Locomotive");
    s.onTriggerEnter(loco);
    run(10.f);
    // A second entry does not replace the delays of the first. Entered at 0 s and 10 s, the signal
    // turns green at 20 s from the first entry while the second entry's call still waits for 30 s.
    s.onTriggerEnter(loco);
    run(10.05f);
    EXPECT_TRUE(s.greenlight->activeSelf()) << "the first entry's Delay";
    EXPECT_TRUE(s.isInvoking("Delay")) << "the second entry's Delay";
    // Red again at about 20 s. Disabling the signal now cancels the calls that would lead back to
    // green but leaves the one that hides the green notice, which the turn to green had started.
    s.onTriggerEnter(loco);
    s.setEnabled(false);
    EXPECT_FALSE(s.isInvoking("Delay"));
    EXPECT_FALSE(s.isInvoking("Delay1"));
    EXPECT_TRUE(s.isInvoking("greenUIOfffunc"));
    // Longer than any of the signal's delays, so a call that had survived would have changed the
    // light or the panel by now.
    run(30.f);
    EXPECT_TRUE(s.redlight->activeSelf());
    EXPECT_TRUE(s.busypanel->activeSelf());
}

// The target is 5 units away, so after 1 s at speed 1 the car should be at (0.6, 0, 0.8), which
// gives the ratio 0.75. The yaw of 30 degrees does not point at the target, so any turning towards
// it would show.
TEST_F(Signals, MovementGoesStraightWithoutTurning) {
    Movement& m = makeCar("Car", {3, 0, 4});
    m.object().setEulerAngles({0, 30, 0});
    const ih::Quat facing = m.object().rotation();
    m.speed = 1.f;
    run(1.f);
    EXPECT_FLOAT_EQ(m.object().position().x, 0.f) << "disabled";
    m.setEnabled(true);
    run(1.f);
    EXPECT_NEAR(glm::length(m.object().position()), 1.f, 1e-3f);
    EXPECT_NEAR(m.object().position().x / m.object().position().z, 0.75f, 1e-3f);
    // Twice the time the whole way needs. The car must stop exactly on the target without running
    // past it.
    run(10.f);
    EXPECT_EQ(m.object().position(), ih::Vec3(3, 0, 4));
    EXPECT_EQ(m.object().rotation(), facing);
}

}  // namespace
