#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/TrackPiece.h"
#include "engine/render/Light.h"
#include "engine/ui/Label.h"
#include "game/train/DrivingReadout.h"
#include "game/train/RailSensor.h"
#include "game/train/StopPrediction.h"
#include "game/train/TrainController_v3.h"
#include "game/train/TrainWheel_v3.h"
#include "game/train/Wagon_v3.h"
#include "tests/support/TestWorld.h"

using namespace game;

namespace {

// A straight track along +z rising `grade` metres per metre, a locomotive at z =
// 80 and `wagonCount` coupled coaches behind it, 12 m apart.
class Train : public ih::test::TestWorld {
protected:
    void build(float grade, int wagonCount) {
        physics = ih::PhysicsWorld::install(world());
        auto& track = world().createObject("Track");
        track.setTag("Rails");
        auto& piece = track.addComponent<ih::TrackPiece>();
        piece.points = {ih::Vec3{0, 0, 0}, ih::Vec3{0, 400 * grade, 400}};
        track.addComponent<ih::RailCollider>();

        loco = &makeCar("Locomotive", 80.f);
        auto& c = loco->addComponent<TrainController_v3>();
        controller = &c;
        c.sensors.leftSensor = &makeSensor(*loco, 1.5f);
        c.sensors.rightSensor = &makeSensor(*loco, -1.5f);
        c.backJoint = &makeCoupling(*loco, -6.f);
        auto& lamp = world().createObject("Lamp", loco);
        c.lights.push_back(&lamp.addComponent<ih::Light>());
        auto& horn = world().createObject("Horn", loco);
        c.Hornaudio = &horn.addComponent<ih::AudioSource>();
        c.Hornn = world().assets().add<ih::AudioClip>("horn");
        c.Hornn->lengthSeconds = 1.f;
        c.Hornaudio->clip = c.Hornn;
        c.Hornaudio->loop = true;
        float z = 80.f;
        for (int i = 0; i < wagonCount; ++i) {
            z -= 12.f;
            auto& car = makeCar("Coach" + std::to_string(i), z);
            auto& w = car.addComponent<Wagon_v3>();
            w.sensors.leftSensor = &makeSensor(car, 1.5f);
            w.sensors.rightSensor = &makeSensor(car, -1.5f);
            w.frontJoint = &makeCoupling(car, 6.f);
            w.backJoint = &makeCoupling(car, -6.f);
            auto& wl = world().createObject("Lamp", &car);
            w.lights.push_back(&wl.addComponent<ih::Light>());
            car.addComponent<ih::Joint>();
            c.wagons.push_back(&w);
        }
        c.ConnectWagons();
        world().frame(0);
    }

    ih::SceneObject& makeCar(const std::string& name, float z) {
        auto& car = world().createObject(name);
        car.setPosition({0, 1.f + z * grade_, z});
        auto& body = car.addComponent<ih::Rigidbody>();
        body.mass = 1000.f;
        body.angularDrag = 0.1f;
        car.addComponent<ih::RailCar>();
        return car;
    }
    RailSensor& makeSensor(ih::SceneObject& car, float z) {
        auto& s = world().createObject("Sensor", &car);
        s.setLocalPosition({0, -0.8f, z});
        return s.addComponent<RailSensor>();
    }
    ih::Rigidbody& makeCoupling(ih::SceneObject& car, float z) {
        auto& j = world().createObject("Coupling", &car);
        j.setLocalPosition({0, 0, z});
        return j.addComponent<ih::Rigidbody>();
    }

    void run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i)
            world().frame(1.f / 60);
    }
    ih::Rigidbody& body() { return *loco->getComponent<ih::Rigidbody>(); }

    float grade_ = 0.f;
    ih::SceneObject* loco = nullptr;
    TrainController_v3* controller = nullptr;
};

TEST_F(Train, ParkedOnASlopeDoesNotCreepAndThrottleReleasesIt) {
    grade_ = 0.03f;
    build(grade_, 2);
    run(0.1f);
    EXPECT_TRUE(body().isKinematic);
    const ih::Vec3 start = loco->position();
    run(3.f);
    EXPECT_EQ(loco->position(), start);
    EXPECT_FLOAT_EQ(controller->Speed_KPH(), 0.f);
    controller->maxSpeedKph = 40.f;
    controller->acceleration = 1.f;
    world().frame(1.f / 50);  // exactly one physics step
    EXPECT_FALSE(body().isKinematic);
    run(1.f);
    EXPECT_GT(loco->position().z, start.z + 1.f);
}

TEST_F(Train, ThrottleDrivesToTheLimitThenCoasts) {
    build(0.f, 4);
    controller->maxSpeedKph = 40.f;
    controller->acceleration = 1.f;
    // Speed gained over each half second: at most 5 m/s² of acceleration.
    float peak = 0.f, previous = 0.f, steepest = 0.f;
    for (int i = 1; i <= 60 * 6; ++i) {
        world().frame(1.f / 60);
        peak = std::max(peak, controller->Speed_KPH());
        if (i % 30 == 0) {
            steepest = std::max(steepest, (controller->Speed_MPS() - previous) * 2.f);
            previous = controller->Speed_MPS();
        }
    }
    EXPECT_LE(steepest, 5.f * 1.02f);
    EXPECT_NEAR(peak, 40.f, 1.5f);
    EXPECT_LE(controller->Speed_KPH(), 40.5f);
    EXPECT_GT(controller->Speed_KPH(), 35.f);
    // Coupled wagons ran with it and kept their spacing.
    for (auto& w : controller->wagons) {
        EXPECT_FLOAT_EQ(w->MaxSpeedKph(), 40.f);
        EXPECT_NEAR(w->_speed * 3.6f, controller->Speed_KPH(), 0.5f);
    }
}

TEST_F(Train, ReverseThrottleRunsBackwards) {
    build(0.f, 1);
    controller->maxSpeedKph = 20.f;
    controller->acceleration = -1.f;
    const float z = loco->position().z;
    run(2.f);
    EXPECT_LT(loco->position().z, z - 2.f);
    EXPECT_GT(controller->Speed_KPH(), 5.f);
}

TEST_F(Train, BrakeStopsAndParks) {
    build(0.f, 2);
    controller->maxSpeedKph = 60.f;
    controller->acceleration = 1.f;
    run(6.f);
    ASSERT_NEAR(controller->Speed_KPH(), 60.f, 2.f);
    controller->acceleration = 0.f;
    controller->brake = 1.f;
    controller->maxSpeedKph = 80.f;
    // Speed lost over each half second while still above the parking speed: the
    // controller's 5 m/s² plus the braked cars' rolling resistance.
    float previous = controller->Speed_MPS(), steepest = 0.f;
    for (int i = 1; i <= 60 * 5; ++i) {
        world().frame(1.f / 60);
        if (i % 30 == 0) {
            if (controller->Speed_MPS() > 1.f)
                steepest = std::max(steepest, (previous - controller->Speed_MPS()) * 2.f);
            previous = controller->Speed_MPS();
        }
    }
    EXPECT_GT(steepest, 4.f);
    EXPECT_LE(steepest, 5.f + 5.f * 0.2f + 0.1f);
    EXPECT_TRUE(body().isKinematic);
    EXPECT_EQ(controller->Speed_KPH(), 0.f);
    EXPECT_FLOAT_EQ(body().angularDrag, 5.f);
}

// The marker's prediction against the train's own stop: driven up to speed,
// then braked as the panel brakes (brake 1, limit 80 km/h, throttle left on),
// on the flat, uphill and downhill, including a start above the brake's limit.
TEST_F(Train, PredictedStopMatchesTheRealStop) {
    struct Case {
        float grade;  // rise per metre of travel: negative runs downhill
        float kph;
    };
    const Case cases[] = {{0.f, 7.f},    {0.f, 20.f},    {0.f, 60.f},   {0.f, 100.f},
                          {0.03f, 50.f}, {-0.03f, 50.f}, {0.06f, 30.f}, {-0.02f, 90.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("grade " + std::to_string(c.grade) + ", " + std::to_string(c.kph) + " km/h");
        fresh();
        grade_ = c.grade;
        build(grade_, 2);
        controller->maxSpeedKph = c.kph;
        controller->acceleration = 1.f;
        for (int i = 0; i < 60 * 12 && controller->Speed_KPH() < c.kph - 0.5f; ++i)
            world().frame(1.f / 60);
        ASSERT_NEAR(controller->Speed_KPH(), c.kph, 3.f);
        auto& car = *loco->getComponent<ih::RailCar>();
        const ih::Vec3 tan = car.track()->tangentAt(car.distanceOnTrack());
        BrakingModel model;
        model.resistance = car.rollingResistance * SharedMethods::kBrakeDrag;
        // The body's velocity now: the controller's speed is the one measured
        // at the start of the last step.
        const float predicted = predictStopDistance(glm::length(body().velocity),
                                                    tan.y / std::hypot(tan.x, tan.z), model);
        const ih::Vec3 from = loco->position();
        controller->brake = 1.f;
        controller->maxSpeedKph = 80.f;
        run(20.f);
        ASSERT_EQ(controller->Speed_KPH(), 0.f);
        EXPECT_NEAR(glm::length(loco->position() - from), predicted, 0.5f);
    }
}

// The readouts on a line with one stop zone: the distance shrinks as the train
// comes, the marker turns inside once braking now would stop in the zone, a
// brake then leaves the locomotive in it; a train run past it is told so.
TEST_F(Train, ReadoutGuidesTheTrainIntoItsStop) {
    for (const bool brakeWhenInside : {true, false}) {
        SCOPED_TRACE(brakeWhenInside ? "brakes on the marker" : "runs past");
        fresh();
        build(0.f, 1);
        auto& stop = world().createObject("Stop");
        stop.setPosition({0, 2, 260});
        auto& zone = stop.addComponent<ih::BoxCollider>();
        zone.isTrigger = true;
        zone.size = {6, 4, 40};
        auto& hud = world().createObject("Hud");
        auto& readout = hud.addComponent<DrivingReadout>();
        auto& speed = world().createObject("Speed", &hud).addComponent<ih::Label>();
        auto& distance = world().createObject("Distance", &hud).addComponent<ih::Label>();
        auto& marker = world().createObject("Marker");
        auto& inside = world().createObject("Inside", &marker);
        auto& outside = world().createObject("Outside", &marker);
        auto& passed = world().createObject("Passed");
        readout.train = controller;
        readout.speedText = &speed;
        readout.stopText = &distance;
        readout.stops = {&stop};
        readout.marker = &marker;
        readout.markerInside = &inside;
        readout.markerOutside = &outside;
        readout.overshoot = &passed;
        controller->maxSpeedKph = 50.f;
        controller->acceleration = 1.f;
        run(1.f);
        EXPECT_FALSE(readout.predictedInside);
        EXPECT_TRUE(outside.activeSelf());
        EXPECT_FALSE(inside.activeSelf());
        const float first = readout.stopDistance;
        EXPECT_GT(first, 100.f);
        EXPECT_EQ(distance.text,
                  "Stop in " + std::to_string(static_cast<int>(std::lround(first))) + " m");
        EXPECT_EQ(speed.text,
                  std::to_string(static_cast<int>(std::lround(controller->Speed_KPH()))) + " km/h");
        // The marker lies on the line ahead, at the predicted distance.
        EXPECT_NEAR(marker.position().z - loco->position().z, readout.predictedStop, 0.2f);
        for (int i = 0; i < 60 * 30 && !readout.predictedInside; ++i) world().frame(1.f / 60);
        ASSERT_TRUE(readout.predictedInside);
        EXPECT_LT(readout.stopDistance, first);
        EXPECT_TRUE(inside.activeSelf());
        EXPECT_FALSE(outside.activeSelf());
        if (brakeWhenInside) {
            controller->brake = 1.f;
            controller->maxSpeedKph = 80.f;
            run(10.f);
            EXPECT_EQ(controller->Speed_KPH(), 0.f);
            EXPECT_NEAR(loco->position().z, 260.f, 20.f);
            EXPECT_FALSE(readout.passedStop);
            EXPECT_FALSE(passed.activeSelf());
            EXPECT_FALSE(marker.activeSelf());  // standing: no marker
        } else {
            run(8.f);
            EXPECT_TRUE(readout.passedStop);
            EXPECT_TRUE(passed.activeSelf());
            EXPECT_EQ(readout.stopDistance, -1.f);
            EXPECT_FALSE(marker.activeSelf());
        }
    }
}

TEST_F(Train, WagonsAreCutOffWhenTheLocomotiveLeavesTheRails) {
    build(0.f, 2);
    controller->maxSpeedKph = 30.f;
    controller->acceleration = 1.f;
    run(0.5f);
    ASSERT_TRUE(controller->_onRails);
    EXPECT_FLOAT_EQ(controller->wagons[0]->Acceleration(), 1.f);
    for (auto* s : {controller->sensors.leftSensor.get(), controller->sensors.rightSensor.get()})
        s->object().setLocalPosition({0, 5, 0});  // the rays now miss the rail bed
    run(0.2f);
    EXPECT_FALSE(controller->_onRails);
    for (auto& w : controller->wagons) {
        EXPECT_EQ(w->Acceleration(), 0.f);
        EXPECT_EQ(w->Brake(), 0.f);
        EXPECT_EQ(w->MaxSpeedKph(), 0.f);
    }
}

TEST_F(Train, CouplingLampsHornAndJoinDistance) {
    build(0.f, 2);
    auto& first = *controller->wagons[0];
    auto& second = *controller->wagons[1];
    EXPECT_EQ(first.getComponent<ih::Joint>()->connectedBody.get(), controller->backJoint.get());
    EXPECT_EQ(second.getComponent<ih::Joint>()->connectedBody.get(), first.backJoint.get());
    EXPECT_FLOAT_EQ(first.JoinDistance(), 12.f);
    first.frontJoint = nullptr;
    EXPECT_FLOAT_EQ(first.JoinDistance(), 0.f);
    EXPECT_TRUE(ih::test::logged("Joints not set"));
    ih::Log::clear();

    controller->ToggleLights();
    EXPECT_FALSE(controller->lights[0]->enabled());
    EXPECT_FALSE(second.lights[0]->enabled());
    controller->ToggleLights();
    EXPECT_TRUE(second.lights[0]->enabled());

    controller->Honk(true);
    EXPECT_TRUE(controller->Hornaudio->isPlaying());
    controller->Honk(false);
    EXPECT_FALSE(controller->Hornaudio->isPlaying());
}

TEST_F(Train, EmptyWagonListCouplesNothing) {
    build(0.f, 0);
    controller->wagononfff = true;
    controller->ConnectWagons();
    controller->maxSpeedKph = 10.f;
    controller->acceleration = 1.f;
    run(1.f);
    EXPECT_GT(controller->Speed_KPH(), 1.f);
    EXPECT_TRUE(ih::test::noErrorLogged());
}

TEST(SharedMethodsTable, TargetSpeedAndSoftAcceleration) {
    struct Case {
        float throttle, max, target;
    };
    for (Case c : {Case{1, 40, 40}, Case{0.5f, 40, 20}, Case{-1, 40, -40}, Case{-3, 40, -40},
                   Case{0, 40, 0}})
        EXPECT_FLOAT_EQ(SharedMethods::GetTargetSpeed(c.throttle, c.max), c.target) << c.throttle;
    EXPECT_FLOAT_EQ(SharedMethods::SoftAcceleration(0, 40, 0.02f), 0.1f);  // eases up
    EXPECT_FLOAT_EQ(SharedMethods::SoftAcceleration(-3, -40, 0.02f), -3.1f);
    EXPECT_FLOAT_EQ(SharedMethods::SoftAcceleration(30, 10, 0.02f),
                    10.f);  // takes a lower target at once
}

}  // namespace

// The sensor's answer from the track against the full ray through the physics
// world, for a car bound at many places: on the straight, on a grade, in a
// curve, near a piece's ends and with something standing in the ray's way.
// Wherever the track answers, the full ray meets that same bed at that
// distance; and the sensor's flags always equal the full ray's.
class SensorTrack : public ih::test::TestWorld {
protected:
    void build(std::vector<ih::Vec3> points, const char* tag = "Rails") {
        physics = ih::PhysicsWorld::install(world());
        auto& track = world().createObject("Track");
        track.setTag(tag);
        piece = &track.addComponent<ih::TrackPiece>();
        piece->points.clear();
        for (const ih::Vec3& p : points) piece->points.push_back(p);
        bed = &track.addComponent<ih::RailCollider>();
    }
    ih::SceneObject& makeCar(ih::Vec3 at, float sensorY, float sensorZ) {
        auto& car = world().createObject("Car");
        car.setPosition(at);
        car.addComponent<ih::Rigidbody>().mass = 1000.f;
        car.addComponent<ih::RailCar>();
        auto& s = world().createObject("Sensor", &car);
        s.setLocalPosition({0, sensorY, sensorZ});
        sensor = &s.addComponent<RailSensor>();
        world().frame(1.f / 50);  // binds the car, then the sensor looks
        return car;
    }
    ih::TrackPiece* piece = nullptr;
    ih::RailCollider* bed = nullptr;
    RailSensor* sensor = nullptr;
};

TEST_F(SensorTrack, TrackAnswerMatchesTheRay) {
    struct Case {
        const char* name;
        std::vector<ih::Vec3> points;
        float along;    // the car's place: metres along the piece
        float sensorY;  // below the car's origin, which rides 1 m above the line
        float sensorZ;
        bool obstacle;  // a box over the bed, in the ray's way
        bool answered;  // the track answers (else only the ray can)
    };
    const std::vector<ih::Vec3> straight{{0, 0, 0}, {0, 0, 200}};
    const std::vector<ih::Vec3> grade{{0, 0, 0}, {0, 8, 200}};
    const std::vector<ih::Vec3> curve{{0, 0, 0}, {0, 0, 60}, {20, 0, 110}, {70, 0, 130}};
    std::vector<ih::Vec3> sharp{{0, 0, -20}};  // a straight lead-in, then the circle
    for (int i = 0; i <= 12; ++i) {
        const float a = 0.25f * static_cast<float>(i);  // radians round a 12 m circle
        sharp.push_back({12.f - 12.f * std::cos(a), 0.f, 12.f * std::sin(a)});
    }
    const Case cases[] = {
        {"straight, middle", straight, 100.f, -0.75f, 5.f, false, true},
        {"straight, sensor at the car's origin", straight, 100.f, -0.75f, 0.f, false, true},
        {"straight, rear sensor", straight, 100.f, -0.75f, -5.f, false, true},
        {"straight, ray too short for the bed", straight, 100.f, -0.3f, 5.f, false, false},
        {"straight, sensor almost on the bed", straight, 100.f, -0.97f, 5.f, false, false},
        {"straight, sensor beyond the far end", straight, 197.f, -0.75f, 5.f, false, false},
        {"straight, sensor close to the start", straight, 6.f, -0.75f, -5.f, false, false},
        {"straight, a box in the way", straight, 100.f, -0.75f, 5.f, true, true},
        {"grade", grade, 100.f, -0.75f, 5.f, false, true},
        {"grade, rear sensor", grade, 100.f, -0.75f, -5.f, false, true},
        {"curve", curve, 70.f, -0.75f, 5.f, false, true},
        {"curve, rear sensor", curve, 75.f, -0.75f, -5.f, false, true},
        {"curve, a box in the way", curve, 70.f, -0.75f, 5.f, true, true},
        // Radius 12 m: 4 m ahead of the car the sensor is 0.67 m outside the
        // line, where the bed's boxes leave wedges between them.
        {"sharp curve, sensor far outside", sharp, 32.f, -0.75f, 4.f, false, false},
        {"sharp curve, sensor at the car", sharp, 32.f, -0.75f, 0.f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        build(c.points);
        ih::SceneObject& car =
            makeCar(piece->pointAt(c.along) + ih::Vec3(0, 1, 0), c.sensorY, c.sensorZ);
        const auto& rail = *car.getComponent<ih::RailCar>();
        ASSERT_TRUE(rail.onTrack());
        ih::SceneObject& s = sensor->object();
        if (c.obstacle) {
            // Small enough not to touch the car's own body: 10 cm under the sensor.
            auto& box = world().createObject("Box");
            box.setPosition(s.position() - s.up() * 0.1f);
            box.addComponent<ih::BoxCollider>().size = {0.1f, 0.05f, 0.1f};
            world().frame(1.f / 50);
        }
        ih::RaycastHit full;
        const bool hit = physics->raycast(s.position(), -s.up(), RailSensor::kRayLength, full);
        RailSensor::TrackAnswer answer;
        const bool answered =
            RailSensor::trackAnswer(rail, s.position(), glm::normalize(-s.up()), answer);
        EXPECT_EQ(answered, c.answered);
        if (answered) {
            ASSERT_TRUE(hit);
            if (!c.obstacle) {
                EXPECT_EQ(full.collider, answer.bed);
                EXPECT_NEAR(full.distance, answer.bedDistance, 0.02f);
            }
        }
        EXPECT_EQ(sensor->grounded, hit);
        EXPECT_EQ(sensor->onRails, hit && full.compareTag("Rails"));
        if (c.obstacle) {
            EXPECT_FALSE(sensor->onRails);
        }
    }
}

TEST_F(SensorTrack, BedOfAnotherTagIsNotRails) {
    build({{0, 0, 0}, {0, 0, 200}}, "Road");
    makeCar({0, 1, 100}, -0.75f, 0.f);
    EXPECT_TRUE(sensor->grounded);
    EXPECT_FALSE(sensor->onRails);
    bed->setEnabled(false);
    world().frame(1.f / 50);
    world().frame(1.f / 50);
    EXPECT_FALSE(sensor->grounded);
}
