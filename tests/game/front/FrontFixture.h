#pragma once
// A world with the devices the front end talks to, and the smallest menu scene
// that wires every reference of Menu: 11 panels, four garage trains, 15 career,
// 14 traffic-manager and 11 race buttons with their locks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/Prefs.h"
#include "engine/render/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/common/TrainModify.h"
#include "game/front/Menu.h"
#include "tests/support/TestWorld.h"

namespace game::test {

/// The front end's world: the devices it talks to, the headless audio, and a
/// store that outlives each run, so a test can "reload" a scene by restarting
/// over the same store.
class FrontWorld : public ih::test::TestWorld {
protected:
    FrontWorld() : TestWorld({.busy = true, .device = true, .audio = true}) { usePrefs(store); }

    /// A new run of the game over `prefs` (a reload when it is the same store).
    void restart(std::shared_ptr<ih::MemoryPrefs> prefs) {
        store = std::move(prefs);
        usePrefs(store);
        fresh();
    }
    /// One-shots heard so far (the menu's clicks), and forgets them.
    int clicks() {
        int n = 0;
        for (const auto& e : audio->take()) n += e.kind == "oneshot";
        return n;
    }

    std::shared_ptr<ih::MemoryPrefs> store = std::make_shared<ih::MemoryPrefs>();
};

struct MenuRig {
    Menu* menu = nullptr;
    std::vector<ih::SceneObject*> panels;
    std::vector<ih::Button*> career, traffic, race;
    std::vector<ih::SceneObject*> careerLocks, trafficLocks, raceLocks;
    std::vector<ih::Renderer*> engines, coaches;
    ih::SceneObject* soundOn = nullptr;
    ih::SceneObject* soundOff = nullptr;
    ih::SceneObject* musicOn = nullptr;
    ih::SceneObject* musicOff = nullptr;
    ih::SceneObject* trafficMode = nullptr;
    ih::SceneObject* trafficModeLocked = nullptr;
    ih::SceneObject* raceMode = nullptr;
    ih::SceneObject* raceModeLocked = nullptr;
    std::vector<ih::Label*> scores;
    std::vector<std::shared_ptr<ih::Material>> liveries;

    bool shown(int panel) const { return panels.at(panel)->activeSelf(); }
};

inline ih::SceneObject& child(ih::World& w, ih::SceneObject& parent, std::string name,
                              bool active) {
    ih::SceneObject& o = w.createObject(std::move(name), &parent);
    o.setActive(active);
    return o;
}

/// The menu as a designer leaves it: every panel, lock and mode button in its
/// default state, train 0 shown as owned. Trains cost 0, 1000, 2500, 5000.
inline MenuRig buildMenu(ih::World& w) {
    MenuRig rig;
    ih::SceneObject& root = w.createObject("MainMenu");
    ih::SceneObject& ui = child(w, root, "Ui", true);
    auto obj = [&](const std::string& name, bool active = true) {
        return &child(w, ui, name, active);
    };
    auto button = [&](const std::string& name) {
        ih::Button& b = obj(name)->addComponent<ih::Button>();
        b.interactable = false;
        return &b;
    };
    auto label = [&](const std::string& name) { return &obj(name)->addComponent<ih::Label>(); };

    ih::SceneObject& holder = child(w, root, "Menu", true);
    Menu& m = holder.addComponent<Menu>();
    rig.menu = &m;
    for (int i = 0; i < 11; ++i) {
        rig.panels.push_back(obj("Panel" + std::to_string(i), false));
        m.Menupanels.push_back(rig.panels.back());
    }
    for (int i = 0; i < 4; ++i) {
        ih::SceneObject* view = obj("View" + std::to_string(i));
        view->setPosition({10.f * i, 2.f, -5.f});
        m.Cameratrain.push_back(view);
        m.Specifaction.push_back(obj("Sheet" + std::to_string(i), false));
        m.Texturebtns.push_back(obj("Liveries" + std::to_string(i), false));
        for (const char* part : {"Engine", "Coach"}) {
            ih::SceneObject* o = obj(std::string(part) + std::to_string(i));
            ih::Renderer& r = o->addComponent<ih::Renderer>();
            TrainModify& tm = o->addComponent<TrainModify>();
            if (rig.liveries.empty()) {
                for (int k = 0; k < 3; ++k)
                    rig.liveries.push_back(std::make_shared<ih::Material>());
            }
            for (const auto& mat : rig.liveries) tm.TrainMats.push_back(mat);
            tm.Mesh = &r;
            (std::string(part) == "Engine" ? m.ModifyEngine : m.ModifyBuggie1).push_back(&tm);
            (std::string(part) == "Engine" ? rig.engines : rig.coaches).push_back(&r);
        }
    }
    m.Trainsprice = ih::Array<int>{0, 1000, 2500, 5000};
    m.showcarprice = label("Price");
    m.priceimage = obj("PriceTag", false);
    m.buybtn = obj("Buy", false);
    m.Purchsedimage = obj("Owned");
    m.Soundbtnon = rig.soundOn = obj("SoundOn");
    m.Soundbtnoff = rig.soundOff = obj("SoundOff", false);
    m.Musicbtnon = rig.musicOn = obj("MusicOn");
    m.Musicbtnoff = rig.musicOff = obj("MusicOff", false);
    m.Menuaudio = &obj("Click")->addComponent<ih::AudioSource>();
    m.Menuaudio->playOnAwake = false;
    m.Musicaudio = &obj("Music")->addComponent<ih::AudioSource>();
    m.Musicaudio->playOnAwake = false;
    m.impact = std::make_shared<ih::AudioClip>();
    m.impact->name = "click";
    m.impact->lengthSeconds = 0.1f;
    for (int i = 0; i < 6; ++i)
        m.Qaulityimages.push_back(obj("Quality" + std::to_string(i), false));
    for (ih::Ref<ih::Label>* s :
         {&m.Scores1, &m.Scores2, &m.Scores3, &m.Scores4, &m.Scores5, &m.Scores6, &m.Scores7}) {
        *s = label("Coins" + std::to_string(rig.scores.size()));
        s->get()->text = "?";
        rig.scores.push_back(s->get());
    }
    m.enoughcoinpanels = obj("NotEnough", false);
    m.Cameralerp = obj("Rig");
    auto list = [&](const char* name, int n, ih::Array<ih::Ref<ih::Button>>& buttons,
                    ih::Array<ih::Ref<ih::SceneObject>>& locks, std::vector<ih::Button*>& b,
                    std::vector<ih::SceneObject*>& l) {
        for (int i = 0; i < n; ++i) {
            b.push_back(button(std::string(name) + std::to_string(i)));
            l.push_back(obj(std::string(name) + "Lock" + std::to_string(i)));
            buttons.push_back(b.back());
            locks.push_back(l.back());
        }
    };
    list("Career", 15, m.Unlocklevels, m.lockimage, rig.career, rig.careerLocks);
    list("Traffic", 14, m.UnlockTrafficlevels, m.lockimageStation, rig.traffic, rig.trafficLocks);
    list("Race", 11, m.UnlockRacelevels, m.lockimageRace, rig.race, rig.raceLocks);
    m.menuobj = obj("ModeObjects");
    m.levelobj = obj("LevelObjects");
    m.gargeobj = obj("GarageObjects");
    m.RaceModegauragetolevelbtn = obj("RaceBack");
    m.passengertogaurage = obj("CareerBack", false);
    m.ModifyCareer = obj("LiveryButton");
    m.TrafficManagerbtn = rig.trafficMode = obj("TrafficMode", false);
    m.TrafficManagerLockbtn = rig.trafficModeLocked = obj("TrafficModeLocked");
    m.RaceModebtn = rig.raceMode = obj("RaceMode", false);
    m.RaceModeLockbtn = rig.raceModeLocked = obj("RaceModeLocked");
    m.camAnim = &obj("Camera")->addComponent<ih::Animator>();
    return rig;
}

/// The log lines of the guarded ad calls since the last take (no ad manager
/// runs in these tests, so every ad call leaves exactly one).
inline int adCalls() {
    int n = 0;
    for (const auto& line : ih::Log::take()) n += line.text.rfind("Exception:", 0) == 0;
    return n;
}

/// A menu scene over a store that outlives it: load() starts a fresh one.
class MenuFixture : public FrontWorld {
protected:
    MenuRig rig;

    void load() {
        restart(store);
        rig = buildMenu(world());
        frames(1);
        clicks();
        ih::Log::take();
    }
    Menu& menu() { return *rig.menu; }
};

}  // namespace game::test
