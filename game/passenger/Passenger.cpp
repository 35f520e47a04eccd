#include "game/passenger/Passenger.h"

#include "game/passenger/OrbitCamera.h"

namespace game {

void registerPassengerTypes() {
    ih::Registry::add<Came>("Came");
    ih::Registry::add<thirdcam>("thirdcam");
    ih::Registry::add<CameraFar>("CameraFar");
}

}  // namespace game
