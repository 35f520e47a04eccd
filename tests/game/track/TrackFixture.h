#pragma once
// A bare world for the passenger line's components, with a passenger manager
// that only has the fields these components reach through it. Its own set-up
// stops at the first level field it lacks (logged), which leaves the manager
// live and published, as in a scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/kits/KitTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/common/Common.h"
#include "game/common/MenuStatics.h"
#include "game/passenger/GameManager.h"
#include "game/passenger/Passenger.h"
#include "game/train/Train.h"

namespace track_test {

class TrackWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ih::Log::setEcho(false);
        ih::Log::clear();
        ih::registerUiTypes();
        ih::registerRenderTypes();
        ih::registerPhysicsTypes();
        ih::registerAudioTypes();
        ih::registerKitTypes();
        game::registerCommonTypes();
        game::registerTrainTypes();
        game::registerPassengerTypes();
        game::MenuStatics::Levelnumberspass = 2;
    }

    ih::SceneObject& obj(const std::string& name, bool active = true, ih::SceneObject* parent = nullptr) {
        auto& o = world().createObject(name, parent);
        o.setActive(active);
        return o;
    }
    ih::Collider& collider(const std::string& tag) {
        auto& o = obj(tag);
        o.setTag(tag);
        return o.addComponent<ih::BoxCollider>();
    }
    game::GameManager& makeManager() {
        auto& o = obj("GameManager", false);
        auto& gm = o.addComponent<game::GameManager>();
        // What its own set-up reads: one train with its five painted parts, the
        // level roots and start markers, the level records, labels and sounds.
        auto& train = obj("Train", false);
        gm.trainsimplayer.push_back(&train);
        auto livery = world().assets().add<ih::Material>("TrackTestLivery");
        for (auto* parts : {&gm.EngineMat, &gm.BuggieMat1, &gm.BuggieMat2, &gm.BuggieMat3, &gm.BuggieMat4}) {
            auto& part = obj("Part", true, &train);
            auto& paint = part.addComponent<game::TrainModify>();
            paint.TrainMats.push_back(livery);
            paint.Mesh = &part.addComponent<ih::Renderer>();
            parts->push_back(&paint);
        }
        gm.Trainpos = &obj("Trainpos");
        for (int i = 0; i < 3; ++i) obj("Start" + std::to_string(i + 1), true, gm.Trainpos.get());
        gm.Levels.resize(4);
        gm.leveltext = &obj("LevelText").addComponent<ih::Label>();
        gm.scoretext = &obj("ScoreText").addComponent<ih::Label>();
        gm.Musicaudio = &obj("Music").addComponent<ih::AudioSource>();
        gm.Raceslide = &obj("SpeedSlider").addComponent<ih::Slider>();
        gm.Tutpanel1 = &obj("Tutpanel1", false);
        gm.Skipsbtn = &obj("Skipsbtn");
        gm.Canvasnew = &obj("Canvasnew", false);
        gm.levels = &obj("Levels");
        for (int i = 0; i < 3; ++i) obj("Level" + std::to_string(i + 1), false, gm.levels.get());
        gm.Trainannouncementaudio = &obj("Announcement").addComponent<ih::AudioSource>();
        gm.inputtouchcampanel = &obj("TouchArea");
        o.setActive(true);
        return gm;
    }
    /// Runs `gameSeconds` of game time at the current time scale in frames of
    /// `step` game seconds (real seconds when paused).
    void run(float gameSeconds, float step = 0.05f) {
        const float scale = world().time().timeScale;
        const float real = scale > 0.f ? step / scale : step;
        const int frames = static_cast<int>(gameSeconds / step + 0.5f);
        for (int i = 0; i < frames; ++i) world().frame(real);
    }

    /// Faults the engine caught and logged since the last call.
    static std::vector<std::string> faults() {
        std::vector<std::string> out;
        for (auto& line : ih::Log::take())
            if (line.text.find(" failed: ") != std::string::npos) out.push_back(line.text);
        return out;
    }

    /// A new empty world for the next case of a table.
    void fresh() { owned_ = std::make_unique<ih::World>(); }
    ih::World& world() { return *owned_; }

private:
    std::unique_ptr<ih::World> owned_ = std::make_unique<ih::World>();
};

}  // namespace track_test
