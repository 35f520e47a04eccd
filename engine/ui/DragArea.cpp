/*
 * Feeds pointer motion to two Input axes as deltas. A drag needs pointerDown first and lasts until
 * pointerUp or until the component is disabled.
 */
#include "engine/ui/DragArea.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/ui/Input.h"

namespace ih {

bool DragArea::acceptsInput() const { return interactable && isLive(); }

bool DragArea::pointerDown() {
    if (!acceptsInput()) return false;
    dragging_ = true;
    return true;
}

bool DragArea::drag(Vec2 referencePixels) {
    if (!dragging_ || !acceptsInput()) return false;
    if (auto* input = world().findService<Input>()) {
        // Motions within one frame add up: 10 and then 5 pixels at sensitivity 0.1 give 1.5.
        input->addAxisDelta(xAxis, referencePixels.x * sensitivity);
        input->addAxisDelta(yAxis, referencePixels.y * sensitivity);
    }
    // Also true when the world has no Input; the motion is then dropped.
    return true;
}

void DragArea::pointerUp() { dragging_ = false; }

void DragArea::reflect(TypeBuilder<DragArea>& t) {
    t.field("xAxis", &DragArea::xAxis);
    t.field("yAxis", &DragArea::yAxis);
    t.field("sensitivity", &DragArea::sensitivity);
    t.field("interactable", &DragArea::interactable);
}

}  // namespace ih
