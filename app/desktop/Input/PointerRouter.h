#pragma once
// Mouse and fingers on the widgets. Each pointer (the mouse, or one SDL finger)
// is routed on its own, so one finger can hold the brake while another drags
// the speed slider. A pointer that lands on a control keeps it until it lifts:
//   button     press() on down; release() on up, and click() when it is still over it
//   slider     slide() to the pointer's position on down and on every move
//   drag area  pointerDown(), drag() with each move (reference pixels, y up), pointerUp()
// The mouse without a button held only moves the hover highlight.

#include <cstdint>
#include <map>
#include <vector>

#include "app/desktop/Ui/UiLayout.h"

namespace ih::desktop {

class PointerRouter {
public:
    /// The mouse's pointer id; fingers use their SDL finger id (never negative).
    static constexpr int64_t kMouse = -1;

    /// The widgets on screen now; call before routing a frame's events.
    void setWidgets(std::vector<UiWidget> widgets) { widgets_ = std::move(widgets); }
    /// The same, laid out from the world into the router's own list (kept from frame
    /// to frame, so it allocates nothing once it has grown).
    void layOut(const World& world, float screenW, float screenH) {
        layoutWidgets(world, screenW, screenH, widgets_);
    }
    const std::vector<UiWidget>& widgets() const { return widgets_; }

    void down(int64_t pointer, Vec2 screen);
    void move(int64_t pointer, Vec2 screen);
    void up(int64_t pointer, Vec2 screen);
    /// Lets go of everything (focus lost, scene change): releases held buttons.
    void cancelAll();
    /// The mouse hovers at `screen` (or left the window: nullopt-like negative).
    void hover(Vec2 screen);
    /// Pointers holding a control now.
    size_t active() const { return captures_.size(); }
    /// A pointer is dragging the slider on `object` now: the painter lights its
    /// handle, as it does for a key that moves it.
    bool holdsSlider(const SceneObject* object) const;

private:
    enum class Kind { Button, Slider, Drag };
    struct Capture {
        Kind kind;
        Ref<Component> widget;
        Vec2 last;
    };
    void slideTo(Slider& s, const Rect& r, Vec2 p);
    const UiWidget* current(const Component& c) const;

    std::vector<UiWidget> widgets_;
    std::map<int64_t, Capture> captures_;
    Ref<Button> hovered_;
};

}  // namespace ih::desktop
