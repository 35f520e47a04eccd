// The small components of the station scene: the signal lamp, the junction
// button's metadata, the tutorial zones, the self-removing marker, the level-up
// zone and the "+1" markers.

#include <cmath>
#include <limits>

#include "engine/spline/SplineJunction.h"
#include "engine/ui/Image.h"
#include "game/station/JunctionController.h"
#include "game/station/RouteIndicator.h"
#include "game/station/StationCamera.h"
#include "game/station/StationManagerLevelup.h"
#include "game/station/TrackController.h"
#include "game/station/TrafficLightData.h"
#include "game/station/TrainCounter.h"
#include "game/station/TutGobtn.h"
#include "game/station/TutorialTrafficManager.h"
#include "tests/game/station/StationFixture.h"

namespace station_test {
namespace {

// Drives the station scene's small components one at a time in a freshly built world, by direct
// calls or by letting a car run into trigger zones, and checks sprites, overlays, time scale and
// log text. The set-up leaves out the standard trains, so a test adds the cars it needs. The
// manager's object stays inactive until a test calls start(). Components that read their fields on
// activation are put on an inactive object, wired, then switched on. Table tests call fresh() per
// row, which replaces the world and ends the life of every object from the row before.
class Parts : public StationScene {
protected:
    void SetUp() override { setUpWorld(false); }

    /// A lone car running along x from `from` at `speed`, outside any level.
    ih::SplineFollower& runner(float from, float speed) {
        auto& line = track("Run", {{0, 0, 0}, {200, 0, 0}});
        return car(obj("Runner"), line, from, speed);
    }
};

// --- the signal lamp -----------------------------------------------------------------------------

TEST_F(Parts, TheLampShowsItsZonesStateFromTheStart) {
    enum class Zone { None, Open, Closed };
    // Says which of the two handlers the button calls. The one-sided presses show that the lamp
    // follows its zone rather than its own toggle.
    enum class Press { Both, ZoneOnly, LampOnly };
    struct Case {
        const char* name;
        Zone zone;
        Press press;
        bool redAtStart, redAfterPress;
    };
    // In the last row the lamp toggles alone over an open zone. It must be green again after the
    // next frame, because the zone's state wins. With no zone, the lamp's own toggle is what
    // counts, so the first row turns red.
    for (Case c :
         {Case{"no zone", Zone::None, Press::LampOnly, false, true},
          Case{"a zone that starts open", Zone::Open, Press::Both, false, true},
          Case{"a zone that starts closed", Zone::Closed, Press::Both, true, false},
          Case{"a button that toggles only the zone", Zone::Closed, Press::ZoneOnly, true, false},
          Case{"a button that toggles only the lamp", Zone::Open, Press::LampOnly, false, false}}) {
        SCOPED_TRACE(c.name);
        fresh(false);
        game::TrackController* zone = nullptr;
        if (c.zone != Zone::None) {
            zone = &obj("Zone").addComponent<game::TrackController>();
            zone->Stop = c.zone == Zone::Closed;
        }
        // Inactive while the sprites and the zone are set, so activation finds them and can show
        // the right sprite before a frame has run.
        auto& button = obj("Button", nullptr, false);
        auto& image = button.addComponent<ih::Image>();
        auto& lamp = button.addComponent<game::TrafficLightData>();
        lamp.green = std::make_shared<ih::Sprite>();
        lamp.Red = std::make_shared<ih::Sprite>();
        lamp.zone = zone;
        button.setActive(true);
        EXPECT_EQ(image.sprite, c.redAtStart ? lamp.Red : lamp.green);

        // The zone is null in the "no zone" row, so that row has to use LampOnly; another press
        // there would dereference null.
        if (c.press != Press::LampOnly) zone->StopTrain();
        if (c.press != Press::ZoneOnly) lamp.StopTrain();
        frames(1);
        EXPECT_EQ(image.sprite, c.redAfterPress ? lamp.Red : lamp.green);
        EXPECT_EQ(lamp.showsStop(), c.redAfterPress);
        if (zone) {
            EXPECT_EQ(zone->Stop, c.redAfterPress) << "the lamp shows the zone";
        }
    }
}

TEST_F(Parts, ALampWithoutAnImageIsLoggedAndStillToggles) {
    // The object is already active when the component is added, so the message is expected at
    // once, without a frame.
    auto& lamp = obj("Button").addComponent<game::TrafficLightData>();
    EXPECT_TRUE(logHas("has no Image"));
    lamp.StopTrain();
    EXPECT_TRUE(lamp.showsStop());
}

// --- the indicators ------------------------------------------------------------------------------

TEST_F(Parts, AnIndicatorShowsItsSwitchFromTheStartAndAfterEveryChange) {
    // Each row: what the indicator watches, and how the switch is flipped.
    enum class Watch { Signal, Junction };
    for (Watch w : {Watch::Signal, Watch::Junction}) {
        SCOPED_TRACE(w == Watch::Signal ? "signal" : "junction");
        fresh(false);
        auto& zone = obj("Zone").addComponent<game::TrackController>();
        auto& join = obj("Join").addComponent<game::JunctionController>();
        // Both switches start on, so the same expectations hold whichever of the two the indicator
        // watches.
        zone.Stop = true;
        join.usejunction = true;
        // The lamps begin in the opposite of the expected state, red off and green on, so the
        // checks after activation can't pass unless the indicator has set them.
        auto& red = obj("OnLamp", nullptr, false);
        auto& green = obj("OffLamp");
        auto& button = obj("Button", nullptr, false);
        auto& image = button.addComponent<ih::Image>();
        auto& show = button.addComponent<game::RouteIndicator>();
        if (w == Watch::Signal) show.signal = &zone;
        else show.junction = &join;
        show.onObjects.push_back(&red);
        show.offObjects.push_back(&green);
        show.onColor = {1.f, 0.f, 0.f, 1.f};
        show.offColor = {0.f, 1.f, 0.f, 1.f};
        show.onSprite = std::make_shared<ih::Sprite>();
        show.offSprite = std::make_shared<ih::Sprite>();
        button.setActive(true);
        // Switched on by the designer: on from the first frame.
        EXPECT_TRUE(red.activeSelf());
        EXPECT_FALSE(green.activeSelf());
        EXPECT_EQ(image.color, show.onColor);
        EXPECT_EQ(image.sprite, show.onSprite);

        if (w == Watch::Signal) zone.StopTrain();
        else join.Junction();
        EXPECT_TRUE(red.activeSelf()) << "shown after the frame, not inside the press";
        frames(1);
        EXPECT_FALSE(red.activeSelf());
        EXPECT_TRUE(green.activeSelf());
        EXPECT_EQ(image.color, show.offColor);
        EXPECT_EQ(image.sprite, show.offSprite);
    }
}

TEST_F(Parts, AnIndicatorWithoutASwitchIsLoggedAndShowsOff) {
    auto& lamp = obj("Lamp");
    auto& show = obj("Button", nullptr, false).addComponent<game::RouteIndicator>();
    show.offObjects.push_back(&lamp);
    // Hidden first, so finding it active later proves that the indicator switched it on.
    lamp.setActive(false);
    show.object().setActive(true);
    EXPECT_TRUE(logHas("neither signal nor junction"));
    EXPECT_TRUE(lamp.activeSelf());
}

// --- the camera --------------------------------------------------------------------------------

TEST_F(Parts, TheCameraZoomsAlongItsViewAndStaysOverTheArea) {
    auto& holder = obj("Camera", nullptr, false);
    holder.setPosition({100.f, 100.f, 0.f});
    holder.setEulerAngles({45.f, 0.f, 0.f});  // looks down at (100, 0, 100)
    auto& cam = holder.addComponent<game::StationCamera>();
    cam.minHeight = 40.f;
    cam.maxHeight = 150.f;
    cam.area = {0.f, 0.f, 200.f, 200.f};
    holder.setActive(true);
    // Follows the view ray down to the ground plane y = 0. From (100, 100, 0) at 45 degrees down,
    // the ray drops 100 and runs 100 forward, giving (100, 0, 100). The view must not be level, or
    // the division is by zero.
    auto lookPoint = [&] {
        const ih::Vec3 p = holder.position(), f = holder.forward();
        return p + f * (-p.y / f.y);
    };

    // One step lowers the camera from 100 to 80. Keeping the same ground point at 45 degrees means
    // z moves from 0 to 20 as well.
    cam.zoomIn();
    EXPECT_NEAR(holder.position().y, 80.f, 1e-3f);
    EXPECT_NEAR(lookPoint().x, 100.f, 1e-3f) << "zooming keeps the point looked at";
    EXPECT_NEAR(lookPoint().z, 100.f, 1e-3f);
    // Twenty steps are more than enough to reach the limit, so the height must stop exactly at
    // minHeight, and below at maxHeight.
    for (int i = 0; i < 20; ++i) cam.zoomIn();
    EXPECT_NEAR(holder.position().y, 40.f, 1e-3f);
    for (int i = 0; i < 20; ++i) cam.zoomOut();
    EXPECT_NEAR(holder.position().y, 150.f, 1e-3f);

    // Panning far away stops at the area's edge; a broken value moves nothing.
    cam.pan(-1000.f, 5000.f);
    EXPECT_NEAR(lookPoint().x, 0.f, 1e-3f);
    EXPECT_NEAR(lookPoint().z, 200.f, 1e-3f);
    const ih::Vec3 before = holder.position();
    // NaN fails every ordered comparison, so a plain range clamp can let it through into the
    // position. Hence the exact equality check afterwards.
    cam.pan(std::nanf(""), 1.f);
    cam.zoom(std::numeric_limits<float>::infinity());
    EXPECT_EQ(holder.position(), before);
}

// --- the junction button -------------------------------------------------------------------------

TEST_F(Parts, TheJunctionMetadataFollowsTheButtonFromTheStart) {
    auto& meta = obj("Join").addComponent<ih::SplineJunction>();
    // Set against the button's default of false, so activation has to overwrite it for the first
    // check to pass.
    meta.UseJunction = true;
    auto& holder = obj("Zone", nullptr, false);
    auto& junction = holder.addComponent<game::JunctionController>();
    junction.junction = &meta;
    holder.setActive(true);
    EXPECT_FALSE(meta.UseJunction);
    junction.Junction();
    EXPECT_TRUE(junction.usejunction);
    EXPECT_TRUE(meta.UseJunction);
    junction.Junction();
    EXPECT_FALSE(meta.UseJunction);

    auto& bare = obj("Bare").addComponent<game::JunctionController>();
    EXPECT_TRUE(logHas("junction is not set"));
    // Without metadata the button must still flip its own flag.
    bare.Junction();
    EXPECT_TRUE(bare.usejunction);
}

// --- the tutorial --------------------------------------------------------------------------------

TEST_F(Parts, ATutorialZoneFreezesPlayOnceAndTheGameGoesOnAfterResume) {
    auto& car = runner(10, 10);
    auto& tutorial = car.object().addComponent<game::TutorialTrafficManager>();
    tutorial.Tutorial1 = &obj("Overlay1", nullptr, false);
    tutorial.Tutorial2 = &obj("Overlay2", nullptr, false);
    tutorial.TutorialColliderSlider = &obj("Slider", nullptr, false);
    // Spans x = 25 to 35. The car's box reaches 2 m ahead of its centre, so they meet at about 23
    // m and part at about 37 m.
    zone("TuTCollider", {30, 0, 0}, 10.f);
    zone("TuTCollider", {80, 0, 0});
    zone("Slidertut", {120, 0, 0}).setTag("Slidertut");

    for (int i = 0; i < 300 && timeScale() > 0.f; ++i) frames(1);
    ASSERT_EQ(timeScale(), 0.f);
    EXPECT_TRUE(shown(tutorial.Tutorial1));
    EXPECT_TRUE(shown(tutorial.Tutorial2));
    const float frozenAt = car.distance();
    // Counted in frames because play() waits for scaled time, which stands still while the game is
    // frozen.
    frames(10);
    EXPECT_FLOAT_EQ(car.distance(), frozenAt);

    // Resumed with the car still inside the 10 m zone: play goes on.
    tutorial.Resume();
    // Ten frames at 1 m each take the car from about 23 m to about 33 m, still overlapping the
    // zone, so a zone that fired again during the overlap would be caught here.
    frames(10);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_GT(car.distance(), frozenAt + 5.f);

    // The next tutorial zone freezes again, once.
    for (int i = 0; i < 300 && timeScale() > 0.f; ++i) frames(1);
    // The 1 m zone begins at 79.5 and the car's front is 2 m ahead of its centre, so the freeze
    // comes near 77.5 m. The tolerance allows for the 1 m frame steps.
    EXPECT_NEAR(car.distance(), 80.f - 0.5f - kCarLength / 2, 0.5f);
    tutorial.Resume();
    // The slider zone is met near 117.5 m, about 40 frames on; the cap of 100 ends the loop if the
    // overlay never appears. Unlike the other zones, this one must leave time running.
    for (int i = 0; i < 100 && !shown(tutorial.TutorialColliderSlider); ++i) frames(1);
    EXPECT_TRUE(shown(tutorial.TutorialColliderSlider));
    EXPECT_TRUE(logHas("Slidertut"));
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(Parts, ATutorialZoneWithoutOverlaysDoesNotFreezePlay) {
    auto& car = runner(10, 10);
    car.object().addComponent<game::TutorialTrafficManager>();
    zone("TuTCollider", {30, 0, 0});
    // Three seconds carry the car from 10 m to about 40 m, well past the zone at 30 m.
    play(3.0);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_TRUE(logHas("Tutorial1 and Tutorial2 are not set"));
}

TEST_F(Parts, TheGoTutorialHidesWhenTheCarReachesItsZone) {
    auto& car = runner(10, 10);
    auto& go = car.object().addComponent<game::TutGobtn>();
    go.TutorialGO = &obj("Go");
    zone("Gotut", {30, 0, 0});
    // At 0.5 s the car is near 15 m, its front near 17 m, short of the zone's edge at 29.5 m.
    // Contact comes at about 1.75 s, within the second stretch.
    play(0.5);
    EXPECT_TRUE(shown(go.TutorialGO));
    play(2.0);
    EXPECT_FALSE(shown(go.TutorialGO));
}

// --- markers and the level-up zone ---------------------------------------------------------------

TEST_F(Parts, AMarkerRemovesItselfUnlessSwitchedOffFirst) {
    auto& a = obj("MarkerA").addComponent<game::TrainCounter>();
    auto& b = obj("MarkerB").addComponent<game::TrainCounter>();
    // These references turn empty when their object is destroyed, so they can be tested
    // afterwards, when the plain references to the components may dangle.
    ih::Ref<ih::SceneObject> aObject = &a.object(), bObject = &b.object();
    a.invoke("Delayd", 1.f);
    b.invoke("Delayd", 1.f);
    // Switched off before the second is up, which must cancel the pending call. Activating the
    // object again must not revive it, hence the second wait.
    b.object().setActive(false);
    play(1.5);
    EXPECT_FALSE(aObject);
    ASSERT_TRUE(bObject);
    bObject->setActive(true);
    play(1.5);
    EXPECT_TRUE(bObject);
}

TEST_F(Parts, TheLevelUpZoneCompletesOnlyFromALowerStart) {
    struct Case {
        int startCount;
        bool completes;
    };
    for (Case c : {Case{4, false}, Case{3, true}}) {
        SCOPED_TRACE(c.startCount);
        fresh(false);
        auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
        // One car, built with speed 0 at 30 m, the centre of the zone, so the two overlap without
        // any driving.
        addTrain(0, line, 30, 1, 0);
        auto& parent = obj("LevelUp", nullptr, false);
        auto& z = zone("Zone", {30, 0, 0}, 1.f, &parent);
        // The parent is still inactive here, so startCount is in place before the zone comes
        // alive. The parent is switched on after start(), once the manager has set up the level.
        z.addComponent<game::StationManagerLevelup>().startCount = c.startCount;
        start(0);
        parent.setActive(true);
        releaseAll();
        play(5.0);
        // Expected in both rows, so the log doesn't tell whether the level completed. The panel
        // and the parent do: completing shows the first and hides the second.
        EXPECT_TRUE(logHas("TRAINCOUNT"));
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.completes);
        EXPECT_EQ(parent.activeSelf(), !c.completes);
    }
}

TEST_F(Parts, ThePlusOneMarkerOfAnUnknownObjectIsNoneAtAll) {
    auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
    Rig rig = addTrain(0, line, 30);
    start(0);
    level(0).TrainPlusOnefunc(&obj("Elsewhere"));
    level(0).TrainPlusOnefunc(nullptr);
    EXPECT_FALSE(shown(rig.marker));
    // The train is found by the object of its first car, which holds the controller, not by the
    // root stored in the level's Train list.
    level(0).TrainPlusOnefunc(&rig.controller->object());
    EXPECT_TRUE(shown(rig.marker));
    // The unknown and null objects must be ignored quietly, without an error in the log.
    EXPECT_EQ(errorCount(), 0);
}

}  // namespace
}  // namespace station_test
