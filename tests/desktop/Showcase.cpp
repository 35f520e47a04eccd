// The pictures that show what the game looks like, taken in the window at
// 960x540 and saved into <build>/shots/showcase (ctest test window.showcase,
// one process): the main menu, the garage with each of its trains (browsed
// with the garage's own Next button), and every passenger level at its start
// (instructions read, boarding skipped, the driving panel up) and at its
// platform (its finish, for the level that ends at a barrier).
//
// A train is brought to its platform by moving its cars along the track to
// where a stop leaves them, as the physics binds a car moved by the game
// again where it stands, instead of driving there: a drive costs a minute
// of frames a level, the move a second.
//
// Each picture is checked for what can be checked cheaply: it is drawn (many
// colours, none filling it), and the train's livery colour is on screen where
// the train stands (around the projected place of its cars). Level 1 is taken at
// the top quality, where the sun casts shadows from a depth map, and once more at
// the default (blobs under the cars only): the ground where the train's shadow
// falls must be darker in the first. Looking at the pictures proves the rest.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "Play.h"
#include "app/desktop/Gfx/SceneWalk.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/kits/WalkerInput.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/TrackPiece.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/services/Device.h"
#include "engine/services/ads/ConsentService.h"
#include "game/front/Menu.h"
#include "game/passenger/track/Thirdpersontracker.h"
#include "game/train/DrivingReadout.h"
#include "game/train/TrainController_v3.h"

namespace ih::desktop::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 960, kHeight = 540;
const char* const kSize = "960x540";

fs::path shotDir() {
    const fs::path dir = fs::path(IH_SHOT_DIR) / "showcase";
    fs::create_directories(dir);
    return dir;
}

/// Waits for the camera on screen to come to rest (it glides to a new
/// viewpoint, or follows a train that was moved): moved less than a
/// centimetre a frame for a few frames running, or `within` seconds at most
/// (a camera that circles the train never rests).
Step cameraSettled(double within) {
    struct Track {
        Vec3 last{0.f};
        int still = -1;  // frames at rest; -1 before the first look
        int64_t frames = 0;
    };
    auto t = std::make_shared<Track>();
    const auto most = static_cast<int64_t>(within * kFps);
    return {"the camera at rest",
            [t, most](World& w) {
                Camera* cam = Camera::current(w);
                if (!cam) return ++t->frames >= most;
                const Vec3 p = cam->object().position();
                const bool rest = t->still >= 0 && glm::length(p - t->last) < 0.01f;
                t->still = rest ? t->still + 1 : 0;
                t->last = p;
                return t->still >= 3 || ++t->frames >= most;
            },
            within + 1.0};
}

// --- what a picture must show --------------------------------------------------------

struct Hsv {
    float h = 0.f, s = 0.f, v = 0.f;  // degrees, 0..1, 0..1
};

Hsv hsv(float r, float g, float b) {
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    Hsv out;
    out.v = hi;
    out.s = hi > 0.f ? d / hi : 0.f;
    if (d <= 0.f) return out;
    if (hi == r) out.h = 60.f * std::fmod((g - b) / d + 6.f, 6.f);
    else if (hi == g) out.h = 60.f * ((b - r) / d + 2.f);
    else out.h = 60.f * ((r - g) / d + 4.f);
    return out;
}

// A pixel painted in the livery, lit or shaded: strongly coloured, of about its
// hue. The light, the livery texture and the fog move the hue a little (a
// yellow draws orange under the garage's light); the sky's horizon and the
// turntables' paint are paler, the grass some 30 degrees from the green.
bool liveryPixel(const unsigned char* p, const Hsv& livery) {
    const Hsv c = hsv(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
    const float dh = std::abs(c.h - livery.h);
    return c.s >= 0.7f && c.v >= 0.08f && std::min(dh, 360.f - dh) <= 25.f;
}

/// Where a car's body lands in the picture: the centre of its projected place
/// (nothing when it is behind the camera or off the picture).
struct OnScreen {
    std::string what;
    float x = 0.f, y = 0.f;
};

struct Picture {
    std::string file;
    std::string what;
    Color livery{0.f};                  // the train's colour, alpha 0 for none
    std::vector<OnScreen> trainAt;      // its cars' places on screen when taken
    std::string sunless;                // the same view without the sun's map, when asked
    std::vector<std::string> failures;  // found while taking it
};

std::vector<OnScreen> projectCars(World& w, const std::vector<SceneObject*>& cars) {
    const Vec2 size = screenSize(w);
    View view;
    std::vector<OnScreen> out;
    if (!buildView(w, static_cast<int>(size.x), static_cast<int>(size.y),
                   QualitySettings::forLevel(Device::kMaxQuality), view))
        return out;
    for (SceneObject* car : cars) {
        const glm::vec4 clip = view.projection * view.view * glm::vec4(car->position(), 1.f);
        if (clip.w <= 0.1f) continue;
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * size.x;
        const float y = (0.5f - clip.y / clip.w * 0.5f) * size.y;
        if (x < 0.f || y < 0.f || x >= size.x || y >= size.y) continue;
        out.push_back({car->path(), x, y});
    }
    return out;
}

// The colour the renderer paints the livery parts with.
Color liveryOf(SceneObject& body) {
    auto* r = body.getComponent<Renderer>();
    const Material* m = r ? r->drawnMaterial() : nullptr;
    if (!m) throw std::runtime_error(body.path() + " has no painted renderer");
    return m->color;
}

// Checks a saved picture: drawn at the window's size with colours enough, and,
// for a train, its livery around where its cars stand.
void checkPicture(const Picture& p) {
    SCOPED_TRACE(p.what + ": " + p.file);
    for (const std::string& f : p.failures) ADD_FAILURE() << f;
    int w = 0, h = 0;
    const std::vector<unsigned char> px = readPicture(p.file, w, h);
    ASSERT_FALSE(px.empty()) << "no picture";
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // A failed or empty draw is the clear colour with perhaps a panel on it: a
    // drawn scene has hundreds of colours (by 4 bits a channel) and no one of
    // them covers most of it (a wide field of grass may take half).
    std::map<int, size_t> colours;
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        ++colours[(px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4];
    size_t most = 0;
    for (const auto& [c, n] : colours) most = std::max(most, n);
    EXPECT_GE(colours.size(), 100u) << "few colours";
    EXPECT_LT(static_cast<double>(most) / static_cast<double>(px.size() / 3), 0.8)
        << "one colour covers most of the picture";
    if (p.livery.a <= 0.f) return;

    // The livery's hue in the squares around the cars' places on screen (a
    // car is a few dozen pixels long at the distances the cameras keep): a
    // train drawn there takes 5 to 35 % of them, another livery's under 2 %.
    ASSERT_FALSE(p.trainAt.empty()) << "no car of the train is on screen";
    const Hsv livery = hsv(p.livery.r, p.livery.g, p.livery.b);
    const int half = h / 8;
    size_t painted = 0, looked = 0;
    for (const OnScreen& at : p.trainAt) {
        const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
        for (int y = std::max(0, cy - half); y < std::min(h, cy + half); ++y)
            for (int x = std::max(0, cx - half); x < std::min(w, cx + half); ++x) {
                ++looked;
                painted += liveryPixel(&px[(static_cast<size_t>(y) * w + x) * 3], livery);
            }
    }
    const double share = static_cast<double>(painted) / static_cast<double>(looked);
    std::printf("showcase: %s: the livery on %.1f %% around the train\n", p.what.c_str(),
                share * 100);
    EXPECT_GE(share, 0.03) << "the livery (hue " << livery.h << ") covers " << share * 100
                           << " % around the train's cars, first at " << p.trainAt.front().x << ","
                           << p.trainAt.front().y;
    if (p.sunless.empty()) return;

    // The sun's shadows around the train (its own on the ballast, the canopy's on
    // the platform): there a good share of the pixels is darker than in the same
    // view without the sun's map (where only blobs lie under the cars, hidden by
    // them). Without shadows the two differ by a few far details only.
    int sw = 0, sh = 0;
    const std::vector<unsigned char> sunless = readPicture(p.sunless, sw, sh);
    ASSERT_FALSE(sunless.empty()) << "no picture " << p.sunless;
    ASSERT_EQ(sw, w);
    ASSERT_EQ(sh, h);
    auto brightness = [](const unsigned char* c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; };
    size_t darker = 0, compared = 0;
    for (const OnScreen& at : p.trainAt) {
        const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
        for (int y = std::max(0, cy - half); y < std::min(h, cy + half); ++y)
            for (int x = std::max(0, cx - half); x < std::min(w, cx + half); ++x) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 3;
                ++compared;
                darker += brightness(&px[i]) < 0.8 * brightness(&sunless[i]);
            }
    }
    const double shaded = static_cast<double>(darker) / static_cast<double>(compared);
    std::printf("showcase: %s: %.1f %% around the train darker with the sun's shadows\n",
                p.what.c_str(), shaded * 100);
    EXPECT_GE(shaded, 0.03) << "no sun shadow around the train: " << shaded * 100
                            << " % of the pixels darker than without the sun's map";
}

// --- the camera and the takes --------------------------------------------------------

class Showcase : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        setenv("IH_PLAY_SIZE", kSize, 1);
    }
    void TearDown() override {
        unsetenv("IH_PLAY_SIZE");
        PlayFixture::TearDown();
    }

    /// A step that saves the window as `name`.png, noting the train's cars
    /// (`cars`) and the colour of `body` (may be null: no train to look for).
    /// It ends a frame later, once the picture is written: the next step's
    /// moves show in the next frame only.
    Step take(std::string name, std::string what,
              std::function<std::vector<SceneObject*>(World&)> cars = {},
              std::function<SceneObject*(World&)> body = {}, std::string sunless = {}) {
        auto asked = std::make_shared<bool>(false);
        return {"picture " + name, [this, asked, name, what, cars, body, sunless](World& w) {
                    if (*asked) return true;
                    *asked = true;
                    Picture p;
                    p.file = (shotDir() / (name + ".png")).string();
                    p.what = what;
                    fs::remove(p.file);
                    if (body) p.livery = liveryOf(*body(w));
                    if (cars) p.trainAt = projectCars(w, cars(w));
                    if (!sunless.empty()) p.sunless = (shotDir() / (sunless + ".png")).string();
                    auto* capture = w.findService<ScreenCapture>();
                    if (!capture || !capture->capture(p.file)) p.failures.push_back("not captured");
                    pictures_.push_back(std::move(p));
                    return false;
                }};
    }

    void checkPictures() {
        for (const Picture& p : pictures_) checkPicture(p);
    }

private:
    std::vector<Picture> pictures_;
};

// --- the menu and the garage ---------------------------------------------------------

const char* const kTitlePlay = "/Canvas/Title/Play";
const char* const kCareer = "/Canvas/ModeSelection/Career";
const char* const kGarageNext = "/Canvas/Garage/Next";
constexpr int kGarageTrains = 4;

std::string turntable(int i) { return "/Garage/Turntable" + std::to_string(i); }

TEST_F(Showcase, MainMenuAndEveryTrainOfTheGarage) {
    const Hands& mouse = handsNamed("mouse");
    start("MainMenu", std::nullopt, Device::kDefaultQuality);
    // Started on the menu itself, a fresh store may still ask for consent.
    auto asked = [](World& w) {
        auto* c = w.findService<SimulatedConsentService>();
        return c && c->formView().visible;
    };
    std::vector<Step> steps{
        until(
            "the title or the consent form",
            [asked](World& w) { return asked(w) || pressable(w, kTitlePlay); }, 5.0),
        act("decline personalised ads",
            [asked, &mouse](World& w) {
                if (asked(w)) mouse.declineConsent(w);
            }),
        until(
            "the title", [](World& w) { return pressable(w, kTitlePlay); }, 3.0),
        cameraSettled(2.0), take("menu", "the main menu")};
    Moves m{mouse, {}, std::move(steps)};
    m.press("Play", kTitlePlay);
    m.press("Career", kCareer);
    m.add({until(
        "the garage", [](World& w) { return pressable(w, kGarageNext); }, 3.0)});
    for (int i = 0; i < kGarageTrains; ++i) {
        if (i > 0) {
            m.press("next train", kGarageNext);
            // The menu camera would glide there for two seconds: it is put at
            // the end of its glide, the browsed train's viewpoint.
            m.add({act("the camera at train " + std::to_string(i), [i](World& w) {
                auto* menu = w.findObjectOfType<game::Menu>();
                if (!menu || menu->browsedTrain() != i)
                    throw std::runtime_error("the garage does not show train " + std::to_string(i));
                const SceneObject& view = *menu->Cameratrain[i];
                menu->Cameralerp->setPosition(view.position());
                menu->Cameralerp->setRotation(view.rotation());
            })});
        }
        const std::string table = turntable(i);
        auto cars = [table](World& w) {
            return std::vector<SceneObject*>{&need(w, table + "/Engine"),
                                             &need(w, table + "/Coach")};
        };
        auto body = [table](World& w) { return &need(w, table + "/Engine"); };
        m.add({cameraSettled(1.0), take("garage-" + std::to_string(i),
                                        "garage train " + std::to_string(i), cars, body)});
    }
    play(std::move(m.steps));
    if (HasFatalFailure()) return;
    checkPictures();
}

// --- the passenger levels ------------------------------------------------------------

const char* const kScene = "SampleScene";
const char* const kTrain = "/SampleScene/Trains/Train0";
const char* const kLocomotive = "/SampleScene/Trains/Train0/Locomotive";
const char* const kBrake = "/SampleScene/UI/HUD/Brake";

std::string levelPath(int level) {
    return std::string("/SampleScene/Levels/Level") + std::to_string(level);
}

// The train's cars, front first (the locomotive and its coaches, in the order
// the scene lists them).
std::vector<SceneObject*> trainCars(World& w) {
    std::vector<SceneObject*> cars;
    for (SceneObject* c : need(w, kTrain).children())
        if (c->getComponent<RailCar>() && c->activeInHierarchy()) cars.push_back(c);
    return cars;
}

SceneObject* locomotiveBody(World& w) { return &need(w, std::string(kLocomotive) + "/Body"); }

/// Where a level's train is pictured at its end: the locomotive `ahead`
/// metres along the track past `anchor` (the stop zone, the platform, or the
/// finish barrier it must halt before).
struct StandPlace {
    const char* anchor;
    float ahead;
};

StandPlace standPlace(World& w, int level) {
    const std::string root = levelPath(level);
    // Inside the stop zone, near its far end: the coaches stand along the platform.
    if (w.findPath(root + "/PlatformStop")) return {"/PlatformStop", 25.f};
    if (w.findPath(root + "/Platform")) return {"/Platform", 30.f};
    if (w.findPath(root + "/FinishBarrier")) return {"/FinishBarrier", -20.f};
    throw std::runtime_error("level " + std::to_string(level) + " has no platform or finish");
}

// The piece of the level's track nearest `world` (of those in service, or of
// all), and how far along it that point lies.
TrackPiece& nearestTrack(World& w, int level, Vec3 world, float& distance, bool inService = true) {
    TrackPiece* best = nullptr;
    float bestGap = 1e30f;
    for (TrackPiece* t : need(w, levelPath(level)).getComponentsInChildren<TrackPiece>(true)) {
        if (inService && !t->isLive()) continue;
        float gap = 0.f;
        const float d = t->nearestDistance(world, &gap);
        if (gap < bestGap) best = t, bestGap = gap, distance = d;
    }
    if (!best) throw std::runtime_error("no track in service");
    return *best;
}

// Whether the line past a level's points leads to where its train is pictured:
// the piece under that place is in service.
bool lineOpenTo(World& w, int level, const StandPlace& place) {
    float at = 0.f;
    const Vec3 anchor = need(w, levelPath(level) + place.anchor).position();
    return nearestTrack(w, level, anchor, at, false).isLive();
}

/// Moves every car of the standing train along the track so the locomotive
/// stands at `place`: each keeps its distance behind the one in front and its
/// height over the centre line. Returns where the locomotive is put.
Vec3 moveTrainTo(World& w, int level, const StandPlace& place) {
    const Vec3 anchor = need(w, levelPath(level) + place.anchor).position();
    float at = 0.f;
    TrackPiece& track = nearestTrack(w, level, anchor, at);
    at += place.ahead;
    const std::vector<SceneObject*> cars = trainCars(w);
    if (cars.empty()) throw std::runtime_error("the train has no cars");
    Vec3 front = cars.front()->position(), loco{0.f};
    float behind = 0.f;
    for (size_t i = 0; i < cars.size(); ++i) {
        SceneObject& car = *cars[i];
        RailCar& rail = *car.getComponent<RailCar>();
        if (!rail.onTrack()) throw std::runtime_error(car.path() + " is not on the track");
        if (i > 0) behind += glm::length(car.position() - front);
        front = car.position();
        const float height = car.position().y - rail.track()->pointAt(rail.distanceOnTrack()).y;
        const float d = at - behind;
        const Vec3 p = track.pointAt(d) + Vec3{0.f, height, 0.f};
        car.setPosition(p);
        car.setRotation(glm::rotation(Vec3{0.f, 0.f, 1.f}, track.tangentAt(d)));
        rail.rebind();
        if (i == 0) loco = p;
    }
    return loco;
}

class PassengerShowcase : public Showcase, public ::testing::WithParamInterface<int> {};

void snapFollowCameras(World& w) {
    for (SmoothFollowCamera* c : w.findObjectsOfType<SmoothFollowCamera>())
        if (c->isLive()) c->snap();
}

// The points a level's line needs set for its platform, as its player sets
// them (the HUD's junction buttons); "" where the line has none to set.
const char* pointsFor(int level) {
    switch (level) {
        case 4: return "/SampleScene/UI/HUD/JunctionButtons/LeftButton";
        case 11: return "/SampleScene/UI/HUD/JunctionButtons/RightButton";
        default: return "";
    }
}

// The walking driver's level opens on foot: the driver is put on the goals
// its tracker names (the ticket point, then the way back to the train), whose
// triggers take the level on as a walk there would, until the walk is over.
void walkBackToTheCab(Moves& m, int level) {
    const std::string walk = levelPath(level) + "/Walk";
    const std::string driver = walk + "/Driver";
    auto goal = [level, driver](World& w, bool second) -> SceneObject& {
        auto* t = need(w, driver).getComponent<game::Thirdpersontracker>();
        if (!t) throw std::runtime_error(driver + " has no goals");
        SceneObject* g = (second ? t->Secondcollider : t->firstcollider)[level - 1].get();
        if (!g) throw std::runtime_error("no walking goal for level " + std::to_string(level));
        return *g;
    };
    m.add(
        {act("the driver at the ticket point",
             [driver, goal](World& w) { need(w, driver).setPosition(goal(w, false).position()); }),
         until(
             "the way back shown",
             [driver, goal](World& w) {
                 return goal(w, true).activeInHierarchy() && !goal(w, false).activeInHierarchy() &&
                        need(w, driver).getComponent<WalkerInput>()->enabled();
             },
             4.0),
         act("the driver back at the train",
             [driver, goal](World& w) { need(w, driver).setPosition(goal(w, true).position()); }),
         until(
             "back in the cab", [walk](World& w) { return !showing(w, walk); }, 4.0)});
}

TEST_P(PassengerShowcase, AtTheStartAndAtThePlatform) {
    const int level = GetParam();
    const std::string name = "passenger-" + std::to_string(level);
    const std::string title = "level " + std::to_string(level);
    // Level 1 at the top quality, with the sun's shadow map; the others at the default.
    const bool top = level == 1;
    World& world = start(kScene, level, top ? Device::kMaxQuality : Device::kDefaultQuality);
    Moves m{handsNamed("mouse"), {}, {}};
    m.press("instructions OK", kInstructionsOk, {}, 3.0);
    m.add({until(
        "instructions closed", [](World& w) { return !showing(w, kInstructionsOk); }, 1.0)});
    if (world.findPath(levelPath(level) + "/Walk/Driver")) walkBackToTheCab(m, level);
    m.press("skip the boarding", kSkip);
    m.add({until(
        "the driving panel", [](World& w) { return pressable(w, kBrake); }, 3.0)});
    m.add({until(
               "the driving panel", [](World& w) { return pressable(w, kBrake); }, 3.0),
           act("the camera behind the train", snapFollowCameras), cameraSettled(1.0),
           take(name + "-start", title + " at its start", trainCars, locomotiveBody,
                top ? name + "-start-blobs" : "")});
    if (top) {
        // The same view at the default quality, the sun's map off; then back.
        auto quality = [](int level) {
            return [level](World& w) {
                auto* device = w.findService<Device>();
                if (!device) throw std::runtime_error("no device to set the quality on");
                device->setQualityLevel(level);
            };
        };
        m.add({act("the default quality", quality(Device::kDefaultQuality)), waitSeconds(0.1),
               take(name + "-start-blobs", title + " at its start, blob shadows"),
               act("the top quality again", quality(Device::kMaxQuality))});
    }
    if (*pointsFor(level)) {
        // The points follow the buttons while the train stands in the zone
        // before them: the train is put there first.
        m.press("the points", pointsFor(level));
        m.add({act("the train at the points",
                   [level](World& w) {
                       moveTrainTo(w, level, {"/Junction", 0.f});
                   }),
               until(
                   "the line to the platform in service",
                   [level](World& w) { return lineOpenTo(w, level, standPlace(w, level)); }, 2.0)});
    }
    auto target = std::make_shared<Vec3>(0.f);
    auto stop = std::make_shared<float>(1e9f);
    m.add(
        {act("the train to its platform",
             [level, target](World& w) { *target = moveTrainTo(w, level, standPlace(w, level)); }),
         until(
             "the train stands there",
             [target](World& w) {
                 SceneObject& loco = need(w, kLocomotive);
                 auto* c = loco.getComponent<game::TrainController_v3>();
                 return loco.getComponent<RailCar>()->onTrack() && c->Speed_KPH() == 0.f &&
                        glm::length(loco.position() - *target) < 1.f;
             },
             2.0),
         // The chase camera would catch up over a second or two.
         act("the camera behind the train", snapFollowCameras), cameraSettled(1.0),
         take(name + "-platform", title + " at its platform", trainCars, locomotiveBody),
         // Where the level has a stop zone, the driving panel's own reading
         // says the train stands in it.
         act("the readout", [stop](World& w) {
             if (auto* r = w.findObjectOfType<game::DrivingReadout>()) *stop = r->stopDistance;
         })});
    play(std::move(m.steps), {"PullSignal Script"});
    if (HasFatalFailure()) return;
    checkPictures();
    if (world.findPath(levelPath(level) + "/PlatformStop")) {
        EXPECT_LT(*stop, 0.f) << "the panel does not count the train at its stop";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PassengerShowcase, ::testing::Values(1, 2, 4, 7, 9, 11, 13),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "L" + std::to_string(info.param);
                         });

// --- the memory budget ---------------------------------------------------------------

// A figure of this process's /proc/self/status ("VmHWM", "VmRSS"), in kB; 0 when
// the system has none.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return 0;
}

// The busiest scene's window (the race's night stage: two trains, its lamps, the
// scenery of every stage; bench/desktop/memory.sh measures every scene) stays
// within 200 MB resident at 1280x720, the software renderer's own share
// included. Run alone in its process (ctest test window.memory), the peak of
// the process is the game's.
class MemoryBudget : public PlayFixture {};

TEST_F(MemoryBudget, TheBusiestSceneStaysWithinTwoHundredMegabytes) {
    constexpr long kBudgetKb = 200 * 1024;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is no player's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's shadow memory is no player's";
#endif
#endif
    if (statusKb("VmHWM") == 0) GTEST_SKIP() << "no /proc/self/status here";
    start("TrainRacescene", 9, Device::kMaxQuality);
    setenv("IH_PLAY_SIZE", "1280x720", 1);
    // Long enough for the peak bench/desktop/memory.sh finds in its ten seconds: the
    // lamps, the rival and the far scenery come into view, each with its shaders.
    play({waitSeconds(5.0)});
    unsetenv("IH_PLAY_SIZE");
    const long peak = statusKb("VmHWM");
    std::printf("memory: peak resident set %.1f MB\n", static_cast<double>(peak) / 1024.0);
    EXPECT_LE(peak, kBudgetKb) << "peak resident set " << peak << " kB";
}

}  // namespace
}  // namespace ih::desktop::test
