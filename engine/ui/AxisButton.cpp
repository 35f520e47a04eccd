#include "engine/ui/AxisButton.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/ui/Input.h"

namespace ih {

void AxisButton::onPressed() {
    letGo();
    if (auto* input = world().findService<Input>()) {
        input->holdAxis(axisName, this, axisValue);
        heldAxis_ = axisName;
        holding_ = true;
    }
}

void AxisButton::onReleased() { letGo(); }

void AxisButton::onDisable() {
    // Hidden or switched off mid-press: the axis must not stay held with no
    // finger able to release it.
    letGo();
    held = false;
}

void AxisButton::letGo() {
    if (!holding_) return;
    holding_ = false;
    if (auto* input = world().findService<Input>()) input->releaseAxis(heldAxis_, this);
}

void AxisButton::reflect(TypeBuilder<AxisButton>& t) {
    reflectButton(t);
    t.field("axisName", &AxisButton::axisName);
    t.field("axisValue", &AxisButton::axisValue);
}

}  // namespace ih
