#pragma once
// The tags the traffic-manager scene's components test, and the one look-up they
// share: a zone's or a car's component may sit on the collider's object or on
// one of its parents (a collider on a child of the car or the zone).

#include "engine/core/SceneObject.h"

namespace game::station {

/// Every car of a station train.
inline constexpr const char* kTrainTag = "AiLocomotive";
/// Stop zones, with a TrackController.
inline constexpr const char* kStopZoneTag = "detect";
/// Junction zones, with a JunctionController.
inline constexpr const char* kJunctionZoneTag = "JunctionCollide";
/// Tutorial zones of the first level.
inline constexpr const char* kTutorialTag = "TuTCollider";
inline constexpr const char* kSliderTutorialTag = "Slidertut";
inline constexpr const char* kGoTutorialTag = "Gotut";

/// The first T on `o` or on its parents, nearest first; nullptr when none.
template <class T>
T* onSelfOrParents(const ih::SceneObject* o) {
    for (; o; o = o->parent())
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

/// Whether `o` or one of its parents carries `tag`.
inline bool taggedUp(const ih::SceneObject* o, std::string_view tag) {
    for (; o; o = o->parent())
        if (o->compareTag(tag)) return true;
    return false;
}

}  // namespace game::station
