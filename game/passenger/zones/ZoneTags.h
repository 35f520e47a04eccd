#pragma once
// The one test every passenger zone makes first: only the player's locomotive
// counts; passengers, road vehicles and scenery pass through unnoticed.

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace game {

inline bool isLocomotive(const ih::Collider& other) {
    return other.object().compareTag("Locomotive");
}

}  // namespace game
