#include "game/race/RaceReadout.h"
#include "tests/game/race/RaceFixture.h"

namespace race_test {
namespace {

// A readout on the race's HUD, with the stage's finish as its stop, and the
// distance the lead body has run since `from`.
class RaceReadoutScene : public RaceScene {
protected:
    game::RaceReadout& readout(float finishAt = 400.f) {
        auto& hud = obj("RaceHud");
        auto& r = hud.addComponent<game::RaceReadout>();
        speed = &obj("Speed", &hud).addComponent<ih::Label>();
        distance = &obj("Finish", &hud).addComponent<ih::Label>();
        marker = &obj("Marker");
        inside = &obj("Inside", marker);
        outside = &obj("Outside", marker);
        finish = &zone("Win", finishAt, 0.f, 4.f);
        r.speedText = speed;
        r.stopText = distance;
        r.stops = {finish};
        r.marker = marker;
        r.markerInside = inside;
        r.markerOutside = outside;
        return r;
    }
    ih::SplineFollower& lead() { return *playerRig().bodies.front(); }

    ih::Label* speed = nullptr;
    ih::Label* distance = nullptr;
    ih::SceneObject* marker = nullptr;
    ih::SceneObject* inside = nullptr;
    ih::SceneObject* outside = nullptr;
    ih::SceneObject* finish = nullptr;
};

// Braked from the moment the prediction was read, the race train comes to rest
// where the marker said: from several speeds, at two frame rates, under a boost
// that runs out while braking (the target goes back to 30), with the slider
// below its top when the boost's 45 meets its clamp, and with the brake already
// held when the prediction is read.
TEST_F(RaceReadoutScene, ThePredictedStopIsWhereTheBrakedTrainComesToRest) {
    struct Case {
        const char* what;
        float slider, speed, dt;
        bool boost, braking;
    };
    for (const Case& c :
         {Case{"slow", 10.f, 10.f, 1.f / 60.f, false, false},
          Case{"half", 20.f, 20.f, 1.f / 60.f, false, false},
          Case{"flat out", 30.f, 30.f, 1.f / 60.f, false, false},
          Case{"flat out, 30 frames a second", 30.f, 30.f, 1.f / 30.f, false, false},
          Case{"easing up", 30.f, 12.f, 1.f / 60.f, false, false},
          Case{"boosting", 30.f, 45.f, 1.f / 60.f, true, false},
          Case{"boosting from a low slider", 10.f, 45.f, 1.f / 60.f, true, false},
          Case{"already braking", 30.f, 30.f, 1.f / 60.f, false, true}}) {
        SCOPED_TRACE(c.what);
        rebuild();
        game::RaceReadout& r = readout(580.f);
        startRace(0, c.slider);
        if (c.boost) gm->TrainBoost();
        player().currentSpeed = c.speed;
        play(1.0, c.dt);
        if (c.braking) {
            gm->BrakeBtn(true);
            play(0.5, c.dt);
        }
        ASSERT_GT(lead().speed(), 1.f);
        const float predicted = r.predictedStop;
        const float from = lead().distance();
        gm->BrakeBtn(true);
        for (int i = 0; i < 20000 && (lead().speed() > 1e-3f || player().targetspeed > 1e-3f); ++i)
            world().frame(c.dt);
        EXPECT_LT(lead().speed(), 1e-3f);
        EXPECT_NEAR(lead().distance() - from, predicted, 0.5f);
        EXPECT_EQ(gm->raceState(), State::Racing);
    }
}

// The words and the marker on the way to the finish: the speed in km/h, the
// metres from the locomotive's front to the line; the marker red while braking
// now would stop short of the line, green from the moment it would not.
TEST_F(RaceReadoutScene, TheReadoutCountsDownToTheFinishAndGoesGreenWhenBrakingStillReachesIt) {
    game::RaceReadout& r = readout(300.f);
    start(0);
    play(1.0);
    // Standing at the start: no marker, but the distance is known.
    EXPECT_EQ(speed->text, "0 km/h");
    EXPECT_FALSE(marker->activeSelf());
    // The front is 1 m ahead of the lead body, the line's near end 2 m before 300.
    EXPECT_NEAR(r.stopDistance, 300.f - 2.f - (kLead + 1.f), 0.2f);
    EXPECT_EQ(distance->text, "Finish in 277 m");
    for (int i = 0; i < 200 && gm->raceState() != State::StartPrompt; ++i) world().frame(0.05f);
    slide(30.f);
    player().currentSpeed = 30.f;
    play(1.0);
    EXPECT_EQ(speed->text, "108 km/h");
    ASSERT_TRUE(marker->activeSelf());
    EXPECT_FALSE(r.predictedInside);
    EXPECT_TRUE(outside->activeSelf());
    EXPECT_FALSE(inside->activeSelf());
    // The marker stands on the player's track, the predicted metres ahead of the front.
    const ih::Vec3 front = lead().object().position() + ih::Vec3{1.f, 0.f, 0.f};
    EXPECT_NEAR(marker->position().x - front.x, r.predictedStop, 0.2f);
    EXPECT_NEAR(marker->position().z, 0.f, 0.01f);
    const float first = r.stopDistance;
    for (int i = 0; i < 600 && !r.predictedInside; ++i) world().frame(0.05f);
    ASSERT_TRUE(r.predictedInside);
    EXPECT_LT(r.stopDistance, first);
    // It turns as the predicted stop reaches the line.
    EXPECT_GE(r.predictedStop, r.stopDistance);
    EXPECT_LT(r.predictedStop - r.stopDistance, 2.f);
    EXPECT_TRUE(inside->activeSelf());
    EXPECT_FALSE(outside->activeSelf());
    EXPECT_EQ(distance->text, "Finish in " + std::to_string(std::lround(r.stopDistance)) + " m");
}

}  // namespace
}  // namespace race_test
