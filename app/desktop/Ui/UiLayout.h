#pragma once
// The widgets on screen this frame, back to front: every active object under
// each Canvas (canvases by sort order), with its screen rectangle. The painter
// draws this list front to back reversed; the pointer hit-tests it from the
// front. Rebuilt from the world whenever needed, so nothing here outlives a frame.

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"

namespace ih::desktop {

struct UiWidget {
    SceneObject* object = nullptr;
    Rect rect;
    float scale = 1.f;  // screen pixels per reference pixel (the canvas's)
    Image* image = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    DragArea* drag = nullptr;
    Label* label = nullptr;
    /// A pointer landing here stops at this widget (or the control above it).
    bool catchesPointer() const;
};

std::vector<UiWidget> layoutWidgets(const World& world, float screenW, float screenH);
/// The same into `out` (cleared first): a caller that keeps `out` from frame to frame
/// allocates nothing once it has grown.
void layoutWidgets(const World& world, float screenW, float screenH, std::vector<UiWidget>& out);

/// The control (button, slider, drag area) a pointer at `point` reaches, found
/// from the front widget under it up through its parents; -1 when none.
int hitTest(const std::vector<UiWidget>& widgets, Vec2 point);

/// Whether a pointer at the widget's centre would reach this very control,
/// i.e. no picture or control in front of it covers it. Keys and pad buttons
/// only act on widgets a finger could press.
bool reachable(const std::vector<UiWidget>& widgets, size_t index);

/// The widget entry of `object` in the list, or -1.
int findWidget(const std::vector<UiWidget>& widgets, const SceneObject* object);

}  // namespace ih::desktop
