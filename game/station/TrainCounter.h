#pragma once
// A marker that removes itself: `Delayd` (called later by whoever shows it)
// destroys its object. A pending `Delayd` is dropped when the marker is switched
// off first, so a marker hidden with its train is not destroyed behind the scene.

#include "engine/core/World.h"

namespace game {

class TrainCounter : public ih::Component {
public:
    void Delayd() { destroy(object()); }

    static void reflect(ih::TypeBuilder<TrainCounter>& t);

protected:
    void onDisable() override { cancelInvoke("Delayd"); }
};

}  // namespace game
