// The front end in a real window (run under Xvfb by run_window.sh): a picture
// of a small scene checked pixel by pixel, and scripted SDL events reaching
// the widgets through the same path as a real finger or key.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "StbImageRead.h"

#include "DesktopTestScene.h"
#include "app/desktop/Audio/SdlAudioBackend.h"
#include "app/desktop/Audio/Synth.h"
#include "app/desktop/Desktop.h"
#include "app/desktop/Ui/AdOverlay.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ScreenCapture.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "engine/services/ads/PlatformServices.h"

namespace ih::desktop::test {
namespace {

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    Vec3 at(int x, int y) const {
        const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        return Vec3{p[0], p[1], p[2]} / 255.f;
    }
    /// How many pixels of the area (every `step`-th in each direction) pass `test`.
    template <class Test>
    int count(Rect area, Test test, int step = 1) const {
        int n = 0;
        for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); y += step)
            for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); x += step)
                if (test(at(x, y))) ++n;
        return n;
    }
};

bool isWhite(Vec3 c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }

Png load(const std::string& path) {
    Png img;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &n, 3);
    if (!data) return img;
    img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * 3);
    stbi_image_free(data);
    return img;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY (run through run_window.sh, which starts Xvfb)";
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // the mixer runs without a sound card
        Log::setEcho(false);
        registerTypesOnce();  // ctest runs each case in a process of its own
    }
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ih_window_" + std::to_string(getpid()));

    /// Plays `frames` frames in the window and returns the last one as saved
    /// in `dir`/`name` (an empty picture when the run failed).
    Png shoot(World& world, const std::string& name, int frames) {
        std::filesystem::create_directories(dir);
        const std::string path = (dir / name).string();
        DesktopOptions o;
        o.screenshotPath = path;
        o.frames = frames;
        EXPECT_EQ(runDesktop(world, o), 0);
        return load(path);
    }
};

SDL_Event finger(Uint32 type, SDL_FingerID id, Vec2 screen, float w = 1280.f, float h = 720.f) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = screen.x / w;
    e.tfinger.y = screen.y / h;
    e.tfinger.pressure = 1.f;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    return e;
}

TEST_F(WindowTest, ScreenshotShowsSkyTexturedBoxAndButton) {
    World world;
    TestScene scene(world);
    auto busy = std::make_shared<BusyIndicator>();
    busy->start();
    world.setService<BusyIndicator>(busy);
    Png img = shoot(world, "shot.png", 3);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);

    // Sky: blue at the top, paler towards the horizon.
    Vec3 top = img.at(640, 4), low = img.at(40, 330);
    EXPECT_GT(top.b, 0.7f);
    EXPECT_GT(top.b, top.r + 0.2f);
    EXPECT_GT(low.r, top.r);

    // The box covers the middle; its checker shows both of its colours.
    const Rect middle{560.f, 260.f, 160.f, 140.f};
    EXPECT_GT(img.count(
                  middle, [](Vec3 c) { return c.r > 0.45f && c.g > 0.35f && c.b < c.r * 0.6f; }, 2),
              300);
    EXPECT_GT(img.count(
                  middle, [](Vec3 c) { return c.b > c.r + 0.1f && c.r < 0.3f; }, 2),
              300);

    // The button where its UiRect says, red, with white letters in its middle.
    Rect r = scene.goObject->getComponent<UiRect>()->screenRect(1280.f, 720.f);
    Vec3 face = img.at(static_cast<int>(r.x + 25), static_cast<int>(r.y + r.h / 2));
    EXPECT_GT(face.r, 0.7f);
    EXPECT_LT(face.g, 0.3f);
    EXPECT_GT(img.count({r.x + r.w * 0.3f, r.y, r.w * 0.4f, r.h}, isWhite), 150);
    // Outside the button's middle there are no letters.
    Vec3 beside = img.at(static_cast<int>(r.x + r.w * 0.1f), static_cast<int>(r.y + r.h / 2));
    EXPECT_LT(beside.g, 0.5f);

    // The busy indicator spins in the lower right corner (below the brake button).
    EXPECT_GT(img.count({1165.f, 622.f, 90.f, 78.f},
                        [](Vec3 c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; }),
              30);
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, FingersHoldTheBrakeWhileAnotherDragsTheSlider) {
    World world;
    TestScene scene(world);
    const Rect b = scene.brakeObject->getComponent<UiRect>()->screenRect(1280.f, 720.f);
    const Rect s = scene.sliderObject->getComponent<UiRect>()->screenRect(1280.f, 720.f);
    auto& script = scene.recorder->script;
    script[2] = {finger(SDL_FINGERDOWN, 7, b.center())};
    script[4] = {finger(SDL_FINGERDOWN, 8, {s.x + s.w * 0.1f, s.center().y})};
    script[5] = {finger(SDL_FINGERMOTION, 8, {s.x + s.w * 0.5f, s.center().y})};
    script[6] = {finger(SDL_FINGERMOTION, 8, {s.x + s.w * 0.8f, s.center().y})};
    script[7] = {finger(SDL_FINGERUP, 8, {s.x + s.w * 0.8f, s.center().y})};
    script[9] = {finger(SDL_FINGERUP, 7, b.center())};
    DesktopOptions o;
    o.frames = 12;
    ASSERT_EQ(runDesktop(world, o), 0);
    const DeskRecorder& r = *scene.recorder;
    EXPECT_EQ(r.presses, 1);
    EXPECT_EQ(r.releases, 1);
    EXPECT_EQ(r.clicks, 1);  // lifted over the button
    EXPECT_TRUE(r.slidWhileBraking);
    EXPECT_GE(r.speedCalls, 3);
    EXPECT_NEAR(scene.slider->value, 84.f, 6.f);  // 80 % of the rect, less the handle's inset
    EXPECT_FLOAT_EQ(r.lastSpeed, scene.slider->value);
    EXPECT_FALSE(scene.brake->held);
}

TEST_F(WindowTest, KeysWorkTheSameWidgets) {
    World world;
    TestScene scene(world);
    auto& script = scene.recorder->script;
    script[2] = {key(SDL_KEYDOWN, SDLK_SPACE)};
    script[5] = {key(SDL_KEYUP, SDLK_SPACE), key(SDL_KEYDOWN, SDLK_F9)};
    script[6] = {key(SDL_KEYUP, SDLK_F9), key(SDL_KEYDOWN, SDLK_UP)};
    script[20] = {key(SDL_KEYUP, SDLK_UP)};
    DesktopOptions o;
    o.frames = 24;
    ASSERT_EQ(runDesktop(world, o), 0);
    const DeskRecorder& r = *scene.recorder;
    EXPECT_EQ(r.presses, 1);
    EXPECT_EQ(r.releases, 1);
    EXPECT_EQ(r.clicks, 0);  // a held key is a hold, not a tap
    EXPECT_TRUE(r.sawF9);
    // Up held for 14 frames of 1/60 s moves the slider by 14/180 of its range
    // (the whole range in 3 s).
    EXPECT_NEAR(scene.slider->value, 100.f * 14.f / 180.f, 1.5f);
    EXPECT_GE(r.speedCalls, 10);
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST_F(WindowTest, TheGameSetsTheResolutionAndFocusPausesIt) {
    World world;
    TestScene scene(world);
    auto device = std::make_shared<HeadlessDevice>();
    world.setService<Device>(device);
    scene.recorder->everyFrame = [&](int64_t frame) {
        if (frame == 2) device->setResolution(1024, 576, false);
    };
    auto& script = scene.recorder->script;
    script[4] = {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)};
    script[6] = {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)};
    Png img = shoot(world, "small.png", 12);
    EXPECT_EQ(img.w, 1024);
    EXPECT_EQ(img.h, 576);
    EXPECT_EQ(device->screenWidth(), 1024);
    // The X server may add focus changes of its own around the resize; each
    // loss is still followed by exactly one return, and play ends resumed.
    const auto& p = scene.recorder->pauses;
    ASSERT_GE(p.size(), 2u);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i], i % 2 == 0) << "call " << i;
    EXPECT_FALSE(p.back());
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunThroughQuit) {
    World world;
    TestScene scene(world);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    scene.recorder->script[3] = {quit};
    DesktopOptions o;
    o.frames = 500;
    ASSERT_EQ(runDesktop(world, o), 0);
    EXPECT_TRUE(world.quitRequested());
    EXPECT_LT(world.time().frameCount, 10);
}

// An interstitial on screen, shown by the simulated service with `countdown`
// seconds before it may be closed.
struct ShownInterstitial {
    SimulatedServices services;
    std::shared_ptr<InterstitialAd> ad;
    ShownInterstitial(World& world, double countdown) {
        auto config = SimulatedServicesConfig::immediate();
        config.ads.interstitialCountdownSeconds = countdown;
        services = installSimulatedServices(world, config);
        services.ads->loadInterstitial("unit", AdRequest{},
                                       [this](auto loaded, auto) { ad = loaded; });
        services.waitIdle();
    }
    void show() {
        if (ad) ad->show();
        services.waitIdle();
    }
    OverlayLayout layout() const {
        ConsentFormView none;
        none.visible = false;
        return layoutOverlays(services.ads->houseAds(), none, 1280.f, 720.f);
    }
};

TEST_F(WindowTest, AnInterstitialCoversTheGameWithItsCountdown) {
    World world;
    TestScene scene(world);
    ShownInterstitial shown(world, 30);
    ASSERT_TRUE(shown.ad);
    shown.show();
    Png img = shoot(world, "ad.png", 3);
    ASSERT_EQ(img.w, 1280);

    // The creative's ground where the sky and the box were, halfway down its darkening.
    const HouseAds ads = shown.services.ads->houseAds();
    ASSERT_TRUE(ads.fullScreenVisible);
    const Color bg = ads.fullScreen.background;
    for (Vec2 p : {Vec2{60.f, 360.f}, Vec2{1220.f, 360.f}}) {
        Vec3 c = img.at(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_NEAR(c.r, bg.r * 0.775f, 0.08f);
        EXPECT_NEAR(c.g, bg.g * 0.775f, 0.08f);
        EXPECT_NEAR(c.b, bg.b * 0.775f, 0.08f);
    }
    // The seconds left, in white, where the close button will be.
    const Rect x = shown.layout().close;
    EXPECT_FALSE(shown.layout().closeShown);
    EXPECT_GT(img.count(x, isWhite), 40);
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, TheInterstitialsCloseButtonWorksOnlyAfterTheCountdown) {
    World world;
    TestScene scene(world);
    ShownInterstitial shown(world, 0.3);
    ASSERT_TRUE(shown.ad);
    int64_t earlyTap = -1, lateTap = -1, closedAt = -1;
    bool visibleAfterEarlyTap = false;
    scene.recorder->everyFrame = [&](int64_t frame) {
        const HouseAds ads = shown.services.ads->houseAds();
        auto tap = [&] {
            const Vec2 close = shown.layout().close.center();
            SDL_Event d = finger(SDL_FINGERDOWN, 3, close), u = finger(SDL_FINGERUP, 3, close);
            SDL_PushEvent(&d);
            SDL_PushEvent(&u);
        };
        if (frame == 1) {
            shown.show();  // in the open window, so the countdown is still running at the first tap
        } else if (frame == 2) {
            tap();
            earlyTap = frame;
        } else if (frame == earlyTap + 2) {
            visibleAfterEarlyTap = ads.fullScreenVisible;
        } else if (earlyTap > 0 && frame > earlyTap + 2 && lateTap < 0 && ads.closeable) {
            tap();
            lateTap = frame;
        } else if (lateTap > 0 && !ads.fullScreenVisible && closedAt < 0) {
            closedAt = frame;
            world.quit();
        }
    };
    DesktopOptions o;
    o.frames = 3000;  // ends when the ad has closed, long after the countdown
    ASSERT_EQ(runDesktop(world, o), 0);
    EXPECT_TRUE(visibleAfterEarlyTap);
    ASSERT_GT(lateTap, 0);
    EXPECT_EQ(closedAt, lateTap + 1);  // the tap is routed at the next frame's start
    EXPECT_EQ(scene.recorder->clicks, 0);
}

TEST_F(WindowTest, TheScreenCaptureServiceSavesTheFrameAskedIn) {
    World world;
    TestScene scene(world);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "f9.png").string();
    bool asked = false;
    scene.recorder->everyFrame = [&](int64_t frame) {
        auto* capture = world.findService<ScreenCapture>();
        if (frame == 2 && capture) asked = capture->capture(path);
    };
    DesktopOptions o;
    o.frames = 4;
    ASSERT_EQ(runDesktop(world, o), 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(world.findService<ScreenCapture>(), nullptr);  // the window's own, gone with it
    Png img = load(path);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);
    EXPECT_GT(img.at(640, 4).b, 0.7f);  // the sky
    std::filesystem::remove_all(dir);
}

// The caller's work on the world runs on a second thread while the window
// opens, and the first frame shows what it built; work that fails ends the run
// before any frame.
TEST_F(WindowTest, TheFirstSceneLoadsWhileTheWindowOpens) {
    World world;
    std::optional<TestScene> scene;
    std::thread::id loader;
    DesktopOptions o;
    std::filesystem::create_directories(dir);
    o.screenshotPath = (dir / "loaded.png").string();
    o.frames = 2;
    o.whileOpening = [&] {
        loader = std::this_thread::get_id();
        scene.emplace(world);
        return true;
    };
    ASSERT_EQ(runDesktop(world, o), 0);
    EXPECT_NE(loader, std::this_thread::get_id());
    Png img = load(o.screenshotPath);
    ASSERT_EQ(img.w, 1280);
    EXPECT_GT(img.at(640, 4).b, 0.7f);  // the sky of the scene's camera
    EXPECT_GT(
        img.count(
            {560.f, 260.f, 160.f, 140.f}, [](Vec3 c) { return c.b > c.r + 0.1f && c.r < 0.3f; }, 2),
        300);  // its box

    World other;
    o.screenshotPath = (dir / "failed.png").string();
    o.whileOpening = [] { return false; };
    EXPECT_EQ(runDesktop(other, o), 2);
    EXPECT_FALSE(std::filesystem::exists(o.screenshotPath));
    std::filesystem::remove_all(dir);
}

// A play asked before the device has opened, or before its clip's samples are
// read, starts once both are there; a stop meanwhile drops it, and a held
// one-shot is dropped when it would come too late. No window: the dummy driver.
TEST_F(WindowTest, HeldPlaysStartOnceTheDeviceAndTheSamplesAreThere) {
    World world;
    auto backend = std::make_shared<SdlAudioBackend>(SdlAudioBackend::Open::OnAThread);
    world.setService<AudioBackend>(std::static_pointer_cast<AudioBackend>(backend));
    auto waiting = std::make_shared<AudioClip>();  // its samples not read yet
    waiting->name = "engine";
    auto source = [&](const char* name) -> AudioSource& {
        auto& s = world.createObject(name).addComponent<AudioSource>();
        s.playOnAwake = false;
        s.loop = true;
        s.clip = waiting;
        return s;
    };
    AudioSource& engine = source("Engine");
    AudioSource& horn = source("Horn");
    engine.play();
    horn.play();
    engine.playOneShot(waiting);
    EXPECT_EQ(backend->held(), 3u);
    horn.stop();
    EXPECT_EQ(backend->held(), 2u);

    for (int i = 0; i < 200 && !backend->ready(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        backend->poll();
    }
    ASSERT_TRUE(backend->ready());
    ASSERT_FALSE(backend->silent());
    EXPECT_EQ(backend->started(), 0);  // open, but the clip is still empty
    EXPECT_EQ(backend->held(), 2u);

    std::this_thread::sleep_for(std::chrono::duration<double>(SdlAudioBackend::kHoldSeconds));
    auto made = synthesizeClip("engine");
    waiting->samples = made->samples;
    waiting->lengthSeconds = made->lengthSeconds;
    backend->poll();
    EXPECT_EQ(backend->started(), 1);  // the loop, not the one-shot that came too late
    EXPECT_EQ(backend->held(), 0u);
    engine.stop();
}

}  // namespace
}  // namespace ih::desktop::test
