#pragma once
// A wheel body under a car: braking drag and a down force that grows with speed.

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class TrainWheel_v3 : public ih::Component {
public:
    float Brake() const { return _brake; }
    void setBrake(float brake) { _brake = brake; }

    static void reflect(ih::TypeBuilder<TrainWheel_v3>& t);

    float _brake = 0.f;
    ih::Ref<ih::Rigidbody> _rigidbody;

protected:
    void onCreate() override;
    void onFixedUpdate() override;
};

}  // namespace game
