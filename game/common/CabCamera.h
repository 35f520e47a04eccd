#pragma once
// The cab camera of a driving scene as the driving panel sees it. The panel
// (game/train, DemoUI_v3.Tanker) turns it when the player changes direction at
// a standstill; the cargo scene's and the race scene's cab-camera components
// derive from it. The panel knows no mode: it holds an ih::Ref<CabCamera>,
// which a scene fills with the object that carries such a component.

#include "engine/core/World.h"

namespace game {

class CabCamera : public ih::Component {
public:
    /// The player selected forward (true) or reverse (false) while the train
    /// stood still; the camera faces the new direction of travel.
    virtual void camerarotate(bool forward) = 0;
};

}  // namespace game
