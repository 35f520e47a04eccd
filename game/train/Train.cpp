/*
 * Registers the train's nine component types with the engine, each under a string equal to its
 * class name. TrainCar is not among them: its fields reach the registry through the locomotive and
 * wagon classes, whose reflect functions call reflectCar.
 */
#include "game/train/Train.h"

#include "engine/core/ReflectionCodec.h"
#include "game/train/DemoUI_v3.h"
#include "game/train/DrivingReadout.h"
#include "game/train/OrbitCamera.h"
#include "game/train/RailSensor.h"
#include "game/train/TrainController_v3.h"
#include "game/train/TrainWheel_v3.h"
#include "game/train/Wagon_v3.h"

namespace game {

void registerTrainTypes() {
    ih::Registry::add<RailSensor>("RailSensor");
    ih::Registry::add<TrainWheel_v3>("TrainWheel_v3");
    ih::Registry::add<Wagon_v3>("Wagon_v3");
    ih::Registry::add<TrainController_v3>("TrainController_v3");
    ih::Registry::add<DemoUI_v3>("DemoUI_v3");
    ih::Registry::add<DrivingReadout>("DrivingReadout");
    ih::Registry::add<Came>("Came");
    ih::Registry::add<thirdcam>("thirdcam");
    ih::Registry::add<CameraFar>("CameraFar");
}

}  // namespace game
