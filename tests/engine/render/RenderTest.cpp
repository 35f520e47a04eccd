#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

using RenderTest = test::TestWorld;

TEST_F(RenderTest, MaterialIsCopiedOnFirstUseAndOnlyForThatRenderer) {
    auto livery = world().assets().add<Material>("Livery");
    Renderer& car1 = world().createObject("Car1").addComponent<Renderer>();
    Renderer& car2 = world().createObject("Car2").addComponent<Renderer>();
    car1.sharedMaterial = car2.sharedMaterial = livery;

    Material& own = car1.material();
    own.setTextureOffset("_MainTex", {0.5f, 0.f});
    own.color = {1.f, 0.f, 0.f, 1.f};
    EXPECT_EQ(&car1.material(), &own);  // made once
    EXPECT_EQ(car1.drawnMaterial(), &own);
    EXPECT_EQ(own.name, "Livery (Instance)");
    EXPECT_EQ(livery->mainTextureOffset, Vec2(0.f, 0.f));
    EXPECT_EQ(livery->color, Color(1.f));
    EXPECT_EQ(car2.drawnMaterial(), livery.get());

    // A new livery replaces the copy; the next material() copies the new one.
    auto gold = world().assets().add<Material>("Gold");
    gold->color = {1.f, 0.8f, 0.f, 1.f};
    car1.setMaterial(gold);
    EXPECT_EQ(car1.drawnMaterial(), gold.get());
    EXPECT_EQ(car1.material().color, gold->color);
    EXPECT_NE(car1.drawnMaterial(), gold.get());
    // Writing the field directly counts the same.
    car1.sharedMaterial = livery;
    EXPECT_EQ(car1.drawnMaterial(), livery.get());
}

TEST_F(RenderTest, AnimatorStoresParametersAndWarnsOnceAboutUnknownNames) {
    SceneObject& cam = world().createObject("MenuCamera");
    Animator& anim = cam.addComponent<Animator>();
    ReadContext r = world().readContext();
    anim.type().field("parameters")->set(anim, Json::parse(R"(["rotate"])"), r);

    anim.setBool("rotate", true);
    EXPECT_TRUE(anim.getBool("rotate"));
    EXPECT_TRUE(Log::take().empty());

    anim.setBool("rotat", true);
    anim.setBool("rotat", false);
    EXPECT_FALSE(anim.getBool("rotat"));
    EXPECT_FALSE(anim.getBool("never set"));
    auto lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find("/MenuCamera"), std::string::npos);
    EXPECT_NE(lines[0].text.find("'rotat'"), std::string::npos);

    EXPECT_EQ(anim.type().field("bools")->get(anim, world().writeContext()),
              Json::parse(R"({"rotate": true, "rotat": false})"));
}

TEST_F(RenderTest, TheLiveCameraWithTheHighestDepthIsCurrent) {
    Camera& low = world().createObject("Low").addComponent<Camera>();
    Camera& high = world().createObject("High").addComponent<Camera>();
    high.depth = 1.f;
    EXPECT_EQ(Camera::current(world()), &high);
    high.object().setActive(false);
    EXPECT_EQ(Camera::current(world()), &low);
    EXPECT_EQ(low.farClipPlane, 1000.f);
}

TEST_F(RenderTest, ParticleEffectsRunInGameTime) {
    ParticleEffect& fx = world().createObject("Crash").addComponent<ParticleEffect>();
    fx.duration = 1.f;
    EXPECT_TRUE(fx.isPlaying());  // plays on awake
    world().time().timeScale = 0.f;
    for (int i = 0; i < 10; ++i) world().frame(0.25f);
    EXPECT_TRUE(fx.isPlaying());
    world().time().timeScale = 1.f;
    for (int i = 0; i < 4; ++i) world().frame(0.25f);
    EXPECT_FALSE(fx.isPlaying());
}

}  // namespace
