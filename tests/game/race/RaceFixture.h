#pragma once
// The smallest race scene the manager starts in: 11 stages, each with its two
// straight tracks (the player's along z = 0, the rival's along z = 10, both
// from x = 0 to x = 600), start positions for two-car trains, two green and two
// red lamps with their barrier animators; four player trains and a rival, each
// of two cars whose bodies and axles have their own followers; the panels,
// labels, slider, buttons, sounds and cameras. The player's locomotive
// (tagged "Trainplayer", with TrainManagerRace) and the rival's (tagged
// "AiLocomotive") carry kinematic bodies with box colliders, so they meet the
// trigger zones a test lays along the track.
//
// The manager's object is built inactive; start() switches it on, which runs
// the set-up for the stored level. Scenes loaded by index or name are noted
// and refused, so the scene under test stays.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/common/TrainModify.h"
#include "game/race/BridgelevelData.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/RaceMarkers.h"
#include "game/race/RivalBrake.h"
#include "game/race/RivalTrainController.h"
#include "game/race/TrainData.h"
#include "game/race/TrainManagerRace.h"
#include "game/race/levelData.h"
#include "game/train/OrbitCamera.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestWorld.h"

namespace race_test {

using game::GamemanagerRace;
using game::levelData;
using game::TrainData;
using game::TrainManagerRace;
using State = GamemanagerRace::RaceState;

/// One train as built: its root, its TrainData, the locomotive, every follower.
struct Rig {
    ih::SceneObject* root = nullptr;
    TrainData* data = nullptr;
    ih::SceneObject* loco = nullptr;
    std::vector<ih::SplineFollower*> bodies, front, back;
};

class RaceScene : public ih::test::TestWorld {
protected:
    static constexpr int kStages = 11;
    static constexpr int kTrains = 4;
    static constexpr int kCars = 2;
    static constexpr int kLiveries = 3;
    static constexpr float kTrackLength = 600.f;
    static constexpr float kRivalZ = 10.f;
    /// The player's lead body starts here on every stage; the rival's too.
    static constexpr float kLead = 20.f;

    RaceScene() : TestWorld({.physics = true, .busy = true, .device = true}) {}

    void SetUp() override { build(); }

    /// A new world and scene, for the next row of a table.
    void rebuild() {
        ih::Log::clear();
        fresh();
        loaded.clear();
        build();
    }

    void build() {
        trains.clear();
        ih::AudioListener::setVolume(1.f);
        world().scenes().setBuildOrder(
            {"Boot", "MainMenu", "SampleScene", "Secondscene", "Thirdscene", "TrainRacescene"});
        for (const char* name : {"MainMenu", "TrainRacescene"}) {
            world().scenes().addBuilder(name, [this, name](ih::World&) {
                loaded.push_back(name);
                throw std::runtime_error("the test scene stays");
            });
        }
        clip = std::make_shared<ih::AudioClip>();
        clip->lengthSeconds = 1000.f;

        holder = &obj("Manager", nullptr, false);
        gm = &holder->addComponent<GamemanagerRace>();
        for (int i = 0; i < 4; ++i)
            gm->gameplaypanel.push_back(&obj("Panel" + std::to_string(i), nullptr, false));
        for (int i = 0; i < kStages; ++i) buildStage(i);
        for (int i = 0; i < kTrains; ++i) trains.push_back(buildPlayerTrain(i));
        rival = buildTrain("Rival", kRivalZ, "AiLocomotive");
        rival.root->setActive(false);
        gm->Rival = rival.root;
        // On the locomotive: the object whose body meets the zones.
        rtc = &rival.loco->addComponent<game::RivalTrainController>();
        rtc->train = rival.data;
        rtc->gmr = gm;
        rival.data->RTC = rtc;
        rival.loco->addComponent<game::RivalBrake>();
        buildHud();
    }

    /// Stage 5 is the bridge stage, as in the scene: a BridgelevelData in `Levels`.
    static constexpr int kBridgeStage = 5;

    void buildStage(int i) {
        const std::string n = std::to_string(i);
        auto& stageObj = obj("Stage" + n, nullptr, false);
        levelData* record = nullptr;
        if (i == kBridgeStage) {
            auto& bridge = obj("Bridge", &stageObj).addComponent<game::BridgeRace>();
            bridge.shipanim = &barrier(bridge.object());
            bridge.path1 = &obj("Path1", &bridge.object());
            bridge.path2 = &obj("Path2", &bridge.object());
            auto& b = stageObj.addComponent<game::BridgelevelData>();
            b.BR = &bridge;
            record = &b;
        } else {
            record = &stageObj.addComponent<levelData>();
        }
        levelData& stage = *record;
        stage.playerSpline = &track("PlayerTrack", 0.f, &stageObj);
        stage.RivalSpline = &track("RivalTrack", kRivalZ, &stageObj);
        for (int c = 0; c < kCars; ++c) {
            const float body = kLead - 8.f * static_cast<float>(c);
            stage.trainPositions.push_back(body);
            stage.Playertrainaxilfront.push_back(body + 2.f);
            stage.Playertrainaxilback.push_back(body - 2.f);
            stage.RivalPositions.push_back(body);
            stage.Rivaltrainaxilfront.push_back(body + 2.f);
            stage.Rivaltrainaxilback.push_back(body - 2.f);
        }
        for (int l = 0; l < 2; ++l) {
            stage.greenlight.push_back(&obj("Green", &stageObj));
            stage.redlight.push_back(&obj("Red", &stageObj));
            stage.Singnalanim.push_back(&barrier(stageObj));
        }
        stage.Delaytime = 3.f;
        stage.Stagedetect = &obj("StageFinish", &stageObj);
        stage.Rivaldetect = &obj("RivalFinish", &stageObj);
        gm->Levels.push_back(&stage);
        gm->ControlPanels.push_back(&obj("Control" + n, nullptr, false));
    }

    ih::Animator& barrier(ih::SceneObject& parent) {
        auto& a = obj("Barrier", &parent).addComponent<ih::Animator>();
        a.parameters = {"Barrierup", "Barrierdown", "Shippullopen", "Shippullclose"};
        return a;
    }

    ih::Spline& track(const std::string& name, float z, ih::SceneObject* parent) {
        auto& s = obj(name, parent).addComponent<ih::Spline>();
        s.setPoints({{0, 0, z}, {kTrackLength / 2, 0, z}, {kTrackLength, 0, z}});
        (void)s.length();
        return s;
    }

    ih::SplineFollower& follower(ih::SceneObject& parent, const std::string& name) {
        auto& f = obj(name, &parent).addComponent<ih::SplineFollower>();
        f.positionUnit = ih::PositionUnit::Distance;
        f.setSpeed(0.f);
        return f;
    }

    /// A train of kCars cars; its locomotive is the first car's body, with a
    /// kinematic body and a 4 m box collider.
    Rig buildTrain(const std::string& name, float z, const char* tag) {
        Rig rig;
        // Filled while inactive, as a scene load fills its objects before they start.
        rig.root = &obj(name, nullptr, false);
        rig.root->setPosition({0, 0, z});
        rig.data = &rig.root->addComponent<TrainData>();
        for (int c = 0; c < kCars; ++c) {
            const std::string n = std::to_string(c);
            ih::SplineFollower& body = follower(*rig.root, "Car" + n);
            rig.bodies.push_back(&body);
            rig.front.push_back(&follower(*rig.root, "Front" + n));
            rig.back.push_back(&follower(*rig.root, "Back" + n));
            rig.data->trainpart.push_back({&body});
            rig.data->axilfront.push_back({rig.front.back()});
            rig.data->axilback.push_back({rig.back.back()});
        }
        rig.loco = &rig.bodies.front()->object();
        rig.loco->setTag(tag);
        rig.loco->addComponent<ih::Rigidbody>().isKinematic = true;
        rig.loco->addComponent<ih::BoxCollider>().size = {4.f, 2.f, 2.f};
        rig.root->setActive(true);
        return rig;
    }

    Rig buildPlayerTrain(int i) {
        Rig rig = buildTrain("Train" + std::to_string(i), 0.f, "Trainplayer");
        rig.root->setActive(false);  // until the manager shows the chosen one
        auto& events = rig.loco->addComponent<TrainManagerRace>();
        events.TD = rig.data;
        events.camepos = &obj("Rig", rig.root);
        events.Startpos = &obj("StartPose", rig.root);
        events.frontpos = &obj("FrontPose", rig.root);
        events.frontpos->setPosition({3, 2, 0});
        events.interioronff = &obj("Interior", rig.root, false);
        events.Explosion = &obj("Explosion", rig.root, false);
        events.BoosterOn = &obj("BoosterOn", rig.root, false);
        gm->trainsimplayer.push_back(rig.root);
        for (auto* parts :
             {&gm->EngineMat, &gm->BuggieMat1, &gm->BuggieMat2, &gm->BuggieMat3, &gm->BuggieMat4}) {
            auto& part = obj("Part", rig.root);
            auto& paint = part.addComponent<game::TrainModify>();
            paint.Mesh = &part.addComponent<ih::Renderer>();
            for (int l = 0; l < kLiveries; ++l) {
                auto m = std::make_shared<ih::Material>();
                m->name = "livery" + std::to_string(l);
                paint.TrainMats.push_back(m);
            }
            parts->push_back(&part);
        }
        using List = ih::Array<ih::Ref<ih::SplineFollower>>;
        List* lists[kTrains][3] = {{&gm->Buggies, &gm->buggiesFrontAxel, &gm->buggiesBackAxel},
                                   {&gm->Buggies2, &gm->buggiesFrontAxel2, &gm->buggiesBackAxel2},
                                   {&gm->Buggies3, &gm->buggiesFrontAxel3, &gm->buggiesBackAxel3},
                                   {&gm->Buggies4, &gm->buggiesFrontAxel4, &gm->buggiesBackAxel4}};
        for (int c = 0; c < kCars; ++c) {
            lists[i][0]->push_back(rig.bodies[c]);
            lists[i][1]->push_back(rig.front[c]);
            lists[i][2]->push_back(rig.back[c]);
        }
        return rig;
    }

    void buildHud() {
        auto& hud = obj("Hud");
        auto label = [&](const char* name) { return &obj(name, &hud).addComponent<ih::Label>(); };
        gm->textSliderValue = label("Readout");
        gm->leveltext = label("LevelText");
        gm->scoretext = label("Score");
        gm->scoretext3 = label("Balance");
        auto& slider = obj("Slider", &hud).addComponent<ih::Slider>();
        slider.minValue = 0.f;
        slider.maxValue = 30.f;
        slider.onValueChanged.push_back({holder, "GamemanagerRace", "TrainSpeedControl", {}});
        gm->SliderControl = &slider;
        gm->boastbtn = &obj("Boost", &hud).addComponent<ih::Button>();
        for (auto [field, active] :
             std::initializer_list<std::pair<ih::Ref<ih::SceneObject> GamemanagerRace::*, bool>>{
                 {&GamemanagerRace::Sliderhandle, true},
                 {&GamemanagerRace::Levelcompletepanel, false},
                 {&GamemanagerRace::Nextbtn, true},
                 {&GamemanagerRace::pausedpanel, false},
                 {&GamemanagerRace::rateuspanel, false},
                 {&GamemanagerRace::StartStageCount, false},
                 {&GamemanagerRace::tutorialSlider, false},
                 {&GamemanagerRace::tutorialBoost, false},
                 {&GamemanagerRace::BoasterImagefill, false},
                 {&GamemanagerRace::BoasterImagedrain, false},
                 {&GamemanagerRace::SpeedEffectimg, false},
                 {&GamemanagerRace::inputtouchcampanel, false},
                 {&GamemanagerRace::busypanel, false},
                 {&GamemanagerRace::proceedpanel, false},
                 {&GamemanagerRace::RedSignal, false},
                 {&GamemanagerRace::GreenSignal, false},
                 {&GamemanagerRace::Rivaldetect, true},
                 {&GamemanagerRace::Stagedetect, true},
                 {&GamemanagerRace::Greenleft, true},
                 {&GamemanagerRace::Greenright, true},
                 {&GamemanagerRace::leftanim, false},
                 {&GamemanagerRace::rightanim, false},
                 {&GamemanagerRace::lvlcmpEffect1, false},
                 {&GamemanagerRace::lvlcmpEffect2, false},
                 {&GamemanagerRace::fadeinfadeoutpanel, true}}) {
            gm->*field = &obj("W", &hud, active);
        }
        for (auto field : {&GamemanagerRace::leftbtnmat, &GamemanagerRace::rightbtnmat}) {
            auto& o = obj("ButtonImage", &hud);
            o.addComponent<ih::Image>();
            gm->*field = &o;
        }
        auto& audio = obj("Audio");
        for (auto field : {&GamemanagerRace::HornAudio, &GamemanagerRace::WheelAudio,
                           &GamemanagerRace::EngineAudio, &GamemanagerRace::CrashAudio,
                           &GamemanagerRace::Musicaudio, &GamemanagerRace::levelfinishaudio}) {
            auto& source = obj("Source", &audio).addComponent<ih::AudioSource>();
            source.clip = clip;
            gm->*field = &source;
        }
        auto& camera = obj("Camera");
        camera.addComponent<ih::SmoothFollowCamera>();
        camera.addComponent<game::Came>().setEnabled(false);
        gm->cameraaon = &camera;
    }

    // --- driving the scene ---------------------------------------------------------------

    /// Runs the manager's set-up for stage `level` with train `trainIndex`.
    void start(int level = 0, int trainIndex = 0) {
        prefs().setInt("currentlevel", level);
        prefs().setInt("Trainnum", trainIndex);
        holder->setActive(true);
    }
    /// Set-up, then the start prompt (4 s), then the slider to `speed`.
    void startRace(int level = 0, float speed = 30.f, int trainIndex = 0) {
        start(level, trainIndex);
        play(4.0);
        ASSERT_EQ(gm->raceState(), State::StartPrompt);
        slide(speed);
    }
    void slide(float v) { gm->SliderControl->setValue(v); }

    /// Frames of `dt` until `seconds` of game time have passed (at most 20000 frames).
    void play(double seconds, float dt = 0.05f) {
        const double until = world().time().time + seconds - 1e-6;
        for (int i = 0; i < 20000 && world().time().time < until; ++i) world().frame(dt);
    }
    void run(int n, float dt = 0.05f) { frames(n, dt); }

    /// A trigger volume tagged `tag` across both tracks at `x` metres.
    ih::SceneObject& zone(const std::string& tag, float x, float z = 0.f, float length = 1.f) {
        auto& o = obj(tag);
        o.setTag(tag);
        o.setPosition({x, 0.f, z});
        auto& c = o.addComponent<ih::BoxCollider>();
        c.size = {length, 4.f, 4.f};
        c.isTrigger = true;
        return o;
    }
    /// A solid obstacle tagged `tag` on the player's track at `x`.
    ih::SceneObject& block(const std::string& tag, float x) {
        auto& o = obj(tag);
        o.setTag(tag);
        o.setPosition({x, 0.f, 0.f});
        auto& body = o.addComponent<ih::Rigidbody>();
        body.isKinematic = true;
        o.addComponent<ih::BoxCollider>().size = {1.f, 2.f, 2.f};
        return o;
    }

    ih::Prefs& prefs() { return world().prefs(); }
    float timeScale() const { return world().time().timeScale; }
    static bool shown(const ih::Ref<ih::SceneObject>& o) { return o->activeSelf(); }
    levelData& stage(int i) { return *gm->Levels[i]; }
    game::BridgeRace& bridge() {
        return *static_cast<game::BridgelevelData&>(stage(kBridgeStage)).BR;
    }
    TrainData& player() { return *gm->train; }
    Rig& playerRig(int i = 0) { return trains[i]; }
    TrainManagerRace& events(int i = 0) {
        return *trains[i].loco->getComponent<TrainManagerRace>();
    }

    std::shared_ptr<ih::AudioClip> clip;
    std::vector<std::string> loaded;
    ih::SceneObject* holder = nullptr;
    GamemanagerRace* gm = nullptr;
    std::vector<Rig> trains;
    Rig rival;
    game::RivalTrainController* rtc = nullptr;
};

}  // namespace race_test
