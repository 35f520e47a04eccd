#pragma once
// UVScroller_C: scrolls one texture of its object's own material (water,
// conveyor belts). Every frame the offset is set from the game time t since the
// component started: (t·scrollSpeed·MainoffsetX, t·scrollSpeed·MainoffsetY),
// on CustomTexName when UseCustomTex is set, else on "_MainTex". Computed, not
// added up, so a long run does not drift.

#include <string>

#include "engine/core/World.h"

namespace game {

class UVScroller_C : public ih::Component {
public:
    float scrollSpeed = 1.f;
    float MainoffsetX = 0.f;
    float MainoffsetY = 0.f;
    bool UseCustomTex = false;
    std::string CustomTexName;

    static void reflect(ih::TypeBuilder<UVScroller_C>& t);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    double started_ = 0.0;
    bool warned_ = false;
};

}  // namespace game
