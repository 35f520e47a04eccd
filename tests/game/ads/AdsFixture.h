#pragma once
// The smallest world the ad manager lives in: the simulated services with
// immediate answers, and scenes "A" and "B" that each hold one manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/services/ads/PlatformServices.h"
#include "game/ads/AdsCallerManager.h"
#include "tests/support/TestWorld.h"

namespace game::test {

using ih::test::logged;
using ih::test::logTexts;

class AdsWorld : public ih::test::TestWorld {
protected:
    void SetUp() override {
        AdsCallerManager::setClock(nullptr);
        restart();
    }
    /// A fresh world (the old one and its manager go), its services set up as
    /// `config` says.
    void restart(ih::SimulatedServicesConfig config = ih::SimulatedServicesConfig::immediate()) {
        services = {};
        fresh();
        ih::Log::clear();
        services = ih::installSimulatedServices(world(), std::move(config));
        for (const char* scene : {"A", "B"}) {
            world().scenes().addBuilder(scene, [scene](ih::World& w) {
                auto& m =
                    w.createObject(std::string("Ads") + scene).addComponent<AdsCallerManager>();
                m.Android_AdaptiveBannerAdId = "unit-top";
                m.Android_RectangularBannerAdId = "unit-rect";
                m.Android_InterstitialAdId = "unit-inter";
                m.Android_OpenAdId = "unit-open";
            });
        }
    }
    void TearDown() override { AdsCallerManager::setClock(nullptr); }

    /// Loads scene A and runs until the service is initialised and every
    /// format has answered.
    AdsCallerManager& start() {
        EXPECT_TRUE(world().loadSceneNow("A"));
        run(0.5f);
        return AdsCallerManager::Instance();
    }
    /// Lets the worker deliver, then runs frames of 0.05 s for `seconds` of game
    /// time, letting the worker catch up after each one.
    void run(float seconds) {
        const int frames = std::max(1, static_cast<int>(seconds / 0.05f + 0.5f));
        for (int i = 0; i < frames; ++i) {
            services.waitIdle();
            world().frame(0.05f);
        }
        services.waitIdle();
        world().frame(0.05f);
    }
    size_t requestsOf(ih::AdFormat format) const {
        auto all = services.ads->requests();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(),
                                                 [format](auto& r) { return r.format == format; }));
    }

    ih::SimulatedServices services;
};

}  // namespace game::test
