/*
 * Handles presses on a pair of route buttons and, separately, on a single toggle button. The pair
 * keeps two integers in step with two green marker objects and tints the button that was pressed.
 * The toggle flips one flag, then brings its sprite and two track objects in line with it.
 */
#include "game/cargo/junction/LeftRightTrackChange.h"

#include "engine/core/ReflectionCodec.h"

#include "game/cargo/junction/JunctionColors.h"

namespace game {

using namespace junction;

// A press on the chosen side clears both choices; otherwise it selects left and drops right. From
// left 0 and right 1, one press gives 1 and 0, and a second gives 0 and 0. Values other than 0 and
// 1 match neither branch and are left alone.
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

// Works like lefttraindir with the sides swapped: from left 1 and right 0, a press gives 0 and 1.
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
    // Tested before the flag flips, so a missing Image leaves TrainTurn and both tracks as they
    // were.
    if (!image)
        ih::throwFault("TrackChange on " + object().path() + " needs an Image on its object");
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

void LeftRightTrackChange::reflect(ih::TypeBuilder<LeftRightTrackChange>& t) {
    t.field("lefttrainchangeint", &LeftRightTrackChange::lefttrainchangeint);
    t.field("righttrainchangeint", &LeftRightTrackChange::righttrainchangeint);
    t.field("greenleft", &LeftRightTrackChange::greenleft);
    t.field("greenright", &LeftRightTrackChange::greenright);
    t.field("leftbtnmat", &LeftRightTrackChange::leftbtnmat);
    t.field("rightbtnmat", &LeftRightTrackChange::rightbtnmat);
    t.method("lefttraindir", &LeftRightTrackChange::lefttraindir);
    t.method("Righttraindir", &LeftRightTrackChange::Righttraindir);
}

void TrackChange::reflect(ih::TypeBuilder<TrackChange>& t) {
    t.field("Green", &TrackChange::Green);
    t.field("Red", &TrackChange::Red);
    t.field("GreenTrack", &TrackChange::GreenTrack);
    t.field("RedTrack", &TrackChange::RedTrack);
    t.state("TrainTurn", &TrackChange::TrainTurn);
    t.method("TurnRightTrain", &TrackChange::TurnRightTrain);
}

}  // namespace game
