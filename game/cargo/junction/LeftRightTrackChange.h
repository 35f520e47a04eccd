#pragma once
// A second pair of route-choice buttons, red while not chosen and green while
// chosen. No other component reads its choice.

#include <cstdint>

#include "engine/core/World.h"
#include "engine/ui/Image.h"

namespace game {

class LeftRightTrackChange : public ih::Component {
public:
    int32_t lefttrainchangeint = 0;
    int32_t righttrainchangeint = 0;
    ih::Ref<ih::SceneObject> greenleft;
    ih::Ref<ih::SceneObject> greenright;
    ih::Ref<ih::Image> leftbtnmat;
    ih::Ref<ih::Image> rightbtnmat;

    void lefttraindir();
    void Righttraindir();

    static void reflect(ih::TypeBuilder<LeftRightTrackChange>& t);
};

/// One toggle button that switches between a green and a red track object; the
/// first press after start gives green.
class TrackChange : public ih::Component {
public:
    std::shared_ptr<ih::Sprite> Green;
    std::shared_ptr<ih::Sprite> Red;
    ih::Ref<ih::SceneObject> GreenTrack;
    ih::Ref<ih::SceneObject> RedTrack;
    bool TrainTurn = false;

    void TurnRightTrain();

    static void reflect(ih::TypeBuilder<TrackChange>& t);
};

}  // namespace game
