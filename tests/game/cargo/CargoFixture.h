/*
 * Builds a fresh world for each cargo test and keeps raw pointers to the parts the tests drive and
 * check. SetUp() installs the services, resets the process-wide statics and calls build(), which
 * fills the manager through gm and has buildTrain() add the vehicles. Nothing of the manager's
 * set-up runs until start() stores the level number and activates holder, so a test writes its
 * prefs and extra objects before that call. After it, frames() and play() move time on.
 * Table-driven tests call fresh() for each case, which replaces the world and repeats SetUp().
 */
#pragma once
// The smallest cargo scene the manager can start in: fifteen level roots with
// their start markers, a locomotive (controller switched off, so a test sets
// the speed it reports) with its wagon and rear detector, the cab camera, the
// driving panel, the train camera and every panel and hint. The manager's
// object is filled while inactive and switched on by start(), so its set-up
// runs with every reference in place.

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/kits/KitTypes.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/kits/VehicleCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderTypes.h"
#include "engine/services/BusyIndicator.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTypes.h"
#include "game/cargo/Cargo.h"
#include "game/cargo/flow/Gamemanagers.h"
#include "game/cargo/zones/Tankertrainman.h"
#include "game/common/Common.h"
#include "game/common/MenuStatics.h"
#include "game/train/DemoUI_v3.h"
#include "game/train/OrbitCamera.h"
#include "game/train/Train.h"
#include "game/train/TrainController_v3.h"
#include "game/train/Wagon_v3.h"

namespace cargo_test {

using game::Gamemanagers;
using game::MenuStatics;

class CargoScene : public ::testing::Test {
protected:
    static constexpr int kLevels = 15;
    /// The designer's constraints on the locomotive: upright (no roll, no pitch).
    static constexpr int kDesignerConstraints = ih::Freeze::RotationX | ih::Freeze::RotationZ;

    // Also called by fresh(), so within one test it can run many times. Whatever a case may leave
    // behind outside the world has to be reset here.
    void SetUp() override {
        ih::Log::setEcho(false);
        ih::Log::clear();
        ih::registerAudioTypes();
        ih::registerRenderTypes();
        ih::registerUiTypes();
        ih::registerPhysicsTypes();
        ih::registerKitTypes();
        game::registerCommonTypes();
        game::registerTrainTypes();
        game::registerCargoTypes();
        world->setService<ih::Input>(std::make_shared<ih::Input>());
        // The fixture keeps its own handle so that a test can start the indicator before start()
        // and see that the manager's set-up stops it.
        busy = std::make_shared<ih::BusyIndicator>();
        world->setService<ih::BusyIndicator>(busy);
        // These are statics and outlive the world, so values from an earlier test would carry over
        // without the reset. start() overwrites the first with its own level.
        MenuStatics::Levelnumberspass = 3;
        MenuStatics::Levelnumbersunlock = 0;
        // The volume is global too: a completion or a crash leaves it at 0, and the next test
        // would begin muted.
        ih::AudioListener::setVolume(1.f);
        build();
    }

    // The new object is switched off before it is handed back, so a component added afterwards to
    // an inactive object joins it while it is already off. Children take their index from the
    // order of these calls, which buildTrain() relies on.
    ih::SceneObject& obj(const std::string& name, ih::SceneObject* parent = nullptr,
                         bool active = true) {
        auto& o = world->createObject(name, parent);
        o.setActive(active);
        return o;
    }

    // The order matters: gm must exist before buildTrain() stores the locomotive and wagon in it,
    // and buildTrain() must run before the driving panel is wired, because the panel takes
    // controller and cab from it.
    void build() {
        holder = &obj("Manager", nullptr, false);
        gm = &holder->addComponent<Gamemanagers>();
        // One pass fills index i of each per-level list for level i + 1, so the lists stay the
        // same length and level 3 is found at index 2.
        for (int i = 0; i < kLevels; ++i) {
            const std::string n = std::to_string(i + 1);
            gm->levels.push_back(&obj("Level" + n, nullptr, false));
            auto& lp = obj("LocoStart" + n);
            // Level n starts at z = 100 n with its wagon 15 behind: level 3 puts the locomotive at
            // 300 and the wagon at 285. No two levels share a spot, so a position check also
            // proves which level was used.
            lp.setPosition({0.f, 0.f, 100.f * (i + 1)});
            gm->Locopos.push_back(&lp);
            auto& wp = obj("WagonStart" + n);
            wp.setPosition({0.f, 0.f, 100.f * (i + 1) - 15.f});
            gm->wagonspos.push_back(&wp);
            gm->Cargo1.push_back(&obj("CargoA" + n, nullptr, false));
            gm->Cargo2.push_back(nullptr);  // a level with one load leaves the others empty
            gm->Cargo3.push_back(nullptr);
            gm->Cargo4.push_back(nullptr);
            gm->Starttcolliderdetect.push_back(&obj("StartDetect" + n, nullptr, false));
            gm->Miniindicator.push_back(&obj("Guide" + n, nullptr, false));
            gm->backcolliders.push_back(&obj("Back" + n));
            // The award differs for each level, from 1000 for level 1 to 2400 for level 15, so a
            // score tells which entry was paid out.
            gm->levelwisescroe.push_back(1000 + 100 * i);
            // Level 5 alone starts with the wagon uncoupled.
            gm->wagonapart.push_back(i + 1 == 5 ? 1 : 0);
        }
        // Ten entries named Yard6 to Yard15, so index 0 carries the number 6, unlike the lists
        // above, which begin at level 1.
        for (int i = 0; i < 10; ++i)
            gm->Newcargolevels.push_back(&obj("Yard" + std::to_string(i + 6), nullptr, false));
        // A blank entry at index 0 lets the list be indexed by level number directly. Entry 3
        // becomes {"SampleScene", 4, 3}, and the min() makes entry 15 point to 15 again instead of
        // a level 16 that does not exist.
        gm->Levels.push_back({});
        for (int i = 1; i <= kLevels; ++i)
            gm->Levels.push_back(
                {i == 3 ? "SampleScene" : "Secondscene", std::min(i + 1, kLevels), i});
        for (int i = 0; i < 4; ++i)
            gm->trainmodels.push_back(&obj("Model" + std::to_string(i), nullptr, false));

        buildTrain();
        for (int i = 0; i < 4; ++i)
            gm->gameplaypanel.push_back(&obj("Panel" + std::to_string(i), nullptr, false));
        camera = &obj("Camera");
        follow = &camera->addComponent<ih::SmoothFollowCamera>();
        orbit = &camera->addComponent<game::Came>();
        orbit->setEnabled(false);
        gm->cameraaon = camera;
        auto& carCam = obj("CarCamera", nullptr, false);
        gm->carcamera = &carCam.addComponent<ih::VehicleCamera>();
        using F = ih::Ref<ih::SceneObject> Gamemanagers::*;
        for (auto [field, active] : std::initializer_list<std::pair<F, bool>>{
                 {&Gamemanagers::inputtouchcampanel, false},
                 {&Gamemanagers::carcanvas, false},
                 {&Gamemanagers::traincanvas, false},
                 {&Gamemanagers::envirom, false},
                 {&Gamemanagers::liftercam, false},
                 {&Gamemanagers::containerlifterbtn, false},
                 {&Gamemanagers::traincontainerbtn, false},
                 {&Gamemanagers::pausedpanel, false},
                 {&Gamemanagers::rateuspanel, false},
                 {&Gamemanagers::TrafficManagerPlayNotification, false},
                 {&Gamemanagers::Nextbtn, true},
                 {&Gamemanagers::carpanel, true},
                 {&Gamemanagers::carbutton, false},
                 {&Gamemanagers::fadeinfadeoutpanel, false},
                 {&Gamemanagers::fadeinfadeoutpanelcargo, false},
                 {&Gamemanagers::Tut, true},
                 {&Gamemanagers::Tutpanel1, false},
                 {&Gamemanagers::Tutpanel2, false},
                 {&Gamemanagers::Tutpanel3, false},
                 {&Gamemanagers::Tutpanel4, false},
                 {&Gamemanagers::Tutpanel5, false},
                 {&Gamemanagers::Tutpanel6, false},
                 {&Gamemanagers::Forwardbtn, true},
                 {&Gamemanagers::Gmplaybtn, false},
                 {&Gamemanagers::gateopenbtn, false},
                 {&Gamemanagers::pickupcontainblue, false},
                 {&Gamemanagers::pickupcontaingreen, false},
                 {&Gamemanagers::speed1xbtn, false},
                 {&Gamemanagers::speed2xbtn, true}}) {
            // All these objects share the name "W"; only the manager's fields tell them apart.
            gm->*field = &obj("W", nullptr, active);
        }
        auto& hud = obj("Hud");
        // The manager's speed slider. Tests set values up to 50 on it, which the maximum of 120
        // leaves room for. It is separate from panelSlider, so moving one does not move the other.
        slider = &obj("Slider", &hud).addComponent<ih::Slider>();
        slider->maxValue = 120.f;
        gm->Raceslidenew = slider;
        gm->leveltext = &obj("LevelText", &hud).addComponent<ih::Label>();
        gm->scoretext = &obj("ScoreText", &hud).addComponent<ih::Label>();
        gm->Musicaudio = &obj("Music").addComponent<ih::AudioSource>();

        // The driving panel with its own slider, set to this scene's manager and cab.
        auto& ui = obj("Panel");
        panelSlider = &obj("PanelSlider", &ui).addComponent<ih::Slider>();
        panelSlider->maxValue = 120.f;
        auto& fwd = obj("Fwd", &ui, false);
        auto& rev = obj("Rev", &ui);
        panel = &ui.addComponent<game::DemoUI_v3>();
        panel->train = controller;
        panel->maxSpeedSlider = panelSlider;
        panel->Forwardbtn = &fwd;
        panel->backwordbtn = &rev;
        // Through this link the panel's brake and reverse actions reach the manager's hints.
        panel->Scriptacs2 = gm;
        panel->Tanker = cab;
    }

    // Children must be created in this order, since the crash effects are found by child index. An
    // object inserted before CrashEffect would move it from child 0.
    void buildTrain() {
        loco = &obj("Locomotive");
        loco->setTag("Locomotive");
        locoBody = &loco->addComponent<ih::Rigidbody>();
        // Nothing in the scene holds a body up, so with gravity on the train would fall as soon as
        // frames run and the position checks would drift.
        locoBody->useGravity = false;
        locoBody->constraints = kDesignerConstraints;
        controller = &loco->addComponent<game::TrainController_v3>();
        controller->setEnabled(false);
        auto& effect = obj("CrashEffect", loco, false);  // child 0; its child 1 is the crash effect
        obj("Smoke", &effect);
        obj("Flash", &effect, false);
        auto& coupling = obj("RearCoupling", loco);
        coupling.addComponent<ih::Rigidbody>().useGravity = false;
        controller->backJoint = coupling.getComponent<ih::Rigidbody>();
        rear = &obj("ReverseDetector", loco);  // after child 0 and the coupling
        rear->setTag("Reversedetec");
        obj("RearFlash", rear);         // child 0
        obj("RearCrash", rear, false);  // child 1: its crash effect
        campos = &obj("CamPos", loco);
        startPose = &obj("StartPos", loco);
        frontPose = &obj("FrontPos", loco);
        // Offset from the locomotive's origin so that the cab view, which moves campos here, is a
        // change a test can see.
        frontPose->setLocalPosition({0.f, 3.f, 5.f});
        interior = &obj("Interior", loco, false);

        // Starts inactive; the manager's set-up switches it on when it places the train.
        wagonObj = &obj("Wagon", nullptr, false);
        wagonObj->addComponent<ih::Rigidbody>().useGravity = false;
        auto& w = wagonObj->addComponent<game::Wagon_v3>();
        w.setEnabled(false);
        // Left unconnected, so a coupling seen after start() was made by the manager.
        joint = &wagonObj->addComponent<ih::Joint>();
        controller->wagons.push_back(&w);
        gm->Locomotive = loco;
        gm->wagon = wagonObj;

        auto& cabObject = obj("Cab");
        cab = &cabObject.addComponent<game::Tankertrainman>();
        cab->Campos = campos;
        cab->Startpos = startPose;
        cab->frontpos = frontPose;
        cab->interioronff = interior;
    }

    /// Runs the manager's set-up (its creation) for level `level`.
    void start(int level = 3) {
        // Must come before the activation, because the set-up reads the level while setActive()
        // runs.
        MenuStatics::Levelnumberspass = level;
        holder->setActive(true);
    }

    // Counts frames, not game time, so it also works while time is stopped, where play() would
    // make no progress.
    void frames(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) world->frame(dt);
    }
    /// Runs frames of 0.1 s until `seconds` of scaled game time have passed.
    void play(double seconds) {
        // At double speed half as many frames are needed. The 1e-6 keeps rounding in the summed
        // steps from costing an extra frame, and the limit of 10000 frames ends the loop when a
        // completion or pause has stopped time.
        const double until = world->time().time + seconds;
        for (int i = 0; i < 10000 && world->time().time + 1e-6 < until; ++i) world->frame(0.1f);
    }

    // The pointers below refer to the old world until SetUp() has run again, so references taken
    // earlier must not be reused. Prefs belong to the world as well: set them after this call and
    // before start().
    void fresh() {
        world = std::make_unique<ih::World>();
        SetUp();
    }

    static bool logHas(const std::string& text) {
        for (const ih::LogLine& line : ih::Log::peek())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

    // Looks at the physical joint itself, as a check independent of what the manager's coupled()
    // reports.
    bool wagonCoupled() const { return joint->connectedBody.get() == controller->backJoint.get(); }
    ih::Prefs& prefs() { return world->prefs(); }
    // Reads the object's own switch, regardless of whether a parent is inactive.
    bool shown(const ih::Ref<ih::SceneObject>& o) const { return o->activeSelf(); }
    float timeScale() const { return world->time().timeScale; }

    // Created with the fixture so that SetUp() already has a world to fill. The raw pointers below
    // do not own anything; they point into this world and go stale with it.
    std::unique_ptr<ih::World> world = std::make_unique<ih::World>();
    std::shared_ptr<ih::BusyIndicator> busy;
    ih::SceneObject* holder = nullptr;
    Gamemanagers* gm = nullptr;
    ih::SceneObject* loco = nullptr;
    ih::Rigidbody* locoBody = nullptr;
    game::TrainController_v3* controller = nullptr;
    ih::SceneObject* rear = nullptr;
    ih::SceneObject* campos = nullptr;
    ih::SceneObject* startPose = nullptr;
    ih::SceneObject* frontPose = nullptr;
    ih::SceneObject* interior = nullptr;
    ih::SceneObject* wagonObj = nullptr;
    ih::Joint* joint = nullptr;
    game::Tankertrainman* cab = nullptr;
    game::DemoUI_v3* panel = nullptr;
    ih::Slider* panelSlider = nullptr;
    ih::SceneObject* camera = nullptr;
    ih::SmoothFollowCamera* follow = nullptr;
    game::Came* orbit = nullptr;
    ih::Slider* slider = nullptr;
};

}  // namespace cargo_test
