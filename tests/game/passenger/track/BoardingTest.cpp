/*
 * Checks how passengers walk to the train, how boarding ends, and how the path follower and the
 * goal tracker behave. makeBoarding() sets up a manager, a camera, two waypoint chains and eight
 * passenger templates, then activates the boarding object, which spawns a copy of each template.
 * Running frames lets the copies walk, and a copy that has arrived no longer turns up under its
 * tag, so the tests follow progress by counting. Boarding ends when the last one arrives or when
 * the manager's skip is called, and both ways must leave the same state.
 */
#include <string>
#include <vector>

#include "engine/kits/SmoothFollowCamera.h"
#include "engine/physics/Rigidbody.h"
#include "game/passenger/track/CharcterfollowScript.h"
#include "game/passenger/track/CivilainMovement.h"
#include "game/passenger/track/Thirdpersontracker.h"
#include "game/passenger/track/Trainmanagers.h"
#include "game/train/OrbitCamera.h"
#include "tests/game/passenger/track/TrackFixture.h"

using namespace game;

namespace {

// A platform with two waypoint chains: "Targets" ends 2 m from the spawn
// points, "Targets2" 9 m, so the first set of four arrives well before the
// second.
class Boarding : public track_test::TrackWorld {
protected:
    void SetUp() override {
        TrackWorld::SetUp();
        // The arrival counter is static and shared by all walkers. It is zeroed before and after
        // each test, so that arrivals counted here cannot end a boarding elsewhere too early.
        CivilainMovement::civiliancount = 0;
    }
    void TearDown() override { CivilainMovement::civiliancount = 0; }

    // Walkers sort their waypoints by name as text, so the numbers give the right order only up to
    // nine points: "A10" would come before "A2".
    void chain(const std::string& tag, const std::string& prefix, std::vector<float> zs) {
        for (size_t i = 0; i < zs.size(); ++i) {
            auto& w = obj(prefix + std::to_string(i + 1));
            w.setTag(tag);
            w.setPosition({0, 0, zs[i]});
        }
    }
    // Makes four points along x at 0, 0.5, 1 and 1.5. SpawnsEightPassengersAtTheTwoGroups expects
    // exactly these values, once for each group.
    ih::SceneObject& group(const std::string& name) {
        auto& g = obj(name);
        for (int i = 0; i < 4; ++i)
            obj(name + std::to_string(i), &g).setPosition({0.5f * static_cast<float>(i), 0, 0});
        return g;
    }
    Trainmanagers& makeBoarding() {
        gm = &makeManager();
        auto& cam = obj("TrainCamera");
        // The follow script starts off and the orbit script on, the reverse of what the crash test
        // expects after levelfail().
        cam.addComponent<ih::SmoothFollowCamera>().setEnabled(false);
        cam.addComponent<Came>();
        gm->cameraaon = &cam;
        // Measured from the first waypoint at z = 1, the first chain goes on for 3 - 1 = 2 m and
        // the second for 10 - 1 = 9 m.
        chain("Targets", "A", {1.f, 2.f, 3.f});
        chain("Targets2", "B", {1.f, 5.f, 9.f, 10.f});

        // The templates carry the same tag as the copies. Under an inactive parent they neither
        // walk nor appear in findAllWithTag(); otherwise the count after spawning would be 16 and
        // not 8.
        auto& holder = obj("Templates", nullptr, false);
        auto& o = obj("Boarding", nullptr, false);
        auto& tm = o.addComponent<Trainmanagers>();
        // The order matters: the first four slots form set 1 and the last four set 2, and the loop
        // below picks the chain by index. Index 5, for example, fills set2civilianprefabe2 with a
        // walker for "Targets2".
        ih::Ref<ih::SceneObject>* slots[] = {&tm.set1civilianprefabe1, &tm.set1civilianprefabe2,
                                             &tm.set1civilianprefabe3, &tm.set1civilianprefabe4,
                                             &tm.set2civilianprefabe1, &tm.set2civilianprefabe2,
                                             &tm.set2civilianprefabe3, &tm.set2civilianprefabe4};
        for (int i = 0; i < 8; ++i) {
            auto& t = obj("Passenger" + std::to_string(i), &holder);
            t.setTag("Civi");
            t.addComponent<CivilainMovement>().Targetcivi = i < 4 ? "Targets" : "Targets2";
            *slots[i] = &t;
        }
        tm.civilianposin1 = &group("In");
        tm.civilianposout1 = &group("Out");
        tm.door1 = &obj("Door1").addComponent<ih::Animator>();
        tm.door2 = &obj("Door2").addComponent<ih::Animator>();
        tm.door1open = "Open1";
        tm.door1close = "Close1";
        tm.door2open = "Open2";
        tm.door2close = "Close2";
        // Both doors begin open, so the change to closed at the end of boarding can be seen in the
        // two flags of each animator.
        tm.door1->setBool("Open1", true);
        tm.door2->setBool("Open2", true);
        tm.camepos = &obj("Pivot");
        tm.Startpos = &obj("Start");
        tm.Startpos->setPosition({0, 3, -8});
        tm.frontpos = &obj("Cab");
        tm.frontpos->setPosition({0, 2, 5});
        // A yaw of 90 degrees lets the pivot test see that frontcam() takes over the rotation as
        // well as the position.
        tm.frontpos->setEulerAngles({0, 90, 0});
        tm.interioronff = &obj("Interior", nullptr, false);
        // Activation comes last because it spawns the passengers at once, and the slots and spawn
        // groups must be filled by then.
        o.setActive(true);
        return tm;
    }
    // Counts the passengers still on their way, so 8 - walking() is the number that arrived. The
    // cast only makes the lookup callable from a const method.
    int walking() const {
        return static_cast<int>(const_cast<Boarding*>(this)->world().findAllWithTag("Civi").size());
    }
    /// The pivot's yaw, degrees in [0, 360).
    static float yaw(const Trainmanagers& tm) { return tm.camepos->eulerAngles().y; }

    GameManager* gm = nullptr;
};

// No frame runs between the set-up and the checks, so this also pins down that spawning happens
// during activation. The list holds the four x values twice because each group supplies its own
// four points.
TEST_F(Boarding, SpawnsEightPassengersAtTheTwoGroups) {
    auto& tm = makeBoarding();
    auto passengers = world().findAllWithTag("Civi");
    ASSERT_EQ(passengers.size(), 8u);
    std::vector<float> xs;
    for (auto* p : passengers) xs.push_back(p->position().x);
    EXPECT_EQ(xs, (std::vector<float>{0, 0.5f, 1, 1.5f, 0, 0.5f, 1, 1.5f}));
    EXPECT_FALSE(tm.oncetime);
}

TEST_F(Boarding, EndsOnceWhetherAllArriveOrSkipIsPressed) {
    struct Case {
        const char* name;
        float skipAfter;  // seconds; negative: never pressed
        int arrivedBeforeSkip;
    };
    // After 4 s the set with the 2 m way has arrived while the set with the 9 m way is still
    // walking, hence 4 in the second row. The 8 in the first row is not compared, since that check
    // belongs to the rows with a skip.
    for (Case c : {Case{"all arrive", -1.f, 8}, Case{"skip halfway", 4.f, 4},
                   Case{"skip at once", 0.f, 0}}) {
        SCOPED_TRACE(c.name);
        fresh();
        // The counter does not belong to the world, so each row zeroes it before its own
        // passengers start to count.
        CivilainMovement::civiliancount = 0;
        auto& tm = makeBoarding();
        // Read after the set-up, so that the comparison below measures only the turn made by the
        // ending.
        const float startYaw = yaw(tm);
        ih::Log::clear();
        if (c.skipAfter >= 0.f) {
            run(c.skipAfter);
            EXPECT_EQ(8 - walking(), c.arrivedBeforeSkip);
            EXPECT_FALSE(tm.oncetime);
            gm->skip(0);
            world().frame(0.02f);
        }
        // Long enough for the 9 m walk in the first row. In the rows with a skip the same wait
        // shows that nothing ends the boarding a second time.
        run(12.f);
        EXPECT_EQ(walking(), 0);
        EXPECT_TRUE(tm.oncetime);
        EXPECT_FALSE(tm.door1->getBool("Open1"));
        EXPECT_TRUE(tm.door1->getBool("Close1"));
        EXPECT_FALSE(tm.door2->getBool("Open2"));
        EXPECT_TRUE(tm.door2->getBool("Close2"));
        // One ending turns the pivot by -125 degrees. From a start of 0 that reads 235 after
        // wrapping, while a second turn would read 110, so the angle shows how often the ending
        // ran.
        EXPECT_NEAR(yaw(tm), ih::wrapDegrees(startYaw - 125.f), 1e-3f) << "turned exactly once";
        EXPECT_TRUE(gm->Canvasnew->activeSelf());
        EXPECT_FALSE(gm->Skipsbtn->activeSelf());
        EXPECT_EQ(CivilainMovement::civiliancount, 0);

        tm.dooropenclose1(1);
        EXPECT_NEAR(yaw(tm), ih::wrapDegrees(startYaw - 125.f), 1e-3f)
            << "later calls only set the doors";
        EXPECT_EQ(ih::test::takeFaults(), std::vector<std::string>{});
    }
}

// The turn in levelfail() is not held back by the one made at the end of boarding. The two add up
// to -250 degrees, which reads 110 from a start of 0.
TEST_F(Boarding, ACrashAfterBoardingTurnsThePivotAgain) {
    auto& tm = makeBoarding();
    const float startYaw = yaw(tm);
    gm->skip(0);
    world().frame(0.02f);
    // Switched off by hand, so that finding it on afterwards can only be the work of levelfail().
    gm->cameraaon->getComponent<ih::SmoothFollowCamera>()->setEnabled(false);
    tm.levelfail();
    EXPECT_NEAR(yaw(tm), ih::wrapDegrees(startYaw - 250.f), 1e-3f);
    EXPECT_TRUE(gm->cameraaon->getComponent<ih::SmoothFollowCamera>()->enabled());
    EXPECT_FALSE(gm->cameraaon->getComponent<Came>()->enabled());
    EXPECT_FALSE(gm->inputtouchcampanel->activeSelf());
}

// The positions are compared exactly because they are copied, not computed. The interior is
// visible only while the pivot sits in the cab, so frontcam() and resetcame() have to switch it in
// step with the move.
TEST_F(Boarding, PivotMovesBetweenCabAndStart) {
    auto& tm = makeBoarding();
    tm.frontcam();
    EXPECT_EQ(tm.camepos->position(), tm.frontpos->position());
    EXPECT_NEAR(tm.camepos->eulerAngles().y, 90.f, 1e-3f);
    EXPECT_TRUE(tm.interioronff->activeSelf());
    tm.resetcame();
    EXPECT_EQ(tm.camepos->position(), tm.Startpos->position());
    EXPECT_FALSE(tm.interioronff->activeSelf());
}

TEST_F(Boarding, OtherDoorValuesDoNothingAndTwoStartsTheWalkingFinish) {
    auto& tm = makeBoarding();
    gm->fadeinfadeout = &obj("Fade", nullptr, false);
    // Shown beforehand, so that it can be seen to disappear when the value 2 starts the fade. That
    // value leaves oncetime false, so it does not count as the end of boarding.
    gm->Canvasnew->setActive(true);
    tm.dooropenclose1(3);
    EXPECT_TRUE(tm.door1->getBool("Open1"));
    EXPECT_FALSE(gm->fadeinfadeout->activeSelf());
    tm.dooropenclose1(2);
    EXPECT_TRUE(tm.door1->getBool("Open1")) << "the doors are left alone";
    EXPECT_TRUE(gm->fadeinfadeout->activeSelf());
    EXPECT_FALSE(gm->Canvasnew->activeSelf());
    EXPECT_FALSE(tm.oncetime);
}

TEST_F(Boarding, WaypointsAreOrderedByNameAsText) {
    struct Case {
        const char* tag;
        std::vector<std::string> expected;
    };
    // Compared character by character, "W05" precedes "W1" because '0' is less than '1', and "W1"
    // precedes "W10" because it is its beginning. W0 would come first but is inactive and
    // therefore left out.
    for (const char* n : {"W2", "W10", "W1", "W05"}) obj(n).setTag("Targets");
    obj("W0", nullptr, false).setTag("Targets");
    obj("V9").setTag("Targets2");
    obj("V11").setTag("Targets2");
    auto& designer = obj("Designer");
    for (Case c : {Case{"Targets", {"W05", "W1", "W10", "W2"}}, Case{"Targets2", {"V11", "V9"}},
                   Case{"Untagged", {"Designer"}}}) {
        auto& o = obj("Walker", nullptr, false);
        auto& walker = o.addComponent<CivilainMovement>();
        walker.Targetcivi = c.tag;
        // The list set by hand is replaced when the walker's tag names a waypoint chain, and is
        // kept when the tag is "Untagged".
        walker.targets = {&designer};
        o.setActive(true);
        std::vector<std::string> names;
        for (auto& t : walker.targets) names.push_back(t->name());
        EXPECT_EQ(names, c.expected) << c.tag;
        world().destroy(o);
        // A frame of zero length lets the removal take effect before the next row, without moving
        // the clock.
        world().frame(0.f);
    }
}

// The walker moves from x = 1 onto the waypoint, which still lies at the origin, but it is not
// counted as arrived. It keeps its tag and the counter stays at 0.
TEST_F(Boarding, ASingleWaypointChainNeverArrives) {
    obj("Only").setTag("Targets");
    auto& o = obj("Walker", nullptr, false);
    o.setPosition({1, 0, 0});
    o.setTag("Civi");
    o.addComponent<CivilainMovement>().Targetcivi = "Targets";
    o.setActive(true);
    run(5.f);
    EXPECT_EQ(walking(), 1);
    EXPECT_EQ(o.position(), ih::Vec3(0.f));
    EXPECT_EQ(CivilainMovement::civiliancount, 0);
}

TEST_F(Boarding, PathFollowerGoesOnWithTheSecondPointAfterTheLast) {
    auto& group = obj("PathGroup");
    auto& p0 = obj("P0", &group);
    auto& p1 = obj("P1", &p0);  // grandchildren count, in hierarchy order
    auto& p2 = obj("P2", &group);
    obj("Hidden", &group, false);
    p0.setPosition({0, 0, 0});
    p1.setPosition({0, 0, 6});
    p2.setPosition({6, 0, 6});
    auto& o = obj("Walker", nullptr, false);
    auto& f = o.addComponent<CharcterfollowScript>();
    f.PathGroup = &group;
    o.setActive(true);
    // Three points: the group object itself and the inactive child are not part of the path.
    ASSERT_EQ(f.path.size(), 3);

    std::vector<std::string> visits;
    // 600 frames of 0.05 s make 30 s. At 2 units per second that covers about ten legs of 6 units,
    // more than the six visits checked below.
    for (int i = 0; i < 600; ++i) {
        world().frame(0.05f);
        const std::string& n = f.Target->name();
        // A target is noted only when it differs from the last one, so the many frames spent on
        // one leg give a single entry.
        if (visits.empty() || visits.back() != n) visits.push_back(n);
    }
    ASSERT_GE(visits.size(), 6u);
    visits.resize(6);
    EXPECT_EQ(visits, (std::vector<std::string>{"P1", "P2", "P1", "P2", "P1", "P2"}))
        << "P0 is the start, reached in the first frame";
}

// 5 s at 2 units per second give z = 10. The second point lies at z = 50, so no waypoint is
// reached that could disturb the measurement.
TEST_F(Boarding, PathFollowerWalksAtTwoUnitsPerSecond) {
    auto& group = obj("PathGroup");
    obj("A", &group).setPosition({0, 0, 0});
    obj("B", &group).setPosition({0, 0, 50});
    auto& o = obj("Walker", nullptr, false);
    auto& f = o.addComponent<CharcterfollowScript>();
    f.PathGroup = &group;
    o.setPosition({0, 0, 0});
    o.setActive(true);
    run(5.f);
    EXPECT_NEAR(o.position().z, 10.f, 0.15f);
    EXPECT_NEAR(o.eulerAngles().y, 0.f, 1.f) << "faces along +z";
    f.smooth = false;
    obj("C", &group);
    // Put at the walker's own z, so the way to it points along +x, which is a yaw of 90 degrees.
    f.Target->setPosition({50, 0, 10});
    run(0.05f);
    EXPECT_NEAR(o.position().z, 10.f, 0.15f) << "without smoothing it only turns";
    EXPECT_NEAR(o.eulerAngles().y, 90.f, 1.f);
}

TEST_F(Boarding, GoalsFreezeTheCharacterAndReachTheManager) {
    gm = &makeManager();
    gm->fadeinfadeout = &obj("Fade", nullptr, false);
    auto& ch = obj("Driver", nullptr, false);
    auto& body = ch.addComponent<ih::Rigidbody>();
    auto& tracker = ch.addComponent<Thirdpersontracker>();
    for (int i = 0; i < 3; ++i) {
        tracker.firstcollider.push_back(&obj("First" + std::to_string(i)));
        tracker.Secondcollider.push_back(&obj("Second" + std::to_string(i)));
        tracker.Thirdcollider.push_back(&obj("Third" + std::to_string(i)));
    }
    ch.setActive(true);
    struct Case {
        const char* tag;
        bool reacts;
    };
    for (Case c : {Case{"Untagged", false}, Case{"Firstcollider", true},
                   Case{"Secondcollider", true}, Case{"Thirdcollider", true}}) {
        // Undoes the effect of the row before. Without it a freeze or a fade left over from one
        // goal would let the next row pass without any reaction.
        body.freeNone();
        gm->fadeinfadeout->setActive(false);
        tracker.onTriggerEnter(collider(c.tag));
        EXPECT_EQ(body.constraints == ih::Freeze::All, c.reacts) << c.tag;
        EXPECT_EQ(gm->fadeinfadeout->activeSelf(), c.reacts) << c.tag;
    }
}

}  // namespace
