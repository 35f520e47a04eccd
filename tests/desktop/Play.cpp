/*
 * Plays scripted runs of the game in a real window and reports how they ended. Move helpers append
 * steps to a list without running them; each step is a function asked once a frame until it
 * returns true. A hook called before each frame works through that list, and most steps push SDL
 * events shaped like those of a keyboard, mouse, touch screen or gamepad, or wait for the world to
 * reach some state. Screen positions are worked out at the moment a step runs, from the current
 * layout and window size. A thrown exception, a timeout or a covered control ends the run early,
 * and the fixture then fails the test with the reason and the game's log.
 */
#include "Play.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "StbImageRead.h"

#include "app/desktop/Desktop.h"
#include "app/desktop/Input/Bindings.h"
#include "app/desktop/Ui/AdOverlay.h"
#include "app/desktop/Ui/UiLayout.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/ScreenCapture.h"
#include "engine/services/Device.h"
#include "engine/services/ads/ConsentService.h"
#include "engine/services/ads/SimulatedAdService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "game/train/TrainController_v3.h"

namespace ih::desktop::test {

// --- the window as the player sees it ------------------------------------------------

SceneObject& need(World& w, std::string_view path) {
    // A missing object throws instead of returning null. Inside a step the exception reaches the
    // frame hook, which reports it with the step's number and name, so callers can dereference the
    // result at once.
    SceneObject* o = w.findPath(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
}

// The size comes from the window of the current GL context, and the world is not consulted. A zero
// size throws, because finger positions are later divided by it.
Vec2 screenSize(World&) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    if (w <= 0 || h <= 0) throw std::runtime_error("no window");
    return {static_cast<float>(w), static_cast<float>(h)};
}

namespace {

// Worked out afresh on each call, so a resized window or a moved control gives the new place. The
// object must carry a UiRect, as the component is used without a check.
Rect rectOf(World& w, std::string_view path) {
    const Vec2 s = screenSize(w);
    return need(w, path).getComponent<UiRect>()->screenRect(s.x, s.y);
}

}  // namespace

Vec2 centre(World& w, std::string_view path) { return rectOf(w, path).center(); }

// Turns a slider value into the window point where a pointer would have to be for it, on a
// vertical track with the low end at the bottom. For a slider 20 wide and 120 high at y 30 with
// range 0 to 100, the inset is 9.6, so 0 lies at y 140.4 and 50 at y 90. Values outside the range
// are not clamped, and minValue and maxValue must differ.
Vec2 sliderPoint(World& w, std::string_view path, float value) {
    const Rect r = rectOf(w, path);
    const Slider& s = *need(w, path).getComponent<Slider>();
    // The track stops short of both ends of the rectangle by nearly half its width, but at least 6
    // pixels, so a very thin slider still has a margin.
    const float inset = std::max(6.f, r.w * 0.48f);
    const float t = (value - s.minValue) / (s.maxValue - s.minValue);
    return {r.x + r.w / 2.f, r.y + r.h - inset - t * (r.h - 2.f * inset)};
}

// A missing object counts as not showing, so a waiting step can poll for something that has yet to
// be created.
bool showing(World& w, std::string_view path) {
    SceneObject* o = w.findPath(path);
    return o && o->activeInHierarchy();
}

// Asks for more than being shown: the object must have a button and that button must take input
// now. A missing object or one without a button gives false, which lets a step keep waiting.
bool pressable(World& w, std::string_view path) {
    SceneObject* o = w.findPath(path);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    return b && b->acceptsInput();
}

// Unlike the two checks above, a missing object throws here, so a wait on a slider that does not
// exist ends the play at once instead of timing out.
float sliderValue(World& w, std::string_view path) {
    return need(w, path).getComponent<Slider>()->value;
}

// Counts the focus moves that lead to the object when nothing is focused yet: the first entry in
// the focus order takes one move, the third takes three. The count is one more than the index for
// that reason.
int tabsTo(World& w, std::string_view path) {
    const Vec2 sz = screenSize(w);
    const std::vector<UiWidget> ws = layoutWidgets(w, sz.x, sz.y);
    const std::vector<int> order = focusOrder(ws);
    for (size_t i = 0; i < order.size(); ++i)
        if (ws[static_cast<size_t>(order[i])].object == &need(w, path))
            return static_cast<int>(i) + 1;
    throw std::runtime_error(std::string(path) + " is not a button the keys can reach");
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: with one
// spanning x 0 to 10 and the other starting at x 10, the test 10 < 10 fails.
bool overlap(Rect a, Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Lists the buttons and sliders under root whose rectangle leaves the window on some side, each
// with its path, position and size for the failure text. Touching the window's edge exactly is
// allowed.
std::vector<std::string> outsidePicture(World& w, const SceneObject* root) {
    const Vec2 size = screenSize(w);
    auto within = [root](const SceneObject* o) {
        for (; o; o = o->parent())
            if (o == root) return true;
        // The parent walk ended without meeting root. With a null root it always ends here, and
        // the whole world is checked.
        return root == nullptr;
    };
    std::vector<std::string> out;
    for (const UiWidget& u : layoutWidgets(w, size.x, size.y)) {
        if (!(u.button || u.slider) || !within(u.object)) continue;
        const Rect& r = u.rect;
        if (r.x >= 0.f && r.y >= 0.f && r.x + r.w <= size.x && r.y + r.h <= size.y) continue;
        out.push_back(u.object->path() + " at " + std::to_string(r.x) + "," + std::to_string(r.y) +
                      " " + std::to_string(r.w) + "x" + std::to_string(r.h));
    }
    return out;
}

// Returns the pixels row by row, three bytes each, or an empty vector when the file cannot be
// read. Callers should test for empty before using width and height.
std::vector<unsigned char> readPicture(const std::string& path, int& width, int& height) {
    int channels = 0;
    // The last argument makes the loader convert to three channels whatever the file holds, which
    // is why the copy below can count width times height times 3. The file's own channel count
    // lands in channels and is not needed.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!data) return {};
    std::vector<unsigned char> px(data, data + static_cast<size_t>(width) * height * 3);
    stbi_image_free(data);
    return px;
}

// Returns the paths of controls that can be used now and that a shown ad covers, even in part.
// Without a simulated ad service the default ad state is laid out instead.
std::vector<std::string> underShownBanners(World& w) {
    const Vec2 size = screenSize(w);
    HouseAds ads;
    if (auto* service = w.findService<SimulatedAdService>()) ads = service->houseAds();
    ConsentFormView none;
    // The overlay layout takes ads and consent form together; hiding the form leaves the ads as
    // the only thing measured.
    none.visible = false;
    const OverlayLayout o = layoutOverlays(ads, none, size.x, size.y);
    std::vector<std::string> under;
    const std::vector<UiWidget> ws = layoutWidgets(w, size.x, size.y);
    for (size_t i = 0; i < ws.size(); ++i) {
        const UiWidget& u = ws[i];
        // A button counts only while it accepts input, a slider counts as it stands. Controls that
        // the layout says cannot be reached are then dropped, as the player could not use them
        // anyway.
        const bool live = (u.button && u.button->acceptsInput()) || u.slider;
        if (!live || !reachable(ws, i)) continue;
        if ((o.topBanner && overlap(u.rect, o.banner)) || (o.rectangle && overlap(u.rect, o.box)))
            under.push_back(u.object->path());
    }
    return under;
}

// Pairs each arrow picture of the walking pad with each live control outside the pad and names
// both when they overlap. A control below two arrows is listed twice, once for each.
std::vector<std::string> underWalkPad(World& w) {
    const Vec2 size = screenSize(w);
    const std::vector<UiWidget> ws = layoutWidgets(w, size.x, size.y);
    auto onPad = [](const SceneObject* o) {
        for (; o; o = o->parent())
            if (o->name() == "WalkPad") return true;
        return false;
    };
    std::vector<std::string> under;
    for (const UiWidget& arrow : ws) {
        // The arrows are the pad's pictures (their hold input is a component of its own).
        if (!arrow.image || !onPad(arrow.object) || arrow.object->name() == "WalkPad") continue;
        for (size_t i = 0; i < ws.size(); ++i) {
            const UiWidget& u = ws[i];
            const bool live = (u.button && u.button->acceptsInput()) || u.slider;
            if (live && !onPad(u.object) && overlap(u.rect, arrow.rect))
                under.push_back(u.object->path() + " under " + arrow.object->path());
        }
    }
    return under;
}

// --- steps ---------------------------------------------------------------------------

Step act(std::string what, std::function<void(World&)> f) {
    // The wrapper always returns true, so the action runs once and the step is over in the same
    // frame. A failure inside it has to be thrown, since there is no other way to report one.
    return {std::move(what), [f](World& w) {
                f(w);
                return true;
            }};
}

Step until(std::string what, std::function<bool(World&)> f, double timeout) {
    // The condition is asked once a frame until it holds, so it should be cheap and bear being
    // repeated.
    return {std::move(what), std::move(f), timeout};
}

Step waitSeconds(double s) {
    // The count lives behind a shared pointer because std::function copies its lambda, and all
    // copies must count down together. A count of 6 refuses six calls and passes on the seventh.
    // It is not rewound, so the step waits only the first time it is played. The extra second in
    // the timeout keeps the wait itself from timing out.
    auto left = std::make_shared<int64_t>(static_cast<int64_t>(s * kFps));
    return {"wait", [left](World&) { return (*left)-- <= 0; }, s + 1.0};
}

// --- SDL events, as the devices send them --------------------------------------------

namespace {

// A held key or trigger takes the slider over its whole range in 3 s
// (app/desktop/Input/Bindings.h): a move to the top is given that and a margin.
constexpr double kSlideWait = 4.5;

void push(SDL_Event e) { SDL_PushEvent(&e); }

SDL_Event key(bool down, SDL_Keycode k) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    return e;
}

void keyTap(SDL_Keycode k) {
    push(key(true, k));
    push(key(false, k));
}

// SDL carries motion and button events in different members of the event union, so the position
// must be written to the one that matches the type. The cast drops fractions of a pixel.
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

// SDL gives touch positions as fractions of the window, so pixels are divided by its size: x 160
// in a window 320 wide is sent as 0.5.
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

// The front end takes controller events from any pad (it opens each one that
// connects only to read its name), so the plays send them as pad 0 would.
constexpr SDL_JoystickID kPad = 0;

void padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = kPad;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

void padTap(SDL_GameControllerButton b) {
    padButton(b, true);
    padButton(b, false);
}

void padAxis(SDL_GameControllerAxis a, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = value;
    push(e);
}

void mouseTap(Vec2 p) {
    push(mouse(SDL_MOUSEMOTION, p));
    push(mouse(SDL_MOUSEBUTTONDOWN, p));
    push(mouse(SDL_MOUSEBUTTONUP, p));
}

void fingerTap(World& w, Vec2 p) {
    push(finger(w, SDL_FINGERDOWN, 3, p));
    push(finger(w, SDL_FINGERUP, 3, p));
}

/// Where the consent form's "no" sits in the window now.
Vec2 declinePoint(World& w) {
    auto* form = w.findService<SimulatedConsentService>();
    if (!form) throw std::runtime_error("no consent service");
    const Vec2 s = screenSize(w);
    // An empty ad state is passed in, as only the form's own button matters here.
    return layoutOverlays(HouseAds{}, form->formView(), s.x, s.y).decline.center();
}

// --- the four pairs of hands -----------------------------------------------------------

class Keyboard final : public Hands {
public:
    const char* name() const override { return "keyboard"; }
    // Walks the focus to the button and then selects it, all queued in one go: for the third
    // button in the order, three Tabs and a Return. The count takes it that nothing is focused
    // beforehand.
    void press(World& w, std::string_view path) const override {
        for (int n = tabsTo(w, path); n > 0; --n) keyTap(SDLK_TAB);
        keyTap(SDLK_RETURN);
    }
    // Uses the control's own key where it has one and falls back to walking the focus.
    void pressControl(World& w, std::string_view path, const Control& c) const override {
        if (c.key == SDLK_UNKNOWN) press(w, path);
        else keyTap(c.key);
    }
    // There is no fallback here: focus and Return make a tap, not a hold, so a control without a
    // key ends the play.
    void hold(World&, std::string_view path, const Control& c, bool down) const override {
        if (c.key == SDLK_UNKNOWN)
            throw std::runtime_error(std::string(path) + " has no key to hold");
        push(key(down, c.key));
    }
    // The key stays down until the slider reads the value or more, so it may end slightly above
    // it. If the wait times out, the release is never sent, as the run is over.
    std::vector<Step> speedTo(const Panel& p, float value) const override {
        const std::string slider = p.slider;
        return {
            act("Up down", [](World&) { push(key(true, SDLK_UP)); }),
            until(
                "slider at " + std::to_string(value),
                [slider, value](World& w) { return sliderValue(w, slider) >= value; }, kSlideWait),
            act("Up up", [](World&) { push(key(false, SDLK_UP)); })};
    }
    std::vector<Step> brakeOn(const Panel&) const override {
        return {act("Space down", [](World&) { push(key(true, SDLK_SPACE)); })};
    }
    std::vector<Step> brakeOff(const Panel&) const override {
        return {act("Space up", [](World&) { push(key(false, SDLK_SPACE)); })};
    }
    void declineConsent(World&) const override { keyTap(SDLK_BACKSPACE); }
};

class Mouse final : public Hands {
public:
    const char* name() const override { return "mouse"; }
    void press(World& w, std::string_view path) const override { mouseTap(centre(w, path)); }
    // The pointer is moved onto the control before the button changes, for the release as well as
    // the press, so both land on the control's current place.
    void hold(World& w, std::string_view path, const Control&, bool down) const override {
        const Vec2 p = centre(w, path);
        push(mouse(SDL_MOUSEMOTION, p));
        push(mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, p));
    }
    // Drags in stages, for 50 by way of the points for 10, 30 and 50.5. The short waits matter:
    // steps that finish at once run in the same frame, and without a wait the press and the drag
    // would arrive together.
    std::vector<Step> speedTo(const Panel& p, float value) const override {
        const std::string slider = p.slider;
        return {act("press the slider low",
                    [slider, value](World& w) {
                        const Vec2 at = sliderPoint(w, slider, value * 0.2f);
                        push(mouse(SDL_MOUSEMOTION, at));
                        push(mouse(SDL_MOUSEBUTTONDOWN, at));
                    }),
                waitSeconds(0.1),
                act("drag it up",
                    [slider, value](World& w) {
                        push(mouse(SDL_MOUSEMOTION, sliderPoint(w, slider, value * 0.6f)));
                    }),
                waitSeconds(0.1),
                act("drag it to " + std::to_string(value),
                    [slider, value](World& w) {
                        // Letting go half a unit above the target leaves room for rounding, since
                        // the last step wants the value or more.
                        const Vec2 at = sliderPoint(w, slider, value + 0.5f);
                        push(mouse(SDL_MOUSEMOTION, at));
                        push(mouse(SDL_MOUSEBUTTONUP, at));
                    }),
                until(
                    "slider at " + std::to_string(value),
                    [slider, value](World& w) { return sliderValue(w, slider) >= value; }, 1.0)};
    }
    std::vector<Step> brakeOn(const Panel& p) const override {
        const std::string brake = p.brake;
        return {act("press the brake", [brake](World& w) {
            const Vec2 at = centre(w, brake);
            push(mouse(SDL_MOUSEMOTION, at));
            push(mouse(SDL_MOUSEBUTTONDOWN, at));
        })};
    }
    std::vector<Step> brakeOff(const Panel& p) const override {
        const std::string brake = p.brake;
        return {act("let go of the brake",
                    [brake](World& w) { push(mouse(SDL_MOUSEBUTTONUP, centre(w, brake))); })};
    }
    void declineConsent(World& w) const override { mouseTap(declinePoint(w)); }
};

// Each use has its own finger id: 1 holds the brake, 2 moves the slider, 3 taps and 4 holds other
// controls. Distinct ids let them be down at once, and a lift must carry the id of the press it
// ends.
class Touch final : public Hands {
public:
    const char* name() const override { return "touch"; }
    void press(World& w, std::string_view path) const override { fingerTap(w, centre(w, path)); }
    void hold(World& w, std::string_view path, const Control&, bool down) const override {
        push(finger(w, down ? SDL_FINGERDOWN : SDL_FINGERUP, 4, centre(w, path)));
    }
    std::vector<Step> speedTo(const Panel& p, float value) const override {
        const std::string slider = p.slider;
        return {act("finger on the slider",
                    [slider, value](World& w) {
                        push(finger(w, SDL_FINGERDOWN, 2, sliderPoint(w, slider, value * 0.1f)));
                    }),
                waitSeconds(0.1),
                act("finger drags up",
                    [slider, value](World& w) {
                        const Vec2 at = sliderPoint(w, slider, value + 0.5f);
                        push(finger(w, SDL_FINGERMOTION, 2, at));
                        push(finger(w, SDL_FINGERUP, 2, at));
                    }),
                until(
                    "slider at " + std::to_string(value),
                    [slider, value](World& w) { return sliderValue(w, slider) >= value; }, 1.0)};
    }
    // The second finger pulls the slider down while the first holds the brake.
    std::vector<Step> brakeOn(const Panel& p) const override {
        const std::string slider = p.slider, brake = p.brake;
        // Reads the button's own state, so the play goes on to the second finger only when the
        // game has noticed the first.
        auto held = [brake](World& w) { return need(w, brake).getComponent<Button>()->held; };
        return {act("finger on the brake",
                    [brake](World& w) { push(finger(w, SDL_FINGERDOWN, 1, centre(w, brake))); }),
                waitSeconds(0.2),
                until("brake held", held, 1.0),
                act("other finger on the slider",
                    [slider](World& w) {
                        push(finger(w, SDL_FINGERDOWN, 2, sliderPoint(w, slider, 50.f)));
                    }),
                waitSeconds(0.1),
                act("drags it down",
                    [slider](World& w) {
                        const Vec2 at = sliderPoint(w, slider, 0.f);
                        push(finger(w, SDL_FINGERMOTION, 2, at));
                        push(finger(w, SDL_FINGERUP, 2, at));
                    }),
                until(
                    "slider at 0 with the brake still held",
                    [slider, held](World& w) {
                        // Throwing ends the play at once with the real cause. Returning false
                        // would only show up later as a timeout of this step.
                        if (!held(w)) throw std::runtime_error("the brake let go");
                        return sliderValue(w, slider) == 0.f;
                    },
                    1.0)};
    }
    std::vector<Step> brakeOff(const Panel& p) const override {
        const std::string brake = p.brake;
        return {act("lift the brake finger",
                    [brake](World& w) { push(finger(w, SDL_FINGERUP, 1, centre(w, brake))); })};
    }
    void declineConsent(World& w) const override { fingerTap(w, declinePoint(w)); }
};

// The pad walks the focus with the d-pad's right and selects with A (which
// brakes when nothing is focused); the right trigger opens the throttle and
// the left stick walks.
class Gamepad final : public Hands {
public:
    const char* name() const override { return "gamepad"; }
    void press(World& w, std::string_view path) const override {
        for (int n = tabsTo(w, path); n > 0; --n) padTap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        padTap(SDL_CONTROLLER_BUTTON_A);
    }
    // As with the keyboard, the direct button comes first and the focus walk is the fallback for
    // controls that have none.
    void pressControl(World& w, std::string_view path, const Control& c) const override {
        if (c.padButton == SDL_CONTROLLER_BUTTON_INVALID) press(w, path);
        else padTap(c.padButton);
    }
    void hold(World&, std::string_view path, const Control& c, bool down) const override {
        // An axis takes precedence over a button. It has no up event, so letting go means sending
        // it back to 0.
        if (c.padAxis != SDL_CONTROLLER_AXIS_INVALID)
            padAxis(c.padAxis, down ? c.padAxisValue : Sint16{0});
        else if (c.padButton != SDL_CONTROLLER_BUTTON_INVALID) padButton(c.padButton, down);
        else throw std::runtime_error(std::string(path) + " has no pad control to hold");
    }
    // The trigger is pushed to 32767, the end of SDL's axis range, and brought back to 0 once the
    // slider reads the value or more.
    std::vector<Step> speedTo(const Panel& p, float value) const override {
        const std::string slider = p.slider;
        return {
            act("right trigger in",
                [](World&) { padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); }),
            until(
                "slider at " + std::to_string(value),
                [slider, value](World& w) { return sliderValue(w, slider) >= value; }, kSlideWait),
            act("right trigger out", [](World&) { padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0); })};
    }
    std::vector<Step> brakeOn(const Panel&) const override {
        return {act("A down", [](World&) { padButton(SDL_CONTROLLER_BUTTON_A, true); })};
    }
    std::vector<Step> brakeOff(const Panel&) const override {
        return {act("A up", [](World&) { padButton(SDL_CONTROLLER_BUTTON_A, false); })};
    }
    void declineConsent(World&) const override { padTap(SDL_CONTROLLER_BUTTON_X); }
};

}  // namespace

// These names must match what the classes return from name(), as they are looked up by it. A new
// kind of hands has to be added here and in the function below.
const std::vector<std::string>& handsNames() {
    static const std::vector<std::string> names{"keyboard", "mouse", "touch", "gamepad"};
    return names;
}

// The objects are static because steps keep a pointer to the hands and run long after they were
// put together. An unknown name throws.
const Hands& handsNamed(std::string_view name) {
    static const Keyboard keyboard;
    static const Mouse mouse;
    static const Touch touch;
    static const Gamepad gamepad;
    for (const Hands* h : std::initializer_list<const Hands*>{&keyboard, &mouse, &touch, &gamepad})
        if (name == h->name()) return *h;
    throw std::runtime_error("no hands named " + std::string(name));
}

// --- moves ---------------------------------------------------------------------------

void Moves::add(std::vector<Step> more) {
    for (Step& s : more) steps.push_back(std::move(s));
}

// Waits until the button can be pressed, presses it, then gives the game a tenth of a second to
// react. The steps keep the bare path pointer and a pointer to the hands, not this object, so both
// must outlive the play; string literals do.
void Moves::press(std::string what, const char* path, Control c, double wait) {
    const Hands* hands = &h;
    add({until(
             "shown: " + what, [path](World& w) { return pressable(w, path); }, wait),
         act("press " + what, [hands, path, c](World& w) { hands->pressControl(w, path, c); }),
         waitSeconds(0.1)});
}

// Holds the forward control until done is true. The release is a step of its own after the wait,
// so it is sent only if the goal was reached in time.
void Moves::walk(const char* forward, std::string what, std::function<bool(World&)> done,
                 double within) {
    const Hands* hands = &h;
    add({until(
             "walking controls", [forward](World& w) { return pressable(w, forward); }, 5.0),
         act("walk", [hands, forward](World& w) { hands->hold(w, forward, kWalkForward, true); }),
         until(std::move(what), std::move(done), within),
         act("stop walking",
             [hands, forward](World& w) { hands->hold(w, forward, kWalkForward, false); })});
}

// Brings the slider to about 50, then switches on fast-forward and waits for the time scale to
// show it.
void Moves::driveOff() {
    add(h.speedTo50(panel));
    const std::string slider = panel.slider;
    // Held keys and triggers overshoot a little, so a band is accepted: 51.5 passes, while 48 or
    // 54 ends the play. Later braking distances rest on a speed close to 50.
    add({act("slider settled", [slider](World& w) {
        const float v = sliderValue(w, slider);
        if (v < 49.f || v > 53.f) throw std::runtime_error("slider at " + std::to_string(v));
    })});
    press("fast-forward", panel.fastForward);
    add({until(
        "running at twice the speed", [](World& w) { return w.time().timeScale == 2.f; }, 1.0)});
}

// Holds the brake until the speed is exactly 0, for at most 12 seconds, and for one second more
// before letting go, so the train has come to rest with the brake on.
void Moves::stopNow() {
    add(h.brakeOn(panel));
    const std::string loco = panel.locomotive;
    add({until(
             "train stands",
             [loco](World& w) {
                 return need(w, loco).getComponent<game::TrainController_v3>()->Speed_KPH() == 0.f;
             },
             12.0),
         waitSeconds(1.0)});
    add(h.brakeOff(panel));
}

// Braking starts when the locomotive's z reaches brakeAtZ, so trains are taken to run towards
// greater z. The value must lie ahead of the stopping place by the braking distance.
void Moves::stopAtPlatform(float brakeAtZ, double within) {
    const std::string loco = panel.locomotive;
    add({until(
        "platform in reach",
        [loco, brakeAtZ](World& w) { return need(w, loco).position().z >= brakeAtZ; }, within)});
    stopNow();
}

// The marker is the trigger here instead of a position: braking begins on the first frame in which
// its object is active.
void Moves::stopOnGreenMarker(const char* insideMarker, double within) {
    add({until(
        "marker green", [insideMarker](World& w) { return showing(w, insideMarker); }, within)});
    stopNow();
}

// Stops when the red object shows, waits up to 30 seconds for the green one and sets off again.
// The order of the calls is the order of play, since each only appends its steps.
void Moves::obeySignal(const char* red, const char* green, double within) {
    add({until(
        std::string("red: ") + red, [red](World& w) { return showing(w, red); }, within)});
    stopNow();
    add({until(
        std::string("green: ") + green, [green](World& w) { return showing(w, green); }, 30.0)});
    driveOff();
}

// --- the table and the modes ------------------------------------------------------------

void PrintTo(const PlayRow& row, std::ostream* os) {
    *os << row.mode << " " << (*row.scene ? row.scene : "-") << " L" << row.level << " "
        << row.hands << (row.sanitizer ? " (sanitizer pass too)" : "");
}

// A static inside the function is built on first use, so entries can be added while other files'
// statics are still being initialised, in whatever order that happens.
std::map<std::string, ModePlays>& modes() {
    static std::map<std::string, ModePlays> all;
    return all;
}

// Returns false and keeps the earlier entry when the name is already taken. Having a result lets a
// mode register itself by initialising a static variable.
bool addMode(std::string name, ModePlays plays) {
    return modes().emplace(std::move(name), std::move(plays)).second;
}

std::map<std::string, std::vector<int>>& everyHandLevels() {
    static std::map<std::string, std::vector<int>> all;
    return all;
}

// Follows the same rule for duplicates as addMode: the first list of levels stays.
bool addEveryHand(std::string mode, std::vector<int> levels) {
    return everyHandLevels().emplace(std::move(mode), std::move(levels)).second;
}

// --- the window run ------------------------------------------------------------------

namespace {

// Works through the steps from the frame hook. at_ moves forward only when a step returns true, so
// reaching the end of the list is the one sign of success.
class Player : public FrameHook {
public:
    explicit Player(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void beforeFrame(World& w) override {
        // Steps and helpers report trouble by throwing. It is caught here, turned into a message
        // naming the current step, and the window loop is asked to stop.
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
        // A banner or a walking pad's arrow over a control the player could
        // use now hides it from the finger; checked twice a second through
        // every play.
        if (++frames_ % (kFps / 2) == 0) {
            std::vector<std::string> under = underShownBanners(w);
            for (std::string& p : under) p += " lies under a banner";
            for (std::string& p : underWalkPad(w)) under.push_back(p);
            if (!under.empty()) {
                failure_ = "at step " + std::to_string(at_) + ", " + under.front();
                w.quit();
                return;
            }
        }
        // Runs as many steps as will finish in this frame, which is why several actions in a row
        // cost no time. The first step that returns false ends the frame's work, and it is asked
        // again in the next.
        while (at_ < steps_.size()) {
            Step& s = steps_[at_];
            if (!s.done(w)) {
                // The ad and consent services answer from a worker thread after
                // a delay on the wall clock, while the window runs unpaced on a
                // fixed step, often faster than real time: on a loaded machine
                // the worker can be late by more than the step's frames. A step
                // fails only once both its frames and its seconds have passed.
                if (stepFrames_ == 0) stepStarted_ = std::chrono::steady_clock::now();
                const std::chrono::duration<double> waited =
                    std::chrono::steady_clock::now() - stepStarted_;
                // With a timeout of 1 second, a step that has used up its frames in 0.2 seconds of
                // real time is still given the other 0.8.
                if (++stepFrames_ > static_cast<int64_t>(s.timeoutSeconds * kFps) &&
                    waited.count() > s.timeoutSeconds) {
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
        // Does nothing unless the variable is set, the world has a capture service and a step is
        // left to name the picture after.
        const char* dir = std::getenv("IH_PLAY_SHOTS");
        auto* camera = w.findService<ScreenCapture>();
        if (!dir || !camera || at_ >= steps_.size()) return;
        // The number keeps pictures in order and apart when steps share a name. Anything but
        // letters, digits and hyphens becomes an underscore, so step 12, "shown: map", is saved as
        // 12-shown__map.png.
        std::string name = std::to_string(at_) + "-" + steps_[at_].what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        camera->capture((std::filesystem::path(dir) / (name + ".png")).string());
    }

    std::vector<Step> steps_;
    // Index of the step being waited for; equal to the number of steps once all have passed.
    size_t at_ = 0;
    // Frames in which the current step has returned false. Zero also means that its clock has not
    // been started, so it must be reset whenever at_ moves on.
    int64_t stepFrames_ = 0;
    std::chrono::steady_clock::time_point stepStarted_;
    int64_t frames_ = 0;
    std::string failure_;
};

}  // namespace

void PlayFixture::SetUp() {
    // A skip returns from here before dir_ is set, which TearDown has to allow for.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run through run_window.sh, which starts Xvfb)";
    // SDL's dummy driver lets sound run without an audio device. It must be chosen before SDL
    // opens its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::setEcho(false);
    // play() looks through the log for errors, so lines left by an earlier test must go first.
    Log::clear();
    // The process id keeps tests running side by side in separate processes out of each other's
    // preferences.
    dir_ = std::filesystem::temp_directory_path() / ("ih_play_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
}

void PlayFixture::TearDown() {
    // The app is destroyed first because its preferences file lies in the folder deleted next.
    app_.reset();
    // dir_ is empty when SetUp skipped the test. Removing the folder also gives the next test in
    // this process, which uses the same path, a fresh store.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

// Builds and starts the app on a preferences file in the test's own folder. The world returned
// belongs to the app, so the reference lasts until the next start() or TearDown. A failed start
// throws with the app's own message.
World& PlayFixture::start(const std::string& scene, std::optional<int> level, int quality) {
    StartOptions o;
    o.scene = scene;
    o.level = level;
    o.prefsFile = dir_ / "prefs.json";
    o.assetsDir = std::filesystem::path(IH_SOURCE_DIR) / "assets";
    app_ = std::make_unique<App>(o, std::filesystem::path(IH_SOURCE_DIR) / "ironhorse");
    std::string error;
    if (!app_->start(error)) throw std::runtime_error("start: " + error);
    // A stored choice wins; the boot of a fresh store still picks its own.
    if (auto* device = app_->world().findService<Device>();
        device && !app_->world().prefs().hasKey("QualitySetting"))
        device->setQualityLevel(quality);
    return app_->world();
}

void PlayFixture::play(std::vector<Step> steps, const std::vector<std::string>& expectedErrors) {
    Player player(std::move(steps));
    World& w = app_->world();
    w.addHook(&player);
    DesktopOptions d;
    // Each step ends the run when it times out, so the frame count only keeps
    // the fixed clock and is no limit of its own (a wait on the wall clock can
    // take more frames than the steps' seconds).
    d.frames = INT_MAX;
    // The front end's smallest window: the layout scales with it, and a
    // software renderer spends its time per pixel, so a play costs a third of
    // what it does at 640x360 (a level runs faster than real time on two
    // cores). IH_PLAY_SIZE=WxH plays larger, for pictures worth looking at.
    d.width = 320;
    d.height = 180;
    if (const char* size = std::getenv("IH_PLAY_SIZE")) {
        if (std::sscanf(size, "%dx%d", &d.width, &d.height) != 2)
            throw std::runtime_error("IH_PLAY_SIZE is WxH");
    }
    const int status = runDesktop(w, d);
    // The hook points at a local variable, so it is taken out before the assertions below, which
    // can return from this function.
    w.removeHook(&player);
    ASSERT_EQ(status, 0);
    if (!player.finished()) {
        // What the game logged says why a step never came, more often than not.
        std::string log;
        for (const LogLine& line : Log::peek()) log += "\n  " + line.text;
        FAIL() << player.failure() << "\nthe game's log:" << log;
    }
    // A play that got through all its steps still fails if the game logged an error. Expected
    // errors must match the whole line; lines of other levels pass. Each unexpected one is
    // reported, as EXPECT does not stop at the first.
    for (const LogLine& line : Log::peek()) {
        if (std::find(expectedErrors.begin(), expectedErrors.end(), line.text) !=
            expectedErrors.end())
            continue;
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

}  // namespace ih::desktop::test
