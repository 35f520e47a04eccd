// The game played in a real window (under Xvfb through run_window.sh): the
// scenes from assets/ started the way the program starts them, driven only by
// SDL events (keys, mouse, fingers) on the desktop loop's fixed 60 Hz clock,
// so every run plays the same frames.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Boot.h"
#include "app/desktop/Desktop.h"
#include "app/desktop/Input/Bindings.h"
#include "app/desktop/Ui/AdOverlay.h"
#include "app/desktop/Ui/UiLayout.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/render/ScreenCapture.h"
#include "engine/services/ads/ConsentService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "game/train/TrainController_v3.h"

namespace ih::desktop::test {
namespace {

constexpr int kFps = 60;  // the desktop loop's fixed step when it runs a set number of frames

const char* const kHud = "/SampleScene/UI/HUD";
const char* const kSlider = "/SampleScene/UI/HUD/SpeedSlider";
const char* const kBrake = "/SampleScene/UI/HUD/Brake";
const char* const kComplete = "/SampleScene/UI/Overlay/Complete";
const char* const kInstructionsOk = "/SampleScene/UI/Overlay/Instructions/Ok";
const char* const kLoco = "/SampleScene/Trains/Train0/Locomotive";

SceneObject& need(World& w, std::string_view path) {
    SceneObject* o = w.findPath(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
}

// The window's drawing size, where the widgets are laid out. (The game's own
// idea of the screen can differ: a full-screen resolution it asks for is drawn
// scaled up to the whole window.)
Vec2 screenSize(World&) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    if (w <= 0 || h <= 0) throw std::runtime_error("no window");
    return {static_cast<float>(w), static_cast<float>(h)};
}

Rect rectOf(World& w, std::string_view path) {
    const Vec2 s = screenSize(w);
    return need(w, path).getComponent<UiRect>()->screenRect(s.x, s.y);
}

/// The screen point of a widget's centre in the window as it is now.
Vec2 centre(World& w, std::string_view path) { return rectOf(w, path).center(); }

/// Where a pointer puts a vertical slider's handle for `value` (its travel is
/// inset by the handle's radius, as the painter draws it).
Vec2 sliderPoint(World& w, std::string_view path, float value) {
    const Rect r = rectOf(w, path);
    const Slider& s = *need(w, path).getComponent<Slider>();
    const float inset = std::max(6.f, r.w * 0.48f);
    const float t = (value - s.minValue) / (s.maxValue - s.minValue);
    return {r.x + r.w / 2.f, r.y + r.h - inset - t * (r.h - 2.f * inset)};
}

bool showing(World& w, std::string_view path) {
    SceneObject* o = w.findPath(path);
    return o && o->activeInHierarchy();
}

bool pressable(World& w, std::string_view path) {
    SceneObject* o = w.findPath(path);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    return b && b->acceptsInput();
}

float sliderValue(World& w) { return need(w, kSlider).getComponent<Slider>()->value; }
float speedKph(World& w) { return need(w, kLoco).getComponent<game::TrainController_v3>()->Speed_KPH(); }

void push(SDL_Event e) { SDL_PushEvent(&e); }

SDL_Event key(bool down, SDL_Keycode k) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    return e;
}

SDL_Event mouse(Uint32 type, Vec2 p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(p.x);
        e.motion.y = static_cast<Sint32>(p.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(p.x);
        e.button.y = static_cast<Sint32>(p.y);
    }
    return e;
}

SDL_Event finger(World& w, Uint32 type, SDL_FingerID id, Vec2 p) {
    const Vec2 s = screenSize(w);
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = p.x / s.x;
    e.tfinger.y = p.y / s.y;
    e.tfinger.pressure = 1.f;
    return e;
}

/// How many Tabs from no focus select `path`'s button, in the key router's own order.
int tabsTo(World& w, std::string_view path) {
    const Vec2 sz = screenSize(w);
    const std::vector<UiWidget> ws = layoutWidgets(w, sz.x, sz.y);
    const std::vector<int> order = focusOrder(ws);
    for (size_t i = 0; i < order.size(); ++i)
        if (ws[static_cast<size_t>(order[i])].object == &need(w, path)) return static_cast<int>(i) + 1;
    throw std::runtime_error(std::string(path) + " is not a button the keys can reach");
}

/// One step of a play: called at the start of every frame until it returns
/// true (done) or its time runs out. Events it pushes reach the game at the
/// next frame's start, as a real device's would.
struct Step {
    std::string what;
    std::function<bool(World&)> done;
    double timeoutSeconds = 5.0;
};

Step act(std::string what, std::function<void(World&)> f) {
    return {std::move(what), [f](World& w) { f(w); return true; }};
}
Step until(std::string what, std::function<bool(World&)> f, double timeout) { return {std::move(what), std::move(f), timeout}; }
Step waitSeconds(double s) {
    auto left = std::make_shared<int64_t>(static_cast<int64_t>(s * kFps));
    return {"wait", [left](World&) { return (*left)-- <= 0; }, s + 1.0};
}

class Player : public FrameHook {
public:
    explicit Player(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void beforeFrame(World& w) override {
        try {
            advance(w);
        } catch (const std::exception& e) {
            failure_ = "step " + std::to_string(at_) + " (" + steps_[at_].what + "): " + e.what();
            w.quit();
        }
    }
    bool finished() const { return at_ == steps_.size(); }
    const std::string& failure() const { return failure_; }

private:
    void advance(World& w) {
        while (at_ < steps_.size()) {
            Step& s = steps_[at_];
            if (!s.done(w)) {
                if (++stepFrames_ > static_cast<int64_t>(s.timeoutSeconds * kFps)) {
                    failure_ = "timed out at step " + std::to_string(at_) + ": " + s.what;
                    w.quit();
                }
                return;
            }
            ++at_;
            stepFrames_ = 0;
            shoot(w);
        }
        w.quit();
    }

    // With IH_PLAY_SHOTS=DIR, a picture of the window as each step begins, for
    // seeing what a failing play saw.
    void shoot(World& w) {
        const char* dir = std::getenv("IH_PLAY_SHOTS");
        auto* camera = w.findService<ScreenCapture>();
        if (!dir || !camera || at_ >= steps_.size()) return;
        std::string name = std::to_string(at_) + "-" + steps_[at_].what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        camera->capture((std::filesystem::path(dir) / (name + ".png")).string());
    }

    std::vector<Step> steps_;
    size_t at_ = 0;
    int64_t stepFrames_ = 0;
    std::string failure_;
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run through run_window.sh, which starts Xvfb)";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::setEcho(false);
        Log::clear();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        app_.reset();
        std::filesystem::remove_all(dir_);
    }

    World& start(const std::string& scene, std::optional<int> level = std::nullopt) {
        StartOptions o;
        o.scene = scene;
        o.level = level;
        o.prefsFile = dir_ / "prefs.json";
        o.assetsDir = std::filesystem::path(IH_SOURCE_DIR) / "assets";
        app_ = std::make_unique<App>(o, std::filesystem::path(IH_SOURCE_DIR) / "ironhorse");
        std::string error;
        if (!app_->start(error)) throw std::runtime_error("start: " + error);
        return app_->world();
    }

    /// Runs the window until every step is done (then the world quits); fails
    /// with the step that timed out.
    void play(std::vector<Step> steps) {
        double budget = 10.0;
        for (const Step& s : steps) budget += s.timeoutSeconds;
        Player player(std::move(steps));
        World& w = app_->world();
        w.addHook(&player);
        DesktopOptions d;
        d.frames = static_cast<int>(budget * kFps);
        // A small window: the layout scales with it, and a software renderer on
        // two cores draws it at the loop's 60 Hz.
        d.width = 640;
        d.height = 360;
        const int status = runDesktop(w, d);
        w.removeHook(&player);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(player.finished()) << player.failure();
        // The bridge signal of level 13 announces itself on the error log by design.
        for (const LogLine& line : Log::peek()) {
            if (line.text == "PullSignal Script") continue;
            EXPECT_NE(line.level, LogLevel::Error) << line.text;
        }
    }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("ih_play_" + std::to_string(getpid()));
    std::unique_ptr<App> app_;
};

// How one input method works the game's widgets.
struct Hands {
    const char* name;
    /// A tap on a button (the keyboard: Tab to it, then Enter).
    std::function<void(World&, std::string_view)> press;
    std::function<std::vector<Step>()> speedTo50, brakeOn, brakeOff;
    /// A pointer's tap at a screen point; none for the keyboard.
    std::function<void(World&, Vec2)> tap;
    /// Holding a button down and letting it go; the keyboard holds `key`.
    std::function<void(World&, std::string_view, SDL_Keycode, bool down)> hold;
    bool keys() const { return tap == nullptr; }
    /// A button with a key of its own: the keyboard player uses the key.
    void pressWithKey(World& w, std::string_view path, SDL_Keycode k) const {
        if (keys()) {
            push(key(true, k));
            push(key(false, k));
        } else {
            press(w, path);
        }
    }
};

void mouseTap(World&, Vec2 p) {
    push(mouse(SDL_MOUSEMOTION, p));
    push(mouse(SDL_MOUSEBUTTONDOWN, p));
    push(mouse(SDL_MOUSEBUTTONUP, p));
}

void fingerTap(World& w, Vec2 p) {
    push(finger(w, SDL_FINGERDOWN, 3, p));
    push(finger(w, SDL_FINGERUP, 3, p));
}

bool atSpeed(World& w) { return sliderValue(w) >= 50.f; }

std::vector<Hands> hands() {
    return {
        {"keyboard",
         [](World& w, std::string_view path) {
             for (int n = tabsTo(w, path); n > 0; --n) {
                 push(key(true, SDLK_TAB));
                 push(key(false, SDLK_TAB));
             }
             push(key(true, SDLK_RETURN));
             push(key(false, SDLK_RETURN));
         },
         [] {
             return std::vector<Step>{act("Up down", [](World&) { push(key(true, SDLK_UP)); }),
                                      until("slider at 50", atSpeed, 3.0),
                                      act("Up up", [](World&) { push(key(false, SDLK_UP)); })};
         },
         [] { return std::vector<Step>{act("Space down", [](World&) { push(key(true, SDLK_SPACE)); })}; },
         [] { return std::vector<Step>{act("Space up", [](World&) { push(key(false, SDLK_SPACE)); })}; },
         nullptr, [](World&, std::string_view, SDL_Keycode k, bool down) { push(key(down, k)); }},
        {"mouse", [](World& w, std::string_view path) { mouseTap(w, centre(w, path)); },
         [] {
             return std::vector<Step>{
                 act("press the slider low",
                     [](World& w) {
                         const Vec2 p = sliderPoint(w, kSlider, 10.f);
                         push(mouse(SDL_MOUSEMOTION, p));
                         push(mouse(SDL_MOUSEBUTTONDOWN, p));
                     }),
                 waitSeconds(0.1),
                 act("drag it up", [](World& w) { push(mouse(SDL_MOUSEMOTION, sliderPoint(w, kSlider, 30.f))); }),
                 waitSeconds(0.1),
                 act("drag it to 50",
                     [](World& w) {
                         const Vec2 p = sliderPoint(w, kSlider, 50.5f);
                         push(mouse(SDL_MOUSEMOTION, p));
                         push(mouse(SDL_MOUSEBUTTONUP, p));
                     }),
                 until("slider at 50", atSpeed, 1.0)};
         },
         [] {
             return std::vector<Step>{act("press the brake", [](World& w) {
                 const Vec2 p = centre(w, kBrake);
                 push(mouse(SDL_MOUSEMOTION, p));
                 push(mouse(SDL_MOUSEBUTTONDOWN, p));
             })};
         },
         [] {
             return std::vector<Step>{
                 act("let go of the brake", [](World& w) { push(mouse(SDL_MOUSEBUTTONUP, centre(w, kBrake))); })};
         },
         mouseTap,
         [](World& w, std::string_view path, SDL_Keycode, bool down) {
             const Vec2 p = centre(w, path);
             push(mouse(SDL_MOUSEMOTION, p));
             push(mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, p));
         }},
        {"touch",
         [](World& w, std::string_view path) { fingerTap(w, centre(w, path)); },
         [] {
             return std::vector<Step>{
                 act("finger on the slider", [](World& w) {
                     push(finger(w, SDL_FINGERDOWN, 2, sliderPoint(w, kSlider, 5.f)));
                 }),
                 waitSeconds(0.1),
                 act("finger drags up",
                     [](World& w) {
                         const Vec2 p = sliderPoint(w, kSlider, 50.5f);
                         push(finger(w, SDL_FINGERMOTION, 2, p));
                         push(finger(w, SDL_FINGERUP, 2, p));
                     }),
                 until("slider at 50", atSpeed, 1.0)};
         },
         // The second finger pulls the slider down while the first holds the brake.
         [] {
             return std::vector<Step>{
                 act("finger on the brake", [](World& w) { push(finger(w, SDL_FINGERDOWN, 1, centre(w, kBrake))); }),
                 waitSeconds(0.2),
                 until("brake held", [](World& w) { return need(w, kBrake).getComponent<Button>()->held; }, 1.0),
                 act("other finger on the slider",
                     [](World& w) { push(finger(w, SDL_FINGERDOWN, 2, sliderPoint(w, kSlider, 50.f))); }),
                 waitSeconds(0.1),
                 act("drags it down",
                     [](World& w) {
                         const Vec2 p = sliderPoint(w, kSlider, 0.f);
                         push(finger(w, SDL_FINGERMOTION, 2, p));
                         push(finger(w, SDL_FINGERUP, 2, p));
                     }),
                 until("slider at 0 with the brake still held",
                       [](World& w) {
                           if (!need(w, kBrake).getComponent<Button>()->held) throw std::runtime_error("the brake let go");
                           return sliderValue(w) == 0.f;
                       },
                       1.0)};
         },
         [] {
             return std::vector<Step>{
                 act("lift the brake finger", [](World& w) { push(finger(w, SDL_FINGERUP, 1, centre(w, kBrake))); })};
         },
         fingerTap,
         [](World& w, std::string_view path, SDL_Keycode, bool down) {
             push(finger(w, down ? SDL_FINGERDOWN : SDL_FINGERUP, 4, centre(w, path)));
         }},
    };
}

// --- the passenger career, level by level ------------------------------------------

const char* const kSkip = "/SampleScene/UI/Overlay/Skip";
const char* const kCamera = "/SampleScene/UI/HUD/CameraButton";

float locoZ(World& w) { return need(w, kLoco).position().z; }

/// The moves a player makes, each a few steps built for one pair of hands.
struct Moves {
    const Hands& h;
    std::vector<Step> steps;

    void add(std::vector<Step> more) {
        for (Step& s : more) steps.push_back(std::move(s));
    }
    void press(std::string what, const char* path, SDL_Keycode k = SDLK_UNKNOWN, double wait = 5.0) {
        const Hands* hands = &h;
        add({until("shown: " + what, [path](World& w) { return pressable(w, path); }, wait),
             act("press " + what, [hands, path, k](World& w) {
                 if (k == SDLK_UNKNOWN) hands->press(w, path);
                 else hands->pressWithKey(w, path, k);
             }),
             waitSeconds(0.1)});
    }
    // Every level opens on its instructions, over everything else.
    void readInstructions() {
        press("instructions OK", kInstructionsOk, SDLK_UNKNOWN, 2.0);
        add({until("instructions closed", [](World& w) { return !showing(w, kInstructionsOk); }, 1.0)});
    }
    void skipBoarding() {
        press("skip", kSkip);
        add({until("the panel up", [](World& w) { return pressable(w, kBrake); }, 2.0)});
    }
    void waitForBoarding() {
        add({until("boarding done, the panel up", [](World& w) { return showing(w, kHud) && pressable(w, kBrake); },
                   40.0)});
    }
    // Speed 50, then fast-forward for the open line, as players do (it holds until
    // the slider is next back at 0).
    void driveOff() {
        add(h.speedTo50());
        add({act("slider settled", [](World& w) {
            const float v = sliderValue(w);
            if (v < 49.f || v > 53.f) throw std::runtime_error("slider at " + std::to_string(v));
        })});
        press("fast-forward", "/SampleScene/UI/HUD/Speed2x");
        add({until("running at twice the speed", [](World& w) { return w.time().timeScale == 2.f; }, 1.0)});
    }
    void stopNow() {
        add(h.brakeOn());
        add({until("train stands", [](World& w) { return speedKph(w) == 0.f; }, 12.0), waitSeconds(1.0)});
        add(h.brakeOff());
    }
    // The player brakes where the platform begins to pass the cab.
    void stopAtPlatform(float brakeAtZ, double within) {
        add({until("platform in reach", [brakeAtZ](World& w) { return locoZ(w) >= brakeAtZ; }, within)});
        stopNow();
    }
    // A red notice or lamp: stop, wait for green, drive on.
    void obeySignal(const char* red, const char* green, double within) {
        add({until(std::string("red: ") + red, [red](World& w) { return showing(w, red); }, within)});
        stopNow();
        add({until(std::string("green: ") + green, [green](World& w) { return showing(w, green); }, 30.0)});
        driveOff();
    }
    // Holds the walking pad's forward arrow (W on the keyboard) until `done`.
    void walk(const char* forward, std::string what, std::function<bool(World&)> done, double within) {
        const Hands* hands = &h;
        add({until("walking controls", [forward](World& w) { return pressable(w, forward); }, 5.0),
             act("walk", [hands, forward](World& w) { hands->hold(w, forward, SDLK_w, true); }),
             until(std::move(what), std::move(done), within),
             act("stop walking", [hands, forward](World& w) { hands->hold(w, forward, SDLK_w, false); })});
    }
    void completes(double within = 8.0) {
        add({until("completion panel", [](World& w) { return showing(w, kComplete); }, within)});
    }
};

struct CareerLevel {
    int level;
    int coins;  // the balance after it, from an empty purse
    std::function<void(Moves&)> play;
};

// Each level as a player plays it, reacting to what the screen shows: the
// notices and lamps of the signals, the platform coming up, the walking goals.
const std::vector<CareerLevel>& careerLevels() {
    static const std::vector<CareerLevel> levels = {
        {1, 500,
         [](Moves& m) {
             m.readInstructions();
             m.waitForBoarding();
             m.driveOff();
             m.stopAtPlatform(465.f, 60.f);
         }},
        {2, 600,
         [](Moves& m) {
             m.readInstructions();
             m.skipBoarding();
             m.driveOff();
             m.obeySignal("/SampleScene/UI/Overlay/LineBusy", "/SampleScene/Levels/Level2/Signal/Green", 45.0);
             m.stopAtPlatform(592.f, 40.f);
         }},
        {4, 1100,
         [](Moves& m) {
             m.readInstructions();
             m.skipBoarding();
             m.press("left at the points", "/SampleScene/UI/HUD/JunctionButtons/LeftButton", SDLK_LEFT);
             m.driveOff();
             m.completes(70.0);  // through the finish barrier at speed
         }},
        {7, 900,
         [](Moves& m) {
             m.readInstructions();
             // The driver fetches the ticket and walks back to the cab while they board.
             m.walk("/SampleScene/Levels/Level7/Walk/WalkPad/Forward", "back in the cab",
                    [](World& w) { return !showing(w, "/SampleScene/Levels/Level7/Walk"); }, 30.0);
             m.waitForBoarding();
             m.driveOff();
             m.stopAtPlatform(451.f, 60.f);
         }},
        {9, 1000,
         [](Moves& m) {
             m.readInstructions();
             m.skipBoarding();
             m.driveOff();
             // Past the camera hint: through the orbit, cab and chase views.
             m.add({until("camera hint armed", [](World& w) { return w.prefs().getInt("Tut3") == 1; }, 15.0)});
             for (int i = 0; i < 3; ++i) m.press("camera", kCamera, SDLK_c);
             m.obeySignal("/SampleScene/UI/Overlay/RedNotice", "/SampleScene/UI/Overlay/GreenNotice", 30.0);
             m.stopAtPlatform(552.f, 40.f);
         }},
        {11, 1200,
         [](Moves& m) {
             m.readInstructions();
             m.skipBoarding();
             m.press("right at the points", "/SampleScene/UI/HUD/JunctionButtons/RightButton", SDLK_RIGHT);
             m.driveOff();
             m.stopAtPlatform(521.f, 60.f);
         }},
        {13, 1500,
         [](Moves& m) {
             m.readInstructions();
             m.skipBoarding();
             m.driveOff();
             m.obeySignal("/SampleScene/UI/Overlay/LineBusy", "/SampleScene/Levels/Level13/Signal/Green", 40.0);
             m.stopAtPlatform(458.f, 40.f);
             m.press("get out", "/SampleScene/UI/HUD/GetOut", SDLK_UNKNOWN, 3.0);
             m.walk("/SampleScene/Levels/Level13/Exit/WalkPad/Forward", "completion panel",
                    [](World& w) { return showing(w, kComplete); }, 15.0);
         }},
    };
    return levels;
}

class Career : public PlayTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

// Every passenger level of the career from its start to the completion panel,
// with the level's coins added and the next level opened.
TEST_P(Career, LevelIsPlayedToTheCompletionPanel) {
    const CareerLevel& level = careerLevels()[static_cast<size_t>(std::get<0>(GetParam()))];
    const Hands h = hands()[static_cast<size_t>(std::get<1>(GetParam()))];
    World& w = start("SampleScene", level.level);
    w.prefs().setInt("Unlocklevels", level.level);  // as the menu leaves it when the level is the newest open
    Moves m{h, {}};
    level.play(m);
    m.completes();
    play(std::move(m.steps));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(showing(w, kComplete)) << h.name;
    EXPECT_FALSE(showing(w, "/SampleScene/UI/Overlay/Failed")) << h.name;
    EXPECT_EQ(w.prefs().getInt("Cashscore"), level.coins) << h.name;
    EXPECT_EQ(w.prefs().getInt("Unlocklevels"), level.level + 1) << h.name;
    EXPECT_FALSE(need(w, kBrake).getComponent<Button>()->held) << h.name;
}

INSTANTIATE_TEST_SUITE_P(Hands, Career,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                             return "L" + std::to_string(careerLevels()[static_cast<size_t>(std::get<0>(info.param))].level) +
                                    "_" + hands()[static_cast<size_t>(std::get<1>(info.param))].name;
                         });

class FrontEnd : public PlayTest, public ::testing::WithParamInterface<int> {};

// From scene 0 on a fresh store through Play, Career, the garage's Use and the
// level grid to career level 1.
TEST_P(FrontEnd, TakesTheMenuToCareerLevelOne) {
    const Hands h = hands()[static_cast<size_t>(GetParam())];
    World& w = start("");
    auto form = [](World& w) -> SimulatedConsentService& {
        auto* c = w.findService<SimulatedConsentService>();
        if (!c) throw std::runtime_error("no consent service");
        return *c;
    };
    std::vector<Step> steps{until("the menu", [](World& w) { return w.scenes().current() == "MainMenu"; }, 15.0)};
    // A fresh store asks for consent first; the form takes every pointer and key
    // until answered.
    steps.push_back(until("the consent form", [form](World& w) { return form(w).formView().visible; }, 5.0));
    if (h.tap) {
        steps.push_back(act("decline personalised ads", [form, &h](World& w) {
            const Vec2 s = screenSize(w);
            h.tap(w, layoutOverlays(HouseAds{}, form(w).formView(), s.x, s.y).decline.center());
        }));
    } else {
        steps.push_back(act("decline by key", [](World&) {
            push(key(true, SDLK_BACKSPACE));
            push(key(false, SDLK_BACKSPACE));
        }));
    }
    steps.push_back(until("the form answered", [form](World& w) { return !form(w).formView().visible; }, 1.0));
    for (const char* path : {"/Canvas/Title/Play", "/Canvas/ModeSelection/Career", "/Canvas/Garage/Owned/Use",
                             "/Canvas/CareerLevels/Grid/Level1"}) {
        steps.push_back(until(std::string("shown: ") + path, [path](World& w) { return pressable(w, path); }, 5.0));
        steps.push_back(act(std::string("press ") + path, [path, &h](World& w) { h.press(w, path); }));
        steps.push_back(waitSeconds(0.1));
    }
    steps.push_back(until("SampleScene with level 1",
                          [](World& w) {
                              return w.scenes().current() == "SampleScene" && showing(w, "/SampleScene/Levels/Level1");
                          },
                          10.0));
    play(std::move(steps));
    if (HasFatalFailure()) return;
    EXPECT_EQ(w.scenes().current(), "SampleScene") << h.name;
    EXPECT_EQ(w.prefs().getInt(SimulatedConsentService::kAnswerKey), 2) << h.name;
    EXPECT_FALSE(showing(w, "/SampleScene/Levels/Level2")) << h.name;
}

INSTANTIATE_TEST_SUITE_P(Hands, FrontEnd, ::testing::Values(0, 1, 2), [](const auto& info) {
    return std::string(hands()[static_cast<size_t>(info.param)].name);
});

}  // namespace
}  // namespace ih::desktop::test
