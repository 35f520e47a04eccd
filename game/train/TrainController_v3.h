#pragma once
// The driven locomotive: measures its speed, parks when standing with no
// throttle, steers its body towards the asked speed and feeds its wagons. The
// driving panel writes `maxSpeedKph`, `acceleration` and `brake` every frame.

#include "game/train/Wagon_v3.h"

namespace game {

class TrainController_v3 : public TrainCar {
public:
    // Designer values.
    bool enginesOn = true;
    float maxSpeedKph = 0.f;   // km/h
    float acceleration = 0.f;  // throttle, -1 backwards .. 1 forwards
    float brake = 0.f;         // 0 released, 1 applied
    ih::Array<ih::Ref<Wagon_v3>> wagons;
    bool wagononfff = false;
    ih::Ref<ih::AudioSource> Hornaudio;
    std::shared_ptr<ih::AudioClip> Hornn;

    /// Joins each wagon's joint to the coupling body in front of it.
    void ConnectWagons();
    void Honk(bool on);
    void ToggleLights();

    float Speed_KPH() const { return _speed_KPH; }
    float Speed_MPH() const { return _speed_MPH; }
    float Speed_MPS() const { return _speed; }
    bool IsGrounded() const { return _isGrounded; }

    static void reflect(ih::TypeBuilder<TrainController_v3>& t);

    // State.
    bool _onRails = false;
    float _speed_KPH = 0.f;
    float _speed_MPH = 0.f;

    static constexpr float kParkBelow = 1.f;  // m/s

protected:
    void onCreate() override;
    void onFixedUpdate() override;

private:
    void UpdateWagons();
};

}  // namespace game
