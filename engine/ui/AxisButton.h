#pragma once
// A touch button that holds a virtual input axis at `axisValue` while pressed
// (crane controls, on-screen steering). Two buttons on one axis add up, so
// holding left and right together reads 0. Disabling the button or hiding its
// object lets go of the axis at once.

#include <string>

#include "engine/ui/Button.h"

namespace ih {

class AxisButton : public Button {
public:
    std::string axisName = "Horizontal";
    float axisValue = 1.f;

    static void reflect(TypeBuilder<AxisButton>& t);

protected:
    void onPressed() override;
    void onReleased() override;
    void onDisable() override;

private:
    void letGo();
    bool holding_ = false;
    std::string heldAxis_;  // the axis held, in case axisName changes while held
};

}  // namespace ih
