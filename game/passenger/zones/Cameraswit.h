#pragma once
// Arms the camera hint: the manager shows it at the next switch to the orbit
// camera after the locomotive has passed here.

#include "engine/core/World.h"

namespace game {

class Cameraswit : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Cameraswit>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
