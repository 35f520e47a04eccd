// Pictures of the passenger driving HUD at the window shapes players use: the
// desktop's usual 1280x720, 1920x1080 on a smaller screen with no window
// manager to fit the window to it, and a phone's 19.5:9. Each starts level 1,
// closes its instructions and saves the frame once the HUD is up (into
// <build>/shots, to look at), then checks every control lies inside the
// picture and clear of the ad banners, also paused with both banners up (the
// walking pads are checked in every play, Play.cpp). One short scene start
// each, so they cost little of the window pass.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Play.h"
#include "app/desktop/Ui/AdOverlay.h"
#include "app/desktop/Ui/UiLayout.h"
#include "engine/render/ScreenCapture.h"
#include "engine/services/Device.h"
#include "engine/services/ads/HouseAds.h"
#include "engine/services/ads/SimulatedAdService.h"

namespace ih::desktop::test {
namespace {

const char* const kHud = "/SampleScene/UI/HUD";
const char* const kPause = "/SampleScene/UI/HUD/Pause";
const char* const kResume = "/SampleScene/UI/Overlay/PausePanel/Resume";
const Panel kPanel{"/SampleScene/UI/HUD/SpeedSlider", "/SampleScene/UI/HUD/Brake",
                   "/SampleScene/UI/HUD/Speed2x", "/SampleScene/Trains/Train0/Locomotive"};

struct Shape {
    const char* name;
    int width, height;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

bool under(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

struct Placed {
    std::string path;
    Rect rect;
};

// What the HUD shows at the moment of the picture.
struct Seen {
    Vec2 size;
    std::vector<Placed> controls;  // buttons and sliders of the HUD on screen
    OverlayLayout ads;             // the banners the ads show now
};

Seen look(World& w) {
    Seen s;
    s.size = screenSize(w);
    const SceneObject& hud = need(w, kHud);
    for (const UiWidget& u : layoutWidgets(w, s.size.x, s.size.y))
        if ((u.button || u.slider) && under(u.object, &hud))
            s.controls.push_back({u.object->path(), u.rect});
    HouseAds ads;
    if (auto* service = w.findService<SimulatedAdService>()) ads = service->houseAds();
    ConsentFormView none;
    none.visible = false;
    s.ads = layoutOverlays(ads, none, s.size.x, s.size.y);
    return s;
}

// Passenger level 1 by mouse up to its driving panel: the instructions closed and
// the boarding skipped (it takes its time; the HUD comes up once it is skipped).
Moves toTheDrivingPanel() {
    Moves m{handsNamed("mouse"), kPanel, {}};
    m.press("instructions OK", kInstructionsOk, {}, 3.0);
    m.add({until(
        "instructions closed", [](World& w) { return !showing(w, kInstructionsOk); }, 1.0)});
    m.press("skip", kSkip);
    m.add({until(
        "the panel up", [](World& w) { return pressable(w, kPanel.brake); }, 3.0)});
    return m;
}

class HudShot : public PlayFixture, public ::testing::WithParamInterface<Shape> {};

TEST_P(HudShot, EveryControlInsideThePictureAndClearOfAdsAndPad) {
    const Shape& shape = GetParam();
    const std::filesystem::path dir = IH_SHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / (std::string("hud-") + shape.name + ".png")).string();
    std::filesystem::remove(file);

    start("SampleScene", 1);
    Moves m = toTheDrivingPanel();
    Seen seen;
    m.add({act("picture",
               [&](World& w) {
                   seen = look(w);
                   auto* capture = w.findService<ScreenCapture>();
                   ASSERT_NE(capture, nullptr);
                   capture->capture(file);
               }),
           waitSeconds(0.1)});
    // Paused, the banners may come up (as the game's pause does once its ads
    // have loaded): the panel's controls stay clear of both.
    std::vector<std::string> paused;
    bool bannersUp = false;
    std::vector<std::shared_ptr<BannerView>> banners;
    m.press("pause", kPause);
    m.add({until(
               "the pause panel up", [](World& w) { return pressable(w, kResume); }, 2.0),
           act("banners",
               [&](World& w) {
                   auto& ads = *w.findService<SimulatedAdService>();
                   for (auto [size, at] :
                        {std::pair{BannerSize::AdaptiveFullWidth, AdPosition::Top},
                         std::pair{BannerSize::MediumRectangle, AdPosition::BottomLeft}}) {
                       banners.push_back(ads.createBanner("test", size, at));
                       banners.back()->load(AdRequest{});
                       banners.back()->show();
                   }
               }),
           until(
               "the banners up",
               [](World& w) {
                   const HouseAds a = w.findService<SimulatedAdService>()->houseAds();
                   return a.topBannerVisible && a.rectangleVisible;
               },
               3.0),
           act("under the banners", [&](World& w) {
               bannersUp = true;
               paused = underShownBanners(w);
               for (auto& b : banners) b->destroy();
           })});
    setenv("IH_PLAY_SIZE",
           (std::to_string(shape.width) + "x" + std::to_string(shape.height)).c_str(), 1);
    play(std::move(m.steps));
    unsetenv("IH_PLAY_SIZE");

    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // The picture fills the window exactly, whatever the screen around it.
    EXPECT_EQ(seen.size.x, static_cast<float>(shape.width));
    EXPECT_EQ(seen.size.y, static_cast<float>(shape.height));
    ASSERT_GE(seen.controls.size(), 8u) << "the driving panel's controls are on screen";
    // Banners come up with the panels that stop play, never over the drive.
    EXPECT_FALSE(seen.ads.topBanner || seen.ads.rectangle) << "banners while driving";
    EXPECT_TRUE(bannersUp);
    for (const std::string& path : paused) ADD_FAILURE() << path << " is under a banner, paused";
    const Rect picture{0.f, 0.f, seen.size.x, seen.size.y};
    for (const Placed& c : seen.controls) {
        SCOPED_TRACE(c.path);
        EXPECT_GE(c.rect.x, picture.x);
        EXPECT_GE(c.rect.y, picture.y);
        EXPECT_LE(c.rect.x + c.rect.w, picture.w);
        EXPECT_LE(c.rect.y + c.rect.h, picture.h);
        EXPECT_FALSE(seen.ads.topBanner && overlap(c.rect, seen.ads.banner))
            << "under the top banner";
        EXPECT_FALSE(seen.ads.rectangle && overlap(c.rect, seen.ads.box))
            << "under the rectangle ad";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudShot,
                         ::testing::Values(Shape{"desktop", 1280, 720}, Shape{"fullhd", 1920, 1080},
                                           Shape{"phone", 2340, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

// The same standing start drawn at the highest, the lowest and again the
// highest quality, a few frames apart: the low picture draws less far (the fog
// closes in) and casts no shadows, so a good share of its pixels differ.
// Saved as quality-*.png in <build>/shots.
class QualityShots : public PlayFixture {};

TEST_F(QualityShots, TheLowestAndHighestLevelsLookDifferent) {
    const std::filesystem::path dir = IH_SHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::string low = (dir / "quality-0.png").string(),
                      high = (dir / "quality-5.png").string(),
                      again = (dir / "quality-5-again.png").string();
    start("SampleScene", 1);
    Moves m = toTheDrivingPanel();
    m.add({waitSeconds(1.5)});  // the chase camera settles behind the standing train
    for (auto [level, file] : {std::pair{5, high}, std::pair{0, low}, std::pair{5, again}}) {
        m.add({act("quality",
                   [level = level](World& w) { w.findService<Device>()->setQualityLevel(level); }),
               waitSeconds(0.1),
               act("picture",
                   [file = file](World& w) { w.findService<ScreenCapture>()->capture(file); }),
               waitSeconds(0.1)});
    }
    setenv("IH_PLAY_SIZE", "1280x720", 1);
    play(std::move(m.steps));
    unsetenv("IH_PLAY_SIZE");

    auto differing = [](const std::string& one, const std::string& other) {
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        const std::vector<unsigned char> a = readPicture(one, w1, h1),
                                         b = readPicture(other, w2, h2);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a.size(), b.size());
        if (a.empty() || a.size() != b.size()) return 0.0;
        size_t n = 0;
        for (size_t i = 0; i + 2 < a.size(); i += 3) {
            int d = 0;
            for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int{a[i + c]} - int{b[i + c]}));
            if (d > 24) ++n;
        }
        return static_cast<double>(n) / static_cast<double>(a.size() / 3);
    };
    // The same level twice gives (nearly) the same picture, so what differs
    // between the levels is the quality's doing.
    // The birds, the mill, the traffic and their shadows move meanwhile.
    EXPECT_LT(differing(high, again), 0.04);
    const double byQuality = differing(low, high);
    EXPECT_GT(byQuality, 0.08);
    std::printf("quality 0 and 5 differ in %.1f %% of the pixels\n", byQuality * 100.0);
}

}  // namespace
}  // namespace ih::desktop::test
