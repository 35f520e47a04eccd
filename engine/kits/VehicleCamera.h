#pragma once
// The camera of the drivable road vehicles: it chases whichever controller it
// was last given (setTarget), behind and above the car, and looks a little
// above the car. Given a new car it cuts to it at once; given none it stays
// where it is. It runs in onLateUpdate in scaled time.

#include "engine/core/World.h"
#include "engine/kits/DrivableVehicle.h"

namespace ih {

class VehicleCamera : public Component {
public:
    Ref<DrivableVehicle> target;
    float distance = 7.f;
    float height = 3.f;
    float lookHeight = 1.f;
    /// Rates per second.
    float positionDamping = 5.f;
    float rotationDamping = 3.f;

    void setTarget(DrivableVehicle* vehicle);
    DrivableVehicle* targetVehicle() const { return target.get(); }

    static void reflect(TypeBuilder<VehicleCamera>& t);

protected:
    void onLateUpdate() override;

private:
    void follow(float positionT, float rotationT);
    Ref<DrivableVehicle> followed_;  // the car the camera last cut to
    float yaw_ = 0.f;
};

}  // namespace ih
