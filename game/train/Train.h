#pragma once

namespace game {
/// Registers the driven train's components: the locomotive, wagons and wheels,
/// the driving panel and the driving cameras (Came, thirdcam, CameraFar).
void registerTrainTypes();
}  // namespace game
