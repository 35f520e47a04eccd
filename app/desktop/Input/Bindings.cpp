#include "app/desktop/Input/Bindings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/AxisButton.h"
#include "engine/ui/Input.h"
#include "engine/ui/KeyBinding.h"

namespace ih::desktop {
namespace {

// Sticks and triggers below this deflection are at rest.
constexpr float kStickDead = 0.15f;
constexpr float kTriggerDead = 0.1f;

// A control a key may work: one that takes input and that no panel in front
// of it covers (a held button stays usable, so its release always arrives).
bool usable(const std::vector<UiWidget>& widgets, size_t i) {
    const UiWidget& w = widgets[i];
    if (w.button && w.button->held) return true;
    bool takes = w.button ? w.button->acceptsInput() : w.slider && w.slider->acceptsInput();
    return takes && reachable(widgets, i);
}

const KeyBinding* bindingOf(const UiWidget& w) {
    if (!w.button && !w.slider) return nullptr;
    const KeyBinding* b = w.object->getComponent<KeyBinding>();
    return b && b->enabled() && !b->destroyed() ? b : nullptr;
}

}  // namespace

SDL_Keycode keyFromName(const std::string& name) {
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key != SDLK_UNKNOWN || name.find(' ') == std::string::npos) return key;
    // "Page Up" as a person writes it; SDL's own name is "PageUp".
    std::string joined;
    for (char c : name)
        if (c != ' ') joined += c;
    return SDL_GetKeyFromName(joined.c_str());
}

Control KeyRouter::keyOf(const std::string& name) const {
    auto [it, fresh] = keyNames_.try_emplace(name, 0);
    if (fresh) it->second = keyControl(keyFromName(name));
    return it->second;
}

Control KeyRouter::padOf(const std::string& name) const {
    auto [it, fresh] = padNames_.try_emplace(name, 0);
    if (fresh) {
        SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
        if (b != SDL_CONTROLLER_BUTTON_INVALID) it->second = padControl(b);
    }
    return it->second;
}

bool KeyRouter::lists(const KeyBinding& binding, bool decrease, Control c) const {
    if (c == 0) return false;
    if (c > 0) {
        for (const std::string& name : decrease ? binding.decreaseKeys : binding.keys)
            if (keyOf(name) == c) return true;
    } else {
        for (const std::string& name : decrease ? binding.decreasePadButtons : binding.padButtons)
            if (padOf(name) == c) return true;
    }
    return false;
}

void KeyRouter::checkNames(const SceneObject& object, const KeyBinding& binding) {
    auto report = [&](const std::string& name, const char* what) {
        if (!reported_.insert(object.path() + ": " + name).second) return;
        logWarning("desktop: the KeyBinding of {} names {} \"{}\", which SDL does not know",
                   object.path(), what, name);
    };
    for (const auto* keys : {&binding.keys, &binding.decreaseKeys})
        for (const std::string& name : *keys)
            if (keyOf(name) == 0) report(name, "the key");
    for (const auto* pads : {&binding.padButtons, &binding.decreasePadButtons})
        for (const std::string& name : *pads)
            if (padOf(name) == 0) report(name, "the gamepad button");
}

KeyTarget KeyRouter::target(Control c) const {
    if (!widgets_) return {};
    // Back to front: the first usable widget from the front that claims it.
    for (size_t i = widgets_->size(); i-- > 0;) {
        const UiWidget& w = (*widgets_)[i];
        const KeyBinding* b = bindingOf(w);
        if (!b || !usable(*widgets_, i)) continue;
        KeyAction action = KeyAction::None;
        if (w.slider && !w.button) {
            if (lists(*b, false, c)) action = KeyAction::Increase;
            else if (lists(*b, true, c)) action = KeyAction::Decrease;
        } else if (w.button && lists(*b, false, c)) {
            action =
                b->hold || dynamic_cast<AxisButton*>(w.button) ? KeyAction::Hold : KeyAction::Click;
        }
        if (action != KeyAction::None) return {static_cast<int>(i), action};
    }
    return {};
}

std::string KeyRouter::keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void KeyRouter::setWidgets(const std::vector<UiWidget>* widgets) {
    widgets_ = widgets;
    if (focus_ && focused() < 0) focus_ = nullptr;
    if (!widgets_) return;
    // A panel with a single button to press (an instruction's OK) gives it the
    // focus as it appears, so Enter answers it.
    if (!focus_) {
        int sole = -1;
        for (size_t i = 0; i < widgets_->size(); ++i) {
            const UiWidget& w = (*widgets_)[i];
            if (!w.button || !w.button->acceptsInput() || !reachable(*widgets_, i)) continue;
            if (sole >= 0) {
                sole = -1;
                break;
            }
            sole = static_cast<int>(i);
        }
        if (sole >= 0) focus_ = (*widgets_)[static_cast<size_t>(sole)].object;
    }
    for (const UiWidget& w : *widgets_)
        if (const KeyBinding* b = bindingOf(w)) checkNames(*w.object, *b);
}

bool KeyRouter::lit(const SceneObject* object) const {
    if (!object) return false;
    for (const auto& [c, o] : lit_)
        if (o.get() == object) return true;
    return pulled_.get() == object;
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
        if (w.button && w.button->acceptsInput() && reachable(widgets, i))
            order.push_back(static_cast<int>(i));
    }
    // Reading order: top to bottom, then left to right.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Rect& ra = widgets[static_cast<size_t>(a)].rect;
        const Rect& rb = widgets[static_cast<size_t>(b)].rect;
        if (std::abs(ra.center().y - rb.center().y) > std::min(ra.h, rb.h) * 0.5f)
            return ra.center().y < rb.center().y;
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

void KeyRouter::activateFocus() {
    int f = focused();
    if (f < 0) return;
    Button* button = (*widgets_)[static_cast<size_t>(f)].button;
    if (button && button->press()) {
        button->release();
        button->click();
    }
}

bool KeyRouter::control(Control c, bool down) {
    if (!down) {
        // The release goes to what the press reached, wherever it is now.
        bool used = slides_.erase(c) > 0;
        lit_.erase(c);
        if (auto it = holds_.find(c); it != holds_.end()) {
            Ref<Button> held = it->second;
            holds_.erase(it);
            if (Button* button = held.get()) button->release();
            used = true;
        }
        return used;
    }
    if (auto it = holds_.find(c); it != holds_.end() && it->second) return true;  // already held
    const KeyTarget t = target(c);
    if (t.widget < 0) return false;
    const UiWidget& w = (*widgets_)[static_cast<size_t>(t.widget)];
    switch (t.action) {
        case KeyAction::Click:
            // A key tap is a press and a release over the button, then the click;
            // the button looks pressed until the key comes up.
            if (w.button->press()) {
                w.button->release();
                w.button->click();
                lit_[c] = w.object;
            }
            return true;
        case KeyAction::Hold:
            if (w.button->press()) holds_[c] = w.button;
            return true;
        case KeyAction::Increase:
        case KeyAction::Decrease:
            // The slider's handle looks held while the key is down, whether or
            // not the slider can still move.
            slides_.insert(c);
            lit_[c] = w.object;
            return true;
        case KeyAction::None: break;
    }
    return false;
}

bool KeyRouter::key(SDL_Keycode key, bool down, bool repeat, Input* input) {
    if (input && !repeat) input->setKey(keyName(key), down);
    if (repeat) return false;
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) fine_ = down;
    // The menu focus: Tab forwards, Shift+Tab backwards, Enter presses.
    if (key == SDLK_TAB) {
        if (down) moveFocus(SDL_GetModState() & KMOD_SHIFT ? -1 : 1);
        return true;
    }
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        if (down) activateFocus();
        return true;
    }
    return control(keyControl(key), down);
}

bool KeyRouter::pad(SDL_GameControllerButton button, bool down) {
    // The D-pad's sides walk the menu focus, Guide presses it, and so does A
    // while a button has the focus (instead of whatever A works).
    if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT || button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) {
        if (down) moveFocus(button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 1 : -1);
        return true;
    }
    if (button == SDL_CONTROLLER_BUTTON_GUIDE ||
        (button == SDL_CONTROLLER_BUTTON_A && focused() >= 0 &&
         !holds_.count(padControl(button)))) {
        if (down) activateFocus();
        return true;
    }
    return control(padControl(button), down);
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
    if (!input) return;
    // The left stick is the platform's movement axes (stick up is "Vertical" +).
    auto rest = [](float v) { return std::abs(v) < kStickDead ? 0.f : v; };
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) input->setAxis("Horizontal", rest(stickX_));
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) input->setAxis("Vertical", -rest(stickY_));
}

void KeyRouter::update(float dt, Input* input) {
    if (!widgets_) return;
    // Each slider's direction this frame: held controls at full rate, the
    // triggers by how far they are pulled (right raises, left lowers), on the
    // front-most usable slider that takes them.
    std::vector<std::pair<Slider*, float>> moves;
    auto add = [&](Slider* s, float amount) {
        for (auto& [slider, sum] : moves)
            if (slider == s) {
                sum += amount;
                return;
            }
        moves.emplace_back(s, amount);
    };
    for (Control c : slides_) {
        const KeyTarget t = target(c);
        if (t.widget < 0) continue;
        Slider* s = (*widgets_)[static_cast<size_t>(t.widget)].slider;
        if (t.action == KeyAction::Increase) add(s, 1.f);
        if (t.action == KeyAction::Decrease) add(s, -1.f);
    }
    const float pull = triggerR_ - triggerL_;
    pulled_ = nullptr;
    if (std::abs(pull) > kTriggerDead) {
        for (size_t i = widgets_->size(); i-- > 0;) {
            const UiWidget& w = (*widgets_)[i];
            const KeyBinding* b = bindingOf(w);
            if (w.slider && !w.button && b && b->padTriggers && usable(*widgets_, i)) {
                add(w.slider, pull);
                pulled_ = w.object;
                break;
            }
        }
    }

    std::vector<Travel> travel;
    for (auto [s, amount] : moves) {
        amount = std::clamp(amount, -1.f, 1.f);
        if (amount == 0.f) continue;
        const float direction = amount > 0.f ? 1.f : -1.f;
        Travel now{s, direction, 0.f};
        bool first = true;
        for (const Travel& t : travel_)
            if (t.slider.get() == s && t.direction == direction) {
                now.carry = t.carry;
                first = false;
            }
        // Full range in kSlideSeconds (kFineFactor times that with Ctrl held);
        // whole-number sliders step once enough travel has built up (and at
        // once on the first frame, so a tap always moves them).
        const float seconds = kSlideSeconds * (fine_ ? kFineFactor : 1.f);
        float step = (s->maxValue - s->minValue) / seconds * dt * std::abs(amount);
        if (s->wholeNumbers) {
            now.carry += step;
            if (first) now.carry = std::max(now.carry, 1.f);
            step = std::floor(now.carry);
            now.carry -= step;
        }
        travel.push_back(now);
        if (step > 0.f) s->slide(s->value + direction * step);
    }
    travel_ = std::move(travel);

    // The right stick looks around like a drag on a camera's touch panel.
    if (input) {
        if (std::abs(rightX_) > kStickDead) input->addAxisDelta("Mouse X", rightX_ * dt * 6.f);
        if (std::abs(rightY_) > kStickDead) input->addAxisDelta("Mouse Y", -rightY_ * dt * 6.f);
    }
}

void KeyRouter::releaseAll() {
    auto holds = std::move(holds_);
    holds_.clear();
    for (auto& [c, ref] : holds) {
        if (Button* b = ref.get()) b->release();
    }
    slides_.clear();
    travel_.clear();
    lit_.clear();
    pulled_ = nullptr;
    fine_ = false;
}

// --- the wheel and the pinch ---------------------------------------------------------

void ScrollZoom::wheel(float notches, Input* input) const {
    if (input && std::isfinite(notches) && notches != 0.f) input->addAxisDelta(kAxis, notches);
}

float ScrollZoom::spread() const {
    if (fingers_.size() != 2) return 0.f;
    const Vec2 a = fingers_.begin()->second, b = std::next(fingers_.begin())->second;
    return std::hypot(a.x - b.x, a.y - b.y);
}

void ScrollZoom::fingerDown(int64_t finger, Vec2 screen) {
    fingers_[finger] = screen;
    spread_ = spread();
}

void ScrollZoom::fingerMove(int64_t finger, Vec2 screen, float screenHeight, Input* input) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    it->second = screen;
    if (fingers_.size() != 2) return;
    const float now = spread();
    // A window with no height yet gives no scale: the pinch waits for one.
    if (input && screenHeight > 0.f && std::isfinite(now) && std::isfinite(spread_))
        if (const float steps = (now - spread_) / (0.1f * screenHeight); steps != 0.f)
            input->addAxisDelta(kAxis, steps);
    spread_ = now;
}

void ScrollZoom::fingerUp(int64_t finger) {
    fingers_.erase(finger);
    spread_ = spread();
}

}  // namespace ih::desktop
