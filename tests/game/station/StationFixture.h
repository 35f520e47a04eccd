#pragma once
// The smallest traffic-manager scene the manager starts in: 14 levels, each
// with two trains of two cars on straight tracks of their own, the panels,
// labels and sounds, and the physics layer, so trains run, meet zones and
// collide as in the scene. The manager's object and the levels are filled while
// inactive; start() switches the manager on, whose set-up shows the chosen level.
//
// Scenes "Thirdscene", "MainMenu" and "TrainRacescene" are test builders that
// note which one was asked for (at the end of the frame) and refuse to load.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/BusyIndicator.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineConnection.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineTypes.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTypes.h"
#include "game/common/MenuStatics.h"
#include "game/station/GamemanagerStation.h"
#include "game/station/Station.h"
#include "game/station/levelscript.h"
#include "game/station/trainController.h"

namespace station_test {

using game::GamemanagerStation;
using game::levelscript;
using game::trainController;

/// One train as built: its root (the `Train` entry), its component on the first
/// car, the cars' followers front to back, its indicator and "+1" marker.
struct Rig {
    ih::SceneObject* root = nullptr;
    trainController* controller = nullptr;
    std::vector<ih::SplineFollower*> cars;
    ih::SceneObject* indicator = nullptr;
    ih::SceneObject* marker = nullptr;
};

class StationScene : public ::testing::Test {
protected:
    static constexpr int kLevels = 14;
    static constexpr float kCarLength = 4.f;
    static constexpr float kSpacing = 6.f;

    void SetUp() override { setUpWorld(true); }

    void setUpWorld(bool standardTrains) {
        ih::Log::setEcho(false);
        ih::Log::clear();
        ih::registerUiTypes();
        ih::registerAudioTypes();
        ih::registerPhysicsTypes();
        ih::registerSplineTypes();
        game::registerStationTypes();
        physics = ih::PhysicsWorld::install(*world);
        busy = std::make_shared<ih::BusyIndicator>();
        world->setService<ih::BusyIndicator>(busy);
        ih::AudioListener::setVolume(1.f);
        game::MenuStatics::LevelnumbersRace = 0;
        // The game's build order, so loads by index find their scenes; each notes
        // the load and refuses it, so the scene under test stays.
        world->scenes().setBuildOrder(
            {"Boot", "MainMenu", "SampleScene", "Secondscene", "Thirdscene", "TrainRacescene"});
        for (const char* name : {"Thirdscene", "MainMenu", "TrainRacescene"}) {
            world->scenes().addBuilder(name, [this, name](ih::World&) {
                loaded.push_back(name);
                throw std::runtime_error("the test scene stays");
            });
        }
        build();
        if (standardTrains) {
            for (int level = 0; level < kLevels; ++level) {
                for (int t = 0; t < 2; ++t) {
                    const float z = 20.f * static_cast<float>(t);
                    ih::Spline& line =
                        track("Line", {{0, 0, z}, {50, 0, z}, {100, 0, z}}, levelObject(level));
                    addTrain(level, line, 10.f + kSpacing, 2, 20.f, 1.f + static_cast<float>(t));
                }
            }
        }
    }

    /// A new world with a new scene, for one row of a table.
    void fresh(bool standardTrains = true) {
        physics.reset();  // it leaves the world it was installed in
        world = std::make_unique<ih::World>();
        loaded.clear();
        setUpWorld(standardTrains);
    }

    ih::SceneObject& obj(const std::string& name, ih::SceneObject* parent = nullptr,
                         bool active = true) {
        auto& o = world->createObject(name, parent);
        o.setActive(active);
        return o;
    }

    ih::Spline& track(const std::string& name, std::vector<ih::Vec3> points,
                      ih::SceneObject* parent = nullptr) {
        auto& s = obj(name, parent).addComponent<ih::Spline>();
        s.setPoints(std::move(points));
        (void)s.length();  // build the table now, as a loaded scene does
        return s;
    }

    ih::SceneObject* levelObject(int level) { return &gm->Levels[level]->object(); }

    void build() {
        holder = &obj("Manager", nullptr, false);
        gm = &holder->addComponent<GamemanagerStation>();
        for (int i = 0; i < 4; ++i)
            gm->gameplaypanel.push_back(&obj("Panel" + std::to_string(i), nullptr, false));
        for (int i = 0; i < kLevels; ++i) {
            const std::string n = std::to_string(i);
            // Inactive until the manager shows it, like every level but the played one.
            gm->Levels.push_back(&obj("Level" + n, nullptr, false).addComponent<levelscript>());
            gm->ControlPanels.push_back(&obj("Control" + n));
            gm->GoPanel.push_back(&obj("Go" + n));
            gm->mapSpawn.push_back(&obj("Map" + n));
        }
        auto& hud = obj("Hud");
        auto label = [&](const char* name) { return &obj(name, &hud).addComponent<ih::Label>(); };
        gm->Traincounttxt = label("TrainCount");
        gm->Traincountertxt = label("TrainCounter");
        gm->leveltext = label("LevelText");
        gm->scoretext = label("Score");
        gm->scoretext1 = label("Balance");
        gm->Nextbtn = &obj("Next");
        for (auto [field, active] :
             std::initializer_list<std::pair<ih::Ref<ih::SceneObject> GamemanagerStation::*, bool>>{
                 {&GamemanagerStation::lvlcmpEffect1, false},
                 {&GamemanagerStation::lvlcmpEffect2, false},
                 {&GamemanagerStation::pausedpanel, false},
                 {&GamemanagerStation::rateuspanel, false},
                 {&GamemanagerStation::RaceModeNoticePlay, false},
                 {&GamemanagerStation::StartStageCount, false},
                 {&GamemanagerStation::tutorialslidertrigger, true}}) {
            gm->*field = &obj("W", nullptr, active);
        }
        auto& audio = obj("Audio");
        gm->levelfinishaudio = &obj("Finish", &audio).addComponent<ih::AudioSource>();
        gm->Musicaudio = &obj("Music", &audio).addComponent<ih::AudioSource>();
    }

    /// A train of `cars` cars on `line` in level `level`, its first car at
    /// `lead` metres, released `spawn` seconds after the one before. Its first
    /// car reports the end of the route to the manager.
    Rig addTrain(int level, ih::Spline& line, float lead, int cars = 2, float speed = 20.f,
                 float spawn = 0.f, bool collidersOnChildren = false) {
        levelscript& ls = *gm->Levels[level];
        Rig rig;
        rig.root = &obj("Train" + std::to_string(ls.Train.size()), &ls.object());
        for (int i = 0; i < cars; ++i)
            rig.cars.push_back(&car(*rig.root, line, lead - kSpacing * static_cast<float>(i), speed,
                                    collidersOnChildren));
        rig.controller = &rig.cars.front()->object().addComponent<trainController>();
        for (ih::SplineFollower* f : rig.cars) rig.controller->Buggies.push_back(f);
        rig.controller->Explode = &obj("Explode", &rig.cars.front()->object(), false);
        rig.cars.front()->onEnd.push_back({holder, "GamemanagerStation", "CheckTrainCounter", ""});
        rig.indicator = &obj("Indicator", nullptr, false);
        rig.marker = &obj("PlusOne", nullptr, false);
        ls.Train.push_back(rig.root);
        ls.TrainIndicator.push_back(rig.indicator);
        ls.spawningTime.push_back(spawn);
        ls.TrainEngines.push_back(rig.controller);
        ls.Trainplusone.push_back(rig.marker);
        return rig;
    }

    /// A car: tagged, a 4 m box on a kinematic body (the box on a child object
    /// when asked), moved by its follower.
    ih::SplineFollower& car(ih::SceneObject& parent, ih::Spline& line, float at, float speed,
                            bool colliderOnChild = false) {
        auto& o = obj("Car", &parent);
        o.setTag("AiLocomotive");
        o.addComponent<ih::Rigidbody>().isKinematic = true;
        ih::SceneObject& shape = colliderOnChild ? obj("Body", &o) : o;
        shape.addComponent<ih::BoxCollider>().size = {1.f, 1.f, kCarLength};
        auto& f = o.addComponent<ih::SplineFollower>();
        f.positionUnit = ih::PositionUnit::Distance;
        f.spline = &line;
        f.startPosition = at;
        f.setSpeed(speed);
        return f;
    }

    /// A trigger volume tagged `tag`, `length` metres along x, centred at `at`.
    ih::SceneObject& zone(const std::string& tag, ih::Vec3 at, float length = 1.f,
                          ih::SceneObject* parent = nullptr) {
        auto& o = obj(tag, parent);
        o.setTag(tag);
        o.setPosition(at);
        auto& c = o.addComponent<ih::BoxCollider>();
        c.size = {length, 4.f, 4.f};
        c.isTrigger = true;
        return o;
    }

    /// Runs the manager's set-up for level `level`.
    void start(int level = 0) {
        prefs().setInt("currentlevel", level);
        holder->setActive(true);
    }

    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world->frame(dt);
    }
    /// Frames of `dt` until `seconds` of scaled game time have passed.
    void play(double seconds, float dt = 0.1f) {
        const double until = world->time().time + seconds - 1e-6;
        for (int i = 0; i < 100000 && world->time().time < until; ++i) world->frame(dt);
    }
    /// Plays until the release sequence has shown every train of the level.
    void releaseAll(int level = 0) {
        levelscript& ls = *gm->Levels[level];
        for (int i = 0; i < 1000 && ls.released() < ls.Train.size(); ++i) world->frame(0.1f);
    }

    static int logCount(const std::string& text) {
        int n = 0;
        for (const ih::LogLine& line : ih::Log::peek())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    }
    static bool logHas(const std::string& text) { return logCount(text) > 0; }
    static int errorCount() {
        int n = 0;
        for (const ih::LogLine& line : ih::Log::peek())
            if (line.level == ih::LogLevel::Error) ++n;
        return n;
    }

    ih::Prefs& prefs() { return world->prefs(); }
    static bool shown(const ih::Ref<ih::SceneObject>& o) { return o->activeSelf(); }
    static bool shown(const ih::SceneObject* o) { return o->activeSelf(); }
    float timeScale() const { return world->time().timeScale; }
    levelscript& level(int i) { return *gm->Levels[i]; }

    std::unique_ptr<ih::World> world = std::make_unique<ih::World>();
    std::shared_ptr<ih::PhysicsWorld> physics;
    std::shared_ptr<ih::BusyIndicator> busy;
    std::vector<std::string> loaded;
    ih::SceneObject* holder = nullptr;
    GamemanagerStation* gm = nullptr;
};

}  // namespace station_test
