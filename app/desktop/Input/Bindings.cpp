#include "app/desktop/Input/Bindings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/ui/AxisButton.h"
#include "engine/ui/Input.h"

namespace ih::desktop {
namespace {

using K = BindingKind;

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The one table of controls. docs/controls.md lists the same.
const std::vector<Binding> kBindings = {
    {"speed_up", K::Slide, {SDLK_UP, SDLK_PAGEUP}, {SDL_CONTROLLER_BUTTON_DPAD_UP},
     {"SliderSpeedbtnfunc", "TrainSpeedControl"}, {}, {"maxSpeedSlider", "SpeedSlider", "Slider"}, {}, 1.f},
    {"speed_down", K::Slide, {SDLK_DOWN, SDLK_PAGEDOWN}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN},
     {"SliderSpeedbtnfunc", "TrainSpeedControl"}, {}, {"maxSpeedSlider", "SpeedSlider", "Slider"}, {}, -1.f},
    {"brake", K::Hold, {SDLK_SPACE}, {SDL_CONTROLLER_BUTTON_A}, {"Breakup", "BrakeBtn", "Breakdown"}, {},
     {"Brake", "Break", "Breakbtn", "BrakeButton"}, {}, 1.f},
    {"horn", K::Hold, {SDLK_h}, {SDL_CONTROLLER_BUTTON_B}, {"Honk", "Honkfunc"}, {}, {"Horn", "Hornbtn", "HornButton"}, {}, 1.f},
    {"forward", K::Click, {SDLK_f}, {}, {"Forward"}, {}, {"Forwardbtn", "Forward"}, {}, 1.f},
    {"reverse", K::Click, {SDLK_r}, {}, {"Backword"}, {}, {"backwordbtn", "Reverse"}, {}, 1.f},
    {"direction", K::Click, {}, {SDL_CONTROLLER_BUTTON_BACK}, {"Forward", "Backword"}, {}, {}, {}, 1.f},
    {"lamps", K::Click, {SDLK_l}, {SDL_CONTROLLER_BUTTON_X}, {"ToggleLights"}, {}, {"Lights", "Lamp", "Lightbtn"}, {}, 1.f},
    {"camera", K::Click, {SDLK_c}, {SDL_CONTROLLER_BUTTON_Y}, {"cameraswitchnew"}, {}, {"Camera", "Camerabtn", "cameraswitch"}, {}, 1.f},
    {"pause", K::Click, {SDLK_ESCAPE, SDLK_p}, {SDL_CONTROLLER_BUTTON_START}, {"GameplayController"},
     {"Resume", "Resumecar", "Paused", "Pausedcar"}, {"Pause", "Pausebtn", "Resume"}, {}, 1.f},
    {"junction_left", K::Click, {SDLK_LEFT}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {"lefttraindir"}, {},
     {"Left", "Leftbtn", "LeftButton"}, {}, 1.f},
    {"junction_right", K::Click, {SDLK_RIGHT}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, {"Righttraindir"}, {},
     {"Right", "Rightbtn", "RightButton"}, {}, 1.f},
    {"boost", K::Click, {SDLK_b, SDLK_LSHIFT}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK}, {"TrainBoost"}, {}, {"Boost", "Boostbtn"}, {}, 1.f},
    {"crane_left", K::Axis, {SDLK_a}, {}, {}, {}, {}, "Horizontal", -1.f},
    {"crane_right", K::Axis, {SDLK_d}, {}, {}, {}, {}, "Horizontal", 1.f},
    {"crane_forward", K::Axis, {SDLK_w}, {}, {}, {}, {}, "Vertical", 1.f},
    {"crane_back", K::Axis, {SDLK_s}, {}, {}, {}, {}, "Vertical", -1.f},
    {"crane_up", K::Axis, {SDLK_e}, {}, {}, {}, {}, "Vertical1", 1.f},
    {"crane_down", K::Axis, {SDLK_q}, {}, {}, {}, {}, "Vertical1", -1.f},
    {"menu_next", K::Focus, {SDLK_TAB}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {}, {}, {}, {}, 1.f},
    {"menu_previous", K::Focus, {}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {}, {}, {}, {}, -1.f},
    {"menu_select", K::Activate, {SDLK_RETURN, SDLK_KP_ENTER}, {SDL_CONTROLLER_BUTTON_GUIDE}, {}, {}, {}, {}, 1.f},
};

// The text of a string field named "binding" on any component of the object.
bool hasBindingName(const SceneObject& o, std::string_view action) {
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        const FieldInfo* f = c->type().field("binding");
        if (!f || !f->get) continue;
        Json v = f->get(*c, o.world().writeContext());
        if (v.is_string() && sameText(v.get<std::string>(), action)) return true;
    }
    return false;
}

// How well a list of UI bindings matches: the index of the first wanted method
// (with a wanted command when commands are given) it calls, or -1.
int methodRank(const Array<UiBinding>& list, const Binding& b) {
    int best = -1;
    for (const UiBinding& u : list) {
        for (size_t m = 0; m < b.methods.size(); ++m) {
            if (u.method != b.methods[m]) continue;
            int rank = static_cast<int>(m);
            if (!b.commands.empty()) {
                auto it = std::find(b.commands.begin(), b.commands.end(), u.argument.stringValue);
                if (it == b.commands.end()) continue;
                rank = static_cast<int>(it - b.commands.begin());
            }
            if (best < 0 || rank < best) best = rank;
        }
    }
    return best;
}

// A control a key may work: one that takes input and that no panel in front
// of it covers (a held button stays usable, so its release always arrives).
bool usable(const std::vector<UiWidget>& widgets, size_t i) {
    const UiWidget& w = widgets[i];
    if (w.button && w.button->held) return true;
    bool takes = w.button ? w.button->acceptsInput() : w.slider && w.slider->acceptsInput();
    return takes && reachable(widgets, i);
}

}  // namespace

const std::vector<Binding>& bindingTable() { return kBindings; }

int findBindingTarget(const std::vector<UiWidget>& widgets, const Binding& b) {
    // 1. An explicit "binding" field.
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (hasBindingName(*widgets[i].object, b.action) && usable(widgets, i)) return static_cast<int>(i);
    }
    // 2. Bound methods (and commands): the best rank wins, the front-most on a tie.
    int best = -1, bestRank = 1 << 20;
    for (size_t i = widgets.size(); i-- > 0;) {
        const UiWidget& w = widgets[i];
        if (b.methods.empty()) continue;
        int rank = -1;
        if (w.button) {
            for (const Array<UiBinding>* list : {&w.button->onPress, &w.button->onClick}) {
                int r = methodRank(*list, b);
                if (r >= 0 && (rank < 0 || r < rank)) rank = r;
            }
        } else if (w.slider && b.kind == BindingKind::Slide) {
            rank = methodRank(w.slider->onValueChanged, b);
        }
        if (rank >= 0 && rank < bestRank && usable(widgets, i)) {
            best = static_cast<int>(i);
            bestRank = rank;
        }
    }
    if (best >= 0) return best;
    // 3. Axis buttons.
    if (!b.axis.empty()) {
        for (size_t i = widgets.size(); i-- > 0;) {
            auto* ab = dynamic_cast<AxisButton*>(widgets[i].button);
            if (ab && usable(widgets, i) && sameText(ab->axisName, b.axis) && ab->axisValue * b.sign > 0.f)
                return static_cast<int>(i);
        }
    }
    // 4. Well-known object names.
    for (std::string_view name : b.names) {
        for (size_t i = widgets.size(); i-- > 0;) {
            const UiWidget& w = widgets[i];
            bool kindFits = b.kind == BindingKind::Slide ? w.slider != nullptr : w.button != nullptr;
            if (kindFits && sameText(w.object->name(), name) && usable(widgets, i)) return static_cast<int>(i);
        }
    }
    // 5. A slide with no marked slider takes the one interactable slider on screen.
    if (b.kind == BindingKind::Slide) {
        int only = -1;
        for (size_t i = 0; i < widgets.size(); ++i) {
            if (widgets[i].slider && usable(widgets, i)) {
                if (only >= 0) return -1;
                only = static_cast<int>(i);
            }
        }
        return only;
    }
    return -1;
}

std::string KeyRouter::keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void KeyRouter::setWidgets(const std::vector<UiWidget>* widgets) {
    widgets_ = widgets;
    if (focus_ && focused() < 0) focus_ = nullptr;
}

int KeyRouter::focused() const {
    if (!widgets_ || !focus_) return -1;
    // A focused button that a panel has since covered is out of the keys' reach.
    const int at = findWidget(*widgets_, focus_.get());
    return at >= 0 && reachable(*widgets_, static_cast<size_t>(at)) ? at : -1;
}

std::vector<int> focusOrder(const std::vector<UiWidget>& widgets) {
    std::vector<int> order;
    for (size_t i = 0; i < widgets.size(); ++i) {
        const UiWidget& w = widgets[i];
        if (w.button && w.button->acceptsInput() && reachable(widgets, i)) order.push_back(static_cast<int>(i));
    }
    // Reading order: top to bottom, then left to right.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Rect& ra = widgets[static_cast<size_t>(a)].rect;
        const Rect& rb = widgets[static_cast<size_t>(b)].rect;
        if (std::abs(ra.center().y - rb.center().y) > std::min(ra.h, rb.h) * 0.5f) return ra.center().y < rb.center().y;
        return ra.center().x < rb.center().x;
    });
    return order;
}

void KeyRouter::moveFocus(int step) {
    if (!widgets_) return;
    const std::vector<int> order = focusOrder(*widgets_);
    if (order.empty()) {
        focus_ = nullptr;
        return;
    }
    int now = focused();
    auto it = std::find(order.begin(), order.end(), now);
    int pos = it == order.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - order.begin());
    int n = static_cast<int>(order.size());
    pos = ((pos + step) % n + n) % n;
    focus_ = (*widgets_)[static_cast<size_t>(order[static_cast<size_t>(pos)])].object;
}

void KeyRouter::trigger(const Binding& b, bool down) {
    if (!widgets_) return;
    switch (b.kind) {
        case BindingKind::Hold:
        case BindingKind::Axis: {
            if (down) {
                if (holds_.count(b.action) && holds_[b.action]) return;  // already held
                int t = findBindingTarget(*widgets_, b);
                if (t < 0) return;
                Button* button = (*widgets_)[static_cast<size_t>(t)].button;
                if (button && button->press()) holds_[b.action] = button;
            } else {
                auto it = holds_.find(b.action);
                if (it == holds_.end()) return;
                Ref<Button> held = it->second;
                holds_.erase(it);
                if (Button* button = held.get()) button->release();
            }
            return;
        }
        case BindingKind::Click: {
            if (!down) return;
            int t = findBindingTarget(*widgets_, b);
            if (t < 0) return;
            Button* button = (*widgets_)[static_cast<size_t>(t)].button;
            // A key tap is a press and a release over the button, then the click.
            if (button && button->press()) {
                button->release();
                button->click();
            }
            return;
        }
        case BindingKind::Slide:
            if (down) {
                ++slideHeld_[b.action];
                slideSign_[b.action] = b.sign;
            } else if (slideHeld_[b.action] > 0) {
                --slideHeld_[b.action];
            }
            return;
        case BindingKind::Focus:
            if (down) moveFocus(static_cast<int>(b.sign));
            return;
        case BindingKind::Activate: {
            if (!down) return;
            int f = focused();
            if (f < 0) return;
            Button* button = (*widgets_)[static_cast<size_t>(f)].button;
            if (button && button->press()) {
                button->release();
                button->click();
            }
            return;
        }
    }
}

bool KeyRouter::key(SDL_Keycode key, bool down, bool repeat, Input* input) {
    if (input && !repeat) input->setKey(keyName(key), down);
    if (repeat) return false;
    // Shift+Tab walks the menu backwards.
    if (key == SDLK_TAB && down && (SDL_GetModState() & KMOD_SHIFT)) {
        moveFocus(-1);
        return true;
    }
    bool used = false;
    for (const Binding& b : kBindings) {
        if (std::find(b.keys.begin(), b.keys.end(), key) == b.keys.end()) continue;
        trigger(b, down);
        used = true;
    }
    return used;
}

bool KeyRouter::pad(SDL_GameControllerButton button, bool down) {
    // With a menu focus, the pad's A selects instead of braking.
    if (button == SDL_CONTROLLER_BUTTON_A && focused() >= 0) {
        for (const Binding& b : kBindings) {
            if (b.kind == BindingKind::Activate) trigger(b, down);
        }
        return true;
    }
    bool used = false;
    for (const Binding& b : kBindings) {
        if (std::find(b.pads.begin(), b.pads.end(), button) == b.pads.end()) continue;
        trigger(b, down);
        used = true;
    }
    return used;
}

void KeyRouter::padAxis(SDL_GameControllerAxis axis, float value, Input* input) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: stickX_ = value; break;
        case SDL_CONTROLLER_AXIS_LEFTY: stickY_ = value; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: rightX_ = value; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: rightY_ = value; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: triggerL_ = value; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: triggerR_ = value; break;
        default: break;
    }
    (void)input;
    // The left stick and the triggers drive the crane's axis buttons like held keys.
    auto stick = [&](std::string_view action, bool on) {
        bool& was = stickHolds_[action];
        if (on == was) return;
        was = on;
        for (const Binding& b : kBindings) {
            if (b.action == action) trigger(b, on);
        }
    };
    constexpr float dead = 0.45f;
    stick("crane_left", stickX_ < -dead);
    stick("crane_right", stickX_ > dead);
    stick("crane_forward", stickY_ < -dead);
    stick("crane_back", stickY_ > dead);
    stick("crane_up", triggerR_ > dead && rightY_ < -dead);
    stick("crane_down", triggerR_ > dead && rightY_ > dead);
}

void KeyRouter::update(float dt, Input* input) {
    if (!widgets_) return;
    // The triggers work the speed slider like the arrow keys.
    float padSlide = triggerR_ - triggerL_;
    for (const Binding& b : kBindings) {
        if (b.kind != BindingKind::Slide) continue;
        bool keys = slideHeld_[b.action] > 0;
        float amount = keys ? 1.f : 0.f;
        if (b.sign > 0 && padSlide > 0.1f) amount = std::max(amount, padSlide);
        if (b.sign < 0 && padSlide < -0.1f) amount = std::max(amount, -padSlide);
        if (amount <= 0.f) {
            slideCarry_.erase(b.action);
            continue;
        }
        int t = findBindingTarget(*widgets_, b);
        if (t < 0) continue;
        Slider& s = *(*widgets_)[static_cast<size_t>(t)].slider;
        // Full range in 1.5 s; whole-number sliders step once enough travel has
        // built up (and at once on the first frame, so a tap always moves them).
        float step = (s.maxValue - s.minValue) / 1.5f * dt * amount;
        if (s.wholeNumbers) {
            auto [it, first] = slideCarry_.try_emplace(b.action, 0.f);
            float& carry = it->second;
            carry += step;
            if (first) carry = std::max(carry, 1.f);
            if (carry < 1.f) continue;
            step = std::floor(carry);
            carry -= step;
        }
        s.slide(s.value + b.sign * step);
    }
    // The right stick looks around like a drag on the camera's touch panel
    // (unless the triggers hold it for the crane).
    if (input && triggerR_ <= 0.45f) {
        constexpr float dead = 0.15f;
        if (std::abs(rightX_) > dead) input->addAxisDelta("Mouse X", rightX_ * dt * 6.f);
        if (std::abs(rightY_) > dead) input->addAxisDelta("Mouse Y", -rightY_ * dt * 6.f);
    }
}

void KeyRouter::releaseAll() {
    auto holds = std::move(holds_);
    holds_.clear();
    for (auto& [action, ref] : holds) {
        if (Button* b = ref.get()) b->release();
    }
    slideHeld_.clear();
    slideCarry_.clear();
    stickHolds_.clear();
}

}  // namespace ih::desktop
