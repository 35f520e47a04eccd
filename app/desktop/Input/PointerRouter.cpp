/*
 * Turns pointer positions into calls on buttons, sliders and drag areas. A press is hit-tested
 * once and stored as a capture, and later moves and the lift act on that capture rather than on
 * whatever lies under the pointer; only a button's lift tests again, to decide on a click.
 * Captures hold a Ref to the widget, not an index, because the widget list can be replaced between
 * events, so the Ref is tested for null before use.
 */
#include "app/desktop/Input/PointerRouter.h"

#include <algorithm>

namespace ih::desktop {

// Finds the captured widget's entry in the present list by its object, since its rectangle and
// scale may have changed since the press. The pointer returned is good only until the list is next
// replaced.
const UiWidget* PointerRouter::current(const Component& c) const {
    for (const UiWidget& w : widgets_) {
        if (w.object == &c.object()) return &w;
    }
    return nullptr;
}

void PointerRouter::slideTo(Slider& s, const Rect& r, Vec2 p) {
    // The handle's travel is inset by the handle's radius, as UiPainter draws it.
    const bool vertical = s.direction == Slider::BottomToTop || s.direction == Slider::TopToBottom;
    // For a horizontal slider 400 wide and 50 high the inset is 24 and the span 352, so a pointer
    // 200 from the left gives t = 176 / 352 = 0.5.
    const float inset = std::max(6.f, (vertical ? r.w : r.h) * 0.48f);
    float t;
    if (vertical) {
        float span = std::max(1.f, r.h - 2.f * inset);
        t = (r.y + r.h - inset - p.y) / span;
        if (s.direction == Slider::TopToBottom) t = 1.f - t;
    } else {
        float span = std::max(1.f, r.w - 2.f * inset);
        t = (p.x - r.x - inset) / span;
        if (s.direction == Slider::RightToLeft) t = 1.f - t;
    }
    t = std::clamp(t, 0.f, 1.f);
    s.slide(s.minValue + t * (s.maxValue - s.minValue));
}

void PointerRouter::down(int64_t pointer, Vec2 p) {
    if (captures_.count(pointer)) up(pointer, p);  // a lost "up": never leave a button held
    int hit = hitTest(widgets_, p);
    if (hit < 0) return;
    const UiWidget& w = widgets_[static_cast<size_t>(hit)];
    if (w.button) {
        // A refused press leaves no capture, so the later lift finds nothing and cannot click.
        if (!w.button->press()) return;
        captures_[pointer] = {Kind::Button, Ref<Component>(w.button), p};
    } else if (w.slider) {
        if (!w.slider->acceptsInput()) return;
        captures_[pointer] = {Kind::Slider, Ref<Component>(w.slider), p};
        slideTo(*w.slider, w.rect, p);
    } else if (w.drag) {
        if (!w.drag->pointerDown()) return;
        captures_[pointer] = {Kind::Drag, Ref<Component>(w.drag), p};
    }
}

void PointerRouter::move(int64_t pointer, Vec2 p) {
    auto it = captures_.find(pointer);
    if (it == captures_.end()) {
        if (pointer == kMouse) hover(p);
        return;
    }
    Capture& c = it->second;
    Component* widget = c.widget.get();
    if (!widget) {
        captures_.erase(it);
        return;
    }
    if (c.kind == Kind::Slider) {
        if (const UiWidget* w = current(*widget))
            slideTo(static_cast<Slider&>(*widget), w->rect, p);
    } else if (c.kind == Kind::Drag) {
        const UiWidget* w = current(*widget);
        float scale = w ? w->scale : 1.f;
        // Screen pixels become reference pixels, with y flipped to point up: at scale 2, a move of
        // (10, 6) is passed on as (5, -3).
        Vec2 d = (p - c.last) / std::max(scale, 1e-3f);
        static_cast<DragArea&>(*widget).drag({d.x, -d.y});
    }
    c.last = p;
}

void PointerRouter::up(int64_t pointer, Vec2 p) {
    auto it = captures_.find(pointer);
    if (it == captures_.end()) return;
    Capture c = it->second;
    // The capture is copied and erased before the widget is called, so a call back into the router
    // finds this pointer already free.
    captures_.erase(it);
    Component* widget = c.widget.get();
    if (!widget) return;
    if (c.kind == Kind::Button) {
        auto& b = static_cast<Button&>(*widget);
        // Still over it (and still the control a tap there would reach): a click.
        int hit = hitTest(widgets_, p);
        bool over = hit >= 0 && widgets_[static_cast<size_t>(hit)].button == &b;
        b.release();
        // The Ref is read again because release() may have led to the button's removal.
        if (over && c.widget.get()) b.click();
    } else if (c.kind == Kind::Drag) {
        static_cast<DragArea&>(*widget).pointerUp();
    }
}

bool PointerRouter::holdsSlider(const SceneObject* object) const {
    for (const auto& [id, c] : captures_) {
        const Component* widget = c.widget.get();
        if (c.kind == Kind::Slider && widget && &widget->object() == object) return true;
    }
    return false;
}

void PointerRouter::cancelAll() {
    auto captures = std::move(captures_);
    // A moved-from map has no guaranteed contents, hence the explicit clear.
    captures_.clear();
    for (auto& [id, c] : captures) {
        Component* widget = c.widget.get();
        if (!widget) continue;
        if (c.kind == Kind::Button) static_cast<Button&>(*widget).release();
        else if (c.kind == Kind::Drag) static_cast<DragArea&>(*widget).pointerUp();
    }
    if (Button* h = hovered_.get()) h->highlighted = false;
    hovered_ = nullptr;
}

void PointerRouter::hover(Vec2 p) {
    Button* now = nullptr;
    if (p.x >= 0.f && p.y >= 0.f) {
        int hit = hitTest(widgets_, p);
        if (hit >= 0) now = widgets_[static_cast<size_t>(hit)].button;
    }
    Button* before = hovered_.get();
    if (before == now) return;
    if (before) before->highlighted = false;
    if (now && now->acceptsInput()) now->highlighted = true;
    hovered_ = now;
}

}  // namespace ih::desktop
