#pragma once
// A touch area that turns pointer drags into axis deltas ("Mouse X" and
// "Mouse Y" by default), the way the orbit camera's touch panel feeds it. The
// front end calls pointerDown when a finger lands inside the area's UiRect,
// drag with each motion of that finger, and pointerUp when it lifts.

#include <string>

#include "engine/core/World.h"

namespace ih {

class DragArea : public Component {
public:
    std::string xAxis = "Mouse X";
    std::string yAxis = "Mouse Y";
    /// Axis units per reference pixel of motion (the screen's pixels divided by
    /// the canvas scale). Up is positive on the y axis.
    float sensitivity = 0.1f;
    bool interactable = true;

    /// Refused (false) when not interactable, disabled or inactive.
    bool pointerDown();
    /// `referencePixels`: the motion since the last call, x right, y up.
    /// Refused when no pointer is down or input is not accepted.
    bool drag(Vec2 referencePixels);
    void pointerUp();
    bool dragging() const { return dragging_; }
    bool acceptsInput() const;

    static void reflect(TypeBuilder<DragArea>& t);

protected:
    void onDisable() override { dragging_ = false; }

private:
    bool dragging_ = false;
};

}  // namespace ih
