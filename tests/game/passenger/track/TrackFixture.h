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
#include "engine/physics/BoxCollider.h"
#include "game/common/MenuStatics.h"
#include "game/passenger/GameManager.h"
#include "tests/support/TestWorld.h"

namespace track_test {

class TrackWorld : public ih::test::TestWorld {
protected:
    void SetUp() override { game::MenuStatics::Levelnumberspass = 2; }

    ih::Collider& collider(const std::string& tag) {
        auto& o = obj(tag);
        o.setTag(tag);
        return o.addComponent<ih::BoxCollider>();
    }
    game::GameManager& makeManager() {
        auto& o = obj("GameManager", nullptr, false);
        auto& gm = o.addComponent<game::GameManager>();
        // What its own set-up reads: one train with its five painted parts, the
        // level roots and start markers, the level records, labels and sounds.
        auto& train = obj("Train", nullptr, false);
        gm.trainsimplayer.push_back(&train);
        auto livery = world().assets().add<ih::Material>("TrackTestLivery");
        for (auto* parts :
             {&gm.EngineMat, &gm.BuggieMat1, &gm.BuggieMat2, &gm.BuggieMat3, &gm.BuggieMat4}) {
            auto& part = obj("Part", &train);
            auto& paint = part.addComponent<game::TrainModify>();
            paint.TrainMats.push_back(livery);
            paint.Mesh = &part.addComponent<ih::Renderer>();
            parts->push_back(&paint);
        }
        gm.Trainpos = &obj("Trainpos");
        for (int i = 0; i < 3; ++i) obj("Start" + std::to_string(i + 1), gm.Trainpos.get());
        gm.Levels.resize(4);
        gm.leveltext = &obj("LevelText").addComponent<ih::Label>();
        gm.scoretext = &obj("ScoreText").addComponent<ih::Label>();
        gm.Musicaudio = &obj("Music").addComponent<ih::AudioSource>();
        gm.Raceslide = &obj("SpeedSlider").addComponent<ih::Slider>();
        gm.Tutpanel1 = &obj("Tutpanel1", nullptr, false);
        gm.Skipsbtn = &obj("Skipsbtn");
        gm.Canvasnew = &obj("Canvasnew", nullptr, false);
        gm.levels = &obj("Levels");
        for (int i = 0; i < 3; ++i) obj("Level" + std::to_string(i + 1), gm.levels.get(), false);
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
};

}  // namespace track_test
