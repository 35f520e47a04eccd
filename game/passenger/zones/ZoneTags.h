#pragma once
// The one test every passenger zone makes first: only the player's locomotive
// counts; passengers, road vehicles and scenery pass through unnoticed.

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#if __has_include("game/passenger/track/Trainmanagers.h")
#include "game/passenger/track/Trainmanagers.h"
#define IH_ZONES_HAVE_TRAINMANAGERS 1
#endif

namespace game {

inline bool isLocomotive(const ih::Collider& other) { return other.object().compareTag("Locomotive"); }

}  // namespace game
