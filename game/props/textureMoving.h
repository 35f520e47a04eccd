#pragma once
// textureMoving: scrolls the main texture of its object's own material every
// physics step, to (t·horizontalScrollSpeed, t·verticalScrollSpeed) with t the
// game time since the component started. DoActivateTrigger switches the scroll
// off and on; while off the texture keeps its last offset.

#include "engine/core/World.h"

namespace game {

class textureMoving : public ih::Component {
public:
    float horizontalScrollSpeed = 0.25f;
    float verticalScrollSpeed = 0.25f;
    bool scroll = true;

    void DoActivateTrigger();

    static void reflect(ih::TypeBuilder<textureMoving>& t);

protected:
    void onStart() override;
    void onFixedUpdate() override;

private:
    double started_ = 0.0;
    bool warned_ = false;
};

}  // namespace game
