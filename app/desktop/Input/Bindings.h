#pragma once
// Keyboard and gamepad controls. Every binding acts through a widget on
// screen, exactly as a finger would (Button::press/release/click,
// Slider::slide, AxisButton holds), so the game sees one kind of input; a
// binding whose widget is not on screen does nothing. All keys also reach the
// Input service by name ("f9", "space", "left", ...).
//
// The table (kBindings in Bindings.cpp, documented in docs/controls.md) says
// for each action which keys and pad buttons trigger it and how its widget is
// found: first a widget whose component has a string field "binding" equal to
// the action, then a control whose bound methods (and text commands) match,
// then an AxisButton on the named axis, then an object of a well-known name.

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/Ui/UiLayout.h"

namespace ih {
class Input;
}

namespace ih::desktop {

enum class BindingKind {
    Hold,   // press() while held, release() on letting go
    Click,  // click() on the key going down
    Slide,  // the slider moves while held (sign: direction)
    Axis,   // an AxisButton on `axis` whose value has the sign of `sign`
    Focus,  // menu navigation: moves the keyboard focus (sign: direction)
    Activate,  // clicks the focused widget
};

struct Binding {
    std::string_view action;
    BindingKind kind;
    std::vector<SDL_Keycode> keys;
    std::vector<SDL_GameControllerButton> pads;
    std::vector<std::string_view> methods;   // bound method names, most wanted first
    std::vector<std::string_view> commands;  // text arguments the binding must carry (any if empty)
    std::vector<std::string_view> names;     // object names, compared without case
    std::string_view axis;
    float sign = 1.f;
};

const std::vector<Binding>& bindingTable();

/// The widget `binding` acts on among `widgets`, or -1.
int findBindingTarget(const std::vector<UiWidget>& widgets, const Binding& binding);

/// The buttons Tab walks through, as indices into `widgets`: those that take
/// input and are not covered, in reading order (top to bottom, then left to right).
std::vector<int> focusOrder(const std::vector<UiWidget>& widgets);

/// Routes keys and pad buttons to the widgets. Holds are remembered per
/// action, so the release goes to the very button that was pressed.
class KeyRouter {
public:
    /// The widgets on screen now. A focused button that has left the screen (or
    /// that a panel now covers) loses the focus: Tab starts again from the top.
    void setWidgets(const std::vector<UiWidget>* widgets);
    /// A key (by SDL keycode) or pad button changed; `name` goes to the Input
    /// service. Returns true when some binding used it.
    bool key(SDL_Keycode key, bool down, bool repeat, Input* input);
    bool pad(SDL_GameControllerButton button, bool down);
    /// A pad stick or trigger moved: -1..1 (triggers 0..1).
    void padAxis(SDL_GameControllerAxis axis, float value, Input* input);
    /// Once per frame: held slide keys move their sliders by `dt` real seconds.
    void update(float dt, Input* input);
    /// The keyboard's menu focus (an index into the widgets), or -1.
    int focused() const;
    void releaseAll();

    /// Input service key name for an SDL key ("f9", "space", "left shift").
    static std::string keyName(SDL_Keycode key);

private:
    void trigger(const Binding& b, bool down);
    void moveFocus(int step);

    const std::vector<UiWidget>* widgets_ = nullptr;
    std::map<std::string_view, Ref<Button>> holds_;  // action -> held button
    std::map<std::string_view, int> slideHeld_;      // action -> keys holding it
    std::map<std::string_view, float> slideSign_;
    std::map<std::string_view, float> slideCarry_;  // whole-number sliders: travel not yet a whole step
    Ref<SceneObject> focus_;
    float stickX_ = 0.f, stickY_ = 0.f, rightX_ = 0.f, rightY_ = 0.f, triggerL_ = 0.f, triggerR_ = 0.f;
    std::map<std::string_view, bool> stickHolds_;  // axis actions held by the stick
};

}  // namespace ih::desktop
