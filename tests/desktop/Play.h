#pragma once
// Whole plays of the game in a real window (under Xvfb through run_window.sh):
// the scenes from assets/ started the way the program starts them, driven only
// by SDL events (keys, mouse, fingers, gamepad) on the desktop loop's fixed
// 60 Hz clock, so every run plays the same frames.
//
// A play is a list of steps; each step is asked at the start of every frame
// whether it is done, so the player reacts to what the screen shows. Which
// plays run, with which hands and in which pass, is the table in plays.txt;
// each mode's moves live in its own <Mode>Plays.cpp and register with addMode.
//
// IH_PLAY_SHOTS=DIR saves a picture of the window as each step begins;
// IH_PLAY_SIZE=WxH plays in a larger window than the usual 320x180.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Boot.h"
#include "engine/core/World.h"
#include "engine/ui/UiRect.h"

namespace ih::desktop::test {

constexpr int kFps = 60;  // the desktop loop's fixed step when it runs a set number of frames
// The passenger scene's first panels, pressed by the plays and the pictures alike.
inline constexpr const char* kInstructionsOk = "/SampleScene/UI/Overlay/Instructions/Ok";
inline constexpr const char* kSkip = "/SampleScene/UI/Overlay/Skip";

// --- the window as the player sees it ------------------------------------------------

SceneObject& need(World& w, std::string_view path);
/// The window's drawing size, where the widgets are laid out. (The game's own
/// idea of the screen can differ: a full-screen resolution it asks for is drawn
/// scaled up to the whole window.)
Vec2 screenSize(World& w);
/// The screen point of a widget's centre in the window as it is now.
Vec2 centre(World& w, std::string_view path);
/// Where a pointer puts a vertical slider's handle for `value` (its travel is
/// inset by the handle's radius, as the painter draws it).
Vec2 sliderPoint(World& w, std::string_view path, float value);
bool showing(World& w, std::string_view path);
/// A button that takes input and that nothing covers.
bool pressable(World& w, std::string_view path);
float sliderValue(World& w, std::string_view path);
/// How many Tabs (or pad steps) from no focus select `path`'s button, in the key router's own
/// order.
int tabsTo(World& w, std::string_view path);
/// The controls a player can use now (a finger reaches them and they take
/// input) that lie under a banner the ads show now; every play checks it.
std::vector<std::string> underShownBanners(World& w);
/// Live controls that lie under an arrow of a walking pad on screen ("control
/// under arrow"); every play checks it too.
std::vector<std::string> underWalkPad(World& w);
/// Whether two screen rectangles share any pixel.
bool overlap(Rect a, Rect b);
/// The buttons and sliders on screen that do not lie wholly inside the window's
/// picture ("path at x,y wxh"), of those under `root` (every one without it).
std::vector<std::string> outsidePicture(World& w, const SceneObject* root = nullptr);
/// A saved picture's pixels as RGB bytes, row by row (empty when it cannot be read).
std::vector<unsigned char> readPicture(const std::string& path, int& width, int& height);

// --- steps ---------------------------------------------------------------------------

/// One step of a play: called at the start of every frame until it returns
/// true (done) or its time runs out. Events it pushes reach the game at the
/// next frame's start, as a real device's would.
struct Step {
    std::string what;
    std::function<bool(World&)> done;
    double timeoutSeconds = 5.0;
};

Step act(std::string what, std::function<void(World&)> f);
Step until(std::string what, std::function<bool(World&)> f, double timeout);
Step waitSeconds(double s);

// --- hands ---------------------------------------------------------------------------

/// A HUD button's own key and gamepad input (most have one): the keyboard and
/// gamepad players use those rather than walking the focus to the button. A
/// held pad axis (the left stick) sits at `padAxisValue` while held.
struct Control {
    SDL_Keycode key = SDLK_UNKNOWN;
    SDL_GameControllerButton padButton = SDL_CONTROLLER_BUTTON_INVALID;
    SDL_GameControllerAxis padAxis = SDL_CONTROLLER_AXIS_INVALID;
    Sint16 padAxisValue = 0;
};

/// Forward on a walking pad: W, or the left stick pushed up.
inline const Control kWalkForward{SDLK_w, SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTY,
                                  -32767};

/// The driving panel of a train mode: the object paths the driving moves use.
struct Panel {
    const char* slider;       // the speed slider
    const char* brake;        // the held brake button
    const char* fastForward;  // the 2x button
    const char* locomotive;   // the object with the player's TrainController_v3
};

/// How one input method works the game's widgets.
class Hands {
public:
    virtual ~Hands() = default;
    virtual const char* name() const = 0;
    /// A tap on a button: a pointer over it, or the keys' or the pad's focus
    /// walked to it and selected.
    virtual void press(World& w, std::string_view path) const = 0;
    /// A button with a control of its own: the keyboard and the pad use that.
    virtual void pressControl(World& w, std::string_view path, const Control&) const {
        press(w, path);
    }
    /// Holding a button down or letting it go; the keyboard and the pad hold its control.
    virtual void hold(World& w, std::string_view path, const Control& c, bool down) const = 0;
    /// Raises the speed slider to `value` (a touch more, as a hand leaves it).
    virtual std::vector<Step> speedTo(const Panel& p, float value) const = 0;
    std::vector<Step> speedTo50(const Panel& p) const { return speedTo(p, 50.f); }
    virtual std::vector<Step> brakeOn(const Panel& p) const = 0;
    virtual std::vector<Step> brakeOff(const Panel& p) const = 0;
    /// Answers the ads consent form "no".
    virtual void declineConsent(World& w) const = 0;
};

/// keyboard, mouse, touch or gamepad; throws on any other name.
const Hands& handsNamed(std::string_view name);
const std::vector<std::string>& handsNames();

// --- moves ---------------------------------------------------------------------------

/// The moves a player makes, each a few steps built for one pair of hands.
struct Moves {
    const Hands& h;
    Panel panel;
    std::vector<Step> steps;

    void add(std::vector<Step> more);
    /// Waits for the button to take input, presses it and gives the game a moment.
    void press(std::string what, const char* path, Control c = {}, double wait = 5.0);
    /// Holds the walking pad's forward arrow until `done`.
    void walk(const char* forward, std::string what, std::function<bool(World&)> done,
              double within);

    // Driving a train from its panel.
    /// Speed 50, then fast-forward for the open line, as players do (it holds
    /// until the slider is next back at 0).
    void driveOff();
    void stopNow();
    /// Brakes where the platform begins to pass the cab (the locomotive at `brakeAtZ`).
    void stopAtPlatform(float brakeAtZ, double within);
    /// A first-time player's stop: drive on until the predicted-stop marker
    /// (`insideMarker`, the marker's green part) shows, then brake to a stand.
    void stopOnGreenMarker(const char* insideMarker, double within);
    /// A red notice or lamp: stop, wait for green, drive on.
    void obeySignal(const char* red, const char* green, double within);
};

// --- the table and the modes ------------------------------------------------------------

/// One row of plays.txt.
struct PlayRow {
    const char* mode;
    const char* scene;  // "" for the program's first scene
    int level;
    const char* hands;
    bool sanitizer;  // played in the sanitizer pass too
};
void PrintTo(const PlayRow& row, std::ostream* os);
/// The rows of plays.txt.
const std::vector<PlayRow>& playTable();

class PlayFixture;

/// A mode's plays: the levels it has moves for, and how one row is played.
struct ModePlays {
    std::vector<int> levels;
    std::function<void(PlayFixture&, const PlayRow&, const Hands&)> play;
};
std::map<std::string, ModePlays>& modes();
/// Registers a mode from its file's static initialiser: `const bool added = addMode(...)`.
bool addMode(std::string name, ModePlays plays);
/// Levels of a mode played once with each input method rather than once in all
/// (the passenger career's first levels, where a new player learns to stop).
std::map<std::string, std::vector<int>>& everyHandLevels();
bool addEveryHand(std::string mode, std::vector<int> levels);

class PlayFixture : public ::testing::Test {
public:
    /// Starts the program on `scene` ("" for its first) at a career level, on a fresh store.
    /// `quality` is the level drawn at when the store names none: the plays test the
    /// flow and the hands, not the looks, and draw at the lowest (a software renderer
    /// pays for every vertex and pixel); the pictures ask for more.
    World& start(const std::string& scene, std::optional<int> level = std::nullopt,
                 int quality = 0);
    /// Runs the window until every step is done (then the world quits); fails
    /// with the step that timed out, or on an error line other than `expectedErrors`.
    void play(std::vector<Step> steps, const std::vector<std::string>& expectedErrors = {});

protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::filesystem::path dir_;
    std::unique_ptr<App> app_;
};

}  // namespace ih::desktop::test
