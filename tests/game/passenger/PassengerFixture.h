/*
 * Builds a small passenger level in memory and gives tests the handles to run it and look at it.
 * SetUp() resets the shared menu state and calls build(), which creates the objects and writes
 * them into the manager's fields. Between that and start() a test may still change any field,
 * since the manager has not run its set-up yet. After start(), play() moves the clock and the
 * accessors read the result. fresh() repeats the whole sequence in a new world, so handles taken
 * before it must not be used afterwards.
 */
#pragma once
// The smallest passenger scene the manager can start in: three levels, one
// train of five paintable parts, the panels, hints, HUD widgets and the camera.
// The manager's object is filled while inactive and switched on by start(), so
// its set-up runs with every reference in place.

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/common/MenuStatics.h"
#include "game/passenger/GameManager.h"
#include "game/train/OrbitCamera.h"
#include "tests/support/TestWorld.h"

namespace passenger_test {

using game::GameManager;
using game::MenuStatics;
using ih::test::logHas;

class PassengerScene : public ih::test::TestWorld {
protected:
    static constexpr int kLevels = 3;

    PassengerScene() : TestWorld({.input = true, .busy = true}) {}

    void SetUp() override {
        // These are statics, so they outlive a test and its world. start() writes
        // Levelnumberspass, and without this reset a level picked by one test would still be set
        // in the next.
        MenuStatics::Levelnumberspass = 1;
        MenuStatics::Levelnumbersunlock = 0;
        ih::AudioListener::setVolume(1.f);
        build();
    }

    void build() {
        holder = &obj("Manager", nullptr, false);
        gm = &holder->addComponent<GameManager>();
        auto& levels = obj("Levels");
        auto& starts = obj("Trainpos");
        // Index i ties the lists together: level 1 has its start at z = 100, the first goal, the
        // first pose and a score of 500, level 3 its start at z = 300 and a score of 700. The
        // level objects and goals begin inactive, the start points and poses active. A new
        // per-level list has to be filled here in the same order.
        for (int i = 0; i < kLevels; ++i) {
            obj("Level" + std::to_string(i + 1), &levels, false);
            auto& s = obj("Start" + std::to_string(i + 1), &starts);
            s.setPosition({0.f, 0.f, 100.f * (i + 1)});
            gm->Thirdcollider.push_back(&obj("Goal" + std::to_string(i + 1), nullptr, false));
            gm->Thirdpersoneyes.push_back(&obj("Pose" + std::to_string(i + 1)));
            gm->levelwisescroe.push_back(500 + 100 * i);
        }
        gm->levels = &levels;
        gm->Trainpos = &starts;
        // An empty entry takes index 0, so that Levels can be indexed by the level number counted
        // from 1. Three levels therefore give four entries, and level 1 is {"SampleScene", 2, 1}.
        gm->Levels.push_back({});
        for (int i = 1; i <= kLevels; ++i) gm->Levels.push_back({"SampleScene", i + 1, i});

        train = &obj("Train", nullptr, false);
        gm->trainsimplayer.push_back(train);
        // The loop runs over pointers to the manager's five part lists, so each list receives
        // exactly one part. The materials are made inside the loop: every part has its own livery0
        // to livery2, and a change to one part's material cannot show on another.
        for (auto* parts :
             {&gm->EngineMat, &gm->BuggieMat1, &gm->BuggieMat2, &gm->BuggieMat3, &gm->BuggieMat4}) {
            auto& part = obj("Part", train);
            auto& r = part.addComponent<ih::Renderer>();
            auto& tm = part.addComponent<game::TrainModify>();
            tm.Mesh = &r;
            for (int m = 0; m < 3; ++m) {
                auto mat = std::make_shared<ih::Material>();
                mat->name = "livery" + std::to_string(m);
                tm.TrainMats.push_back(mat);
            }
            parts->push_back(&tm);
        }

        for (int i = 0; i < 4; ++i)
            gm->gameplaypanel.push_back(&obj("Panel" + std::to_string(i), nullptr, false));
        camera = &obj("Camera");
        follow = &camera->addComponent<ih::SmoothFollowCamera>();
        orbit = &camera->addComponent<game::Came>();
        // Only the orbit script is switched off; the follow script keeps the state it was created
        // in.
        orbit->setEnabled(false);
        gm->cameraaon = camera;
        // Each row pairs a manager field with the active state its object starts in. The objects
        // share the name "W", so a lookup by name cannot tell them apart and tests have to go
        // through the field. A field missing from this table keeps its default value, so a new
        // widget of the manager needs a row here.
        for (auto [field, active] :
             std::initializer_list<std::pair<ih::Ref<ih::SceneObject> GameManager::*, bool>>{
                 {&GameManager::inputtouchcampanel, false},
                 {&GameManager::Canvasnew, false},
                 {&GameManager::canvasb, false},
                 {&GameManager::traincame, false},
                 {&GameManager::Skipsbtn, true},
                 {&GameManager::fadeinfadeout, false},
                 {&GameManager::ticketrecevid, false},
                 {&GameManager::instructionpanel, true},
                 {&GameManager::instructionpanellevel, true},
                 {&GameManager::Tutpanel1, false},
                 {&GameManager::Tutpanel2, false},
                 {&GameManager::Tutpanel4, false},
                 {&GameManager::lvlcmpEffect1, false},
                 {&GameManager::lvlcmpEffect2, false},
                 {&GameManager::rateuspanel, false},
                 {&GameManager::TrafficManagerPlayNotification, false},
                 {&GameManager::speed1xbtn, false},
                 {&GameManager::speed2xbtn, true}}) {
            gm->*field = &obj("W", nullptr, active);
        }
        auto& hud = obj("Hud");
        slider = &obj("Slider", &hud).addComponent<ih::Slider>();
        gm->Raceslide = slider;
        gm->leveltext = &obj("LevelText", &hud).addComponent<ih::Label>();
        gm->scoretext = &obj("ScoreText", &hud).addComponent<ih::Label>();
        gm->totalscore = &obj("TotalScore", &hud).addComponent<ih::Label>();
        auto& audio = obj("Audio");
        gm->levelfinishaudio = &obj("Finish", &audio).addComponent<ih::AudioSource>();
        gm->Trainannouncementaudio = &obj("Announce", &audio).addComponent<ih::AudioSource>();
        gm->Musicaudio = &obj("Music", &audio).addComponent<ih::AudioSource>();
    }

    /// Runs the manager's set-up (its creation) for level `level`.
    void start(int level = 1) {
        // The level has to be written first, because activating the holder runs the set-up at once
        // and a later value would miss it.
        MenuStatics::Levelnumberspass = level;
        holder->setActive(true);
    }

    /// Runs frames of 0.1 s until `seconds` of scaled game time have passed.
    void play(double seconds) {
        // The target is a point on the scaled clock, so the number of frames depends on the time
        // scale. The slack of 1e-6 keeps a sum that rounding left just short of the target from
        // costing one more frame. At time scale 0 the clock stands still, and the cap of 10000
        // frames ends the loop.
        const double until = world().time().time + seconds;
        for (int i = 0; i < 10000 && world().time().time + 1e-6 < until; ++i) world().frame(0.1f);
    }

    /// A new world with a new scene and an empty log, for one row of a table.
    void fresh() {
        TestWorld::fresh();
        // Cleared before the rebuild and not after it, so whatever the new scene logs while it is
        // built can still be read.
        ih::Log::clear();
        SetUp();
    }

    ih::Prefs& prefs() { return world().prefs(); }
    // Reads the object's own active flag; the reference must be set.
    bool shown(const ih::Ref<ih::SceneObject>& o) const { return o->activeSelf(); }
    float timeScale() const { return world().time().timeScale; }

    // Plain pointers without ownership, null until build() has run and replaced on every rebuild.
    ih::SceneObject* holder = nullptr;
    GameManager* gm = nullptr;
    ih::SceneObject* train = nullptr;
    ih::SceneObject* camera = nullptr;
    ih::SmoothFollowCamera* follow = nullptr;
    game::Came* orbit = nullptr;
    ih::Slider* slider = nullptr;
};

}  // namespace passenger_test
