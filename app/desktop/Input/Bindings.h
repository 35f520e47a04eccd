#pragma once
// Keyboard and gamepad controls. The scene says which keys and pad buttons work
// a widget: an ih::KeyBinding component on the widget's object
// (engine/ui/KeyBinding.h). Every key acts through that widget exactly as a
// finger would (Button::press/release/click, Slider::slide, AxisButton holds),
// so the game sees one kind of input, and a key whose widget is not on screen,
// or that a panel covers, does nothing. When two widgets on screen claim one
// key, the front-most that takes input gets it.
//
// The front end itself knows only the platform's own controls: Tab /
// Shift+Tab, Enter and the D-pad's left / right and Guide walk and press the
// menu focus; the left stick is the "Horizontal" / "Vertical" axes and the
// right stick "Mouse X" / "Mouse Y"; every key also reaches the Input service
// by its lower-case name ("f9", "space", "left shift", ...).

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/Ui/UiLayout.h"

namespace ih {
class Input;
class KeyBinding;
}  // namespace ih

namespace ih::desktop {

/// A key (an SDL keycode) or a pad button, as one number.
using Control = long long;
inline Control keyControl(SDL_Keycode key) { return static_cast<Control>(key); }
inline Control padControl(SDL_GameControllerButton button) {
    return -1 - static_cast<Control>(button);
}

/// The keycode for a key name as SDL spells it ("Space", "Up", "PageUp",
/// "Left Shift"; "Page Up" is taken for "PageUp" too), or SDLK_UNKNOWN.
SDL_Keycode keyFromName(const std::string& name);

/// What a control does to the widget that takes it.
enum class KeyAction {
    None,
    Click,     // a tap: press, release, click (a button's key going down)
    Hold,      // press while down, release on letting go (hold buttons, axis buttons)
    Increase,  // a slider rises while held
    Decrease,  // a slider falls while held
};

/// The widget a control works among `widgets`, front-most first, and what it
/// does there; `action` None and -1 when no usable widget claims it.
struct KeyTarget {
    int widget = -1;
    KeyAction action = KeyAction::None;
};

/// The buttons Tab walks through, as indices into `widgets`: those that take
/// input and are not covered, in reading order (top to bottom, then left to right).
std::vector<int> focusOrder(const std::vector<UiWidget>& widgets);

/// Routes keys and pad buttons to the widgets. Holds are remembered per
/// control, so the release goes to the very button that was pressed.
class KeyRouter {
public:
    /// Seconds a held key takes over a slider's whole range: the speed slider's
    /// 120 km/h at 40 km/h a second, a pace a player can stop on.
    static constexpr float kSlideSeconds = 3.f;
    /// With Ctrl held the slider moves this many times slower (fine steps).
    static constexpr float kFineFactor = 5.f;

    /// The widgets on screen now. A focused button that has left the screen (or
    /// that a panel now covers) loses the focus: Tab starts again from the top.
    /// With no focus, a button that is the only one a finger could press takes
    /// it (an instruction panel's OK).
    /// A KeyBinding naming a key or button SDL does not know is logged once.
    void setWidgets(const std::vector<UiWidget>* widgets);
    /// A key (by SDL keycode) or pad button changed; the key's name goes to the
    /// Input service. Returns true when a widget or the menu focus used it.
    bool key(SDL_Keycode key, bool down, bool repeat, Input* input);
    bool pad(SDL_GameControllerButton button, bool down);
    /// A pad stick or trigger moved: -1..1 (triggers 0..1).
    void padAxis(SDL_GameControllerAxis axis, float value, Input* input);
    /// Once per frame: held slider controls and the triggers move their
    /// sliders by `dt` real seconds; the right stick looks around.
    void update(float dt, Input* input);
    /// The keyboard's menu focus (an index into the widgets), or -1.
    int focused() const;
    /// Whether `object` shows as under a finger: a key or pad button that tapped
    /// its button, or that moves its slider, is still down, or the triggers pull
    /// its slider (held buttons show as held by themselves).
    bool lit(const SceneObject* object) const;
    void releaseAll();

    /// The widget that takes `control` now, and what it does there.
    KeyTarget target(Control control) const;

    /// Input service key name for an SDL key ("f9", "space", "left shift").
    static std::string keyName(SDL_Keycode key);

private:
    bool control(Control c, bool down);
    void moveFocus(int step);
    void activateFocus();
    /// Whether the binding's keys or pad buttons (or their decrease lists) hold `c`.
    bool lists(const KeyBinding& binding, bool decrease, Control c) const;
    /// The control a key or pad button name stands for; 0 for an unknown name.
    Control keyOf(const std::string& name) const;
    Control padOf(const std::string& name) const;
    void checkNames(const SceneObject& object, const KeyBinding& binding);

    const std::vector<UiWidget>* widgets_ = nullptr;
    std::map<Control, Ref<Button>> holds_;  // control -> the button it holds
    std::set<Control> slides_;              // controls held on a slider
    std::map<Control, Ref<SceneObject>>
        lit_;                  // control -> the button it tapped, the slider it moves
    Ref<SceneObject> pulled_;  // the slider the triggers pull this frame
    struct Travel {
        Ref<Slider> slider;
        float direction = 0.f;
        float carry = 0.f;  // whole-number sliders: travel not yet a whole step
    };
    std::vector<Travel> travel_;
    Ref<SceneObject> focus_;
    bool fine_ = false;  // Ctrl held: sliders move kFineFactor times slower
    float stickX_ = 0.f, stickY_ = 0.f, rightX_ = 0.f, rightY_ = 0.f, triggerL_ = 0.f,
          triggerR_ = 0.f;
    mutable std::map<std::string, Control> keyNames_, padNames_;  // name -> control (0 unknown)
    std::set<std::string> reported_;  // "path: name" already logged as unknown
};

/// The "Mouse ScrollWheel" axis, which zooms the cameras that read it: the
/// mouse wheel (a notch away from the player is +1) and two fingers pinching
/// (spreading them by a tenth of the window's height is +1, closing them -1).
/// Only a pinch of exactly two fingers counts: a third finger, or one lifting,
/// ends it, and a lone finger keeps to the widgets. The deltas are the
/// frame's, like "Mouse X".
class ScrollZoom {
public:
    static constexpr const char* kAxis = "Mouse ScrollWheel";

    /// SDL_MOUSEWHEEL's y (already unflipped for SDL_MOUSEWHEEL_FLIPPED).
    void wheel(float notches, Input* input) const;
    void fingerDown(int64_t finger, Vec2 screen);
    void fingerMove(int64_t finger, Vec2 screen, float screenHeight, Input* input);
    void fingerUp(int64_t finger);
    /// Forgets every finger (focus lost, scene change), as PointerRouter::cancelAll.
    void cancelAll() {
        fingers_.clear();
        spread_ = 0.f;
    }
    /// Fingers on the screen now.
    size_t fingers() const { return fingers_.size(); }

private:
    float spread() const;
    std::map<int64_t, Vec2> fingers_;
    float spread_ = 0.f;  // the two fingers' distance at the last move
};

}  // namespace ih::desktop
