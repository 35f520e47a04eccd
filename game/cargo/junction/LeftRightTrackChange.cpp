#include "game/cargo/junction/LeftRightTrackChange.h"

#include "game/cargo/junction/JunctionColors.h"

namespace game {

using namespace junction;

void LeftRightTrackChange::lefttraindir() {
    if (lefttrainchangeint == 1) {
        lefttrainchangeint = 0;
        righttrainchangeint = 0;
        greenleft->setActive(false);
        leftbtnmat->color = kRed;
    } else if (lefttrainchangeint == 0) {
        ih::logDebug("Turnleffttttt");
        lefttrainchangeint = 1;
        righttrainchangeint = 0;
        greenleft->setActive(true);
        greenright->setActive(false);
        leftbtnmat->color = kGreen;
    }
}

void LeftRightTrackChange::Righttraindir() {
    if (righttrainchangeint == 1) {
        lefttrainchangeint = 0;
        righttrainchangeint = 0;
        greenright->setActive(false);
        rightbtnmat->color = kRed;
    } else if (righttrainchangeint == 0) {
        righttrainchangeint = 1;
        lefttrainchangeint = 0;
        greenleft->setActive(false);
        greenright->setActive(true);
        rightbtnmat->color = kGreen;
    }
}

void TrackChange::TurnRightTrain() {
    ih::Image* image = getComponent<ih::Image>();
    if (!image) ih::throwFault("TrackChange on " + object().path() + " needs an Image on its object");
    TrainTurn = !TrainTurn;
    if (TrainTurn) {
        image->setSprite(Green);
        GreenTrack->setActive(true);
        RedTrack->setActive(false);
    } else {
        image->setSprite(Red);
        RedTrack->setActive(true);
        GreenTrack->setActive(false);
    }
}

}  // namespace game
