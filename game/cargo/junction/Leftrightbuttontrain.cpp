/*
 * Holds a junction's route choice as two integers, which the button presses toggle and
 * JunctionZone reads while its flag is up. Each press handler sets both integers together, so left
 * and right are not both chosen after a press.
 */
#include "game/cargo/junction/Leftrightbuttontrain.h"

#include "engine/core/ReflectionCodec.h"

#include "game/cargo/junction/JunctionColors.h"

namespace game {

using namespace junction;

// From 0 and 0 a press gives left 1 and right 0; pressing again returns to 0 and 0, which the zone
// reads as the centre path.
void Leftrightbuttontrain::lefttraindir() {
    if (lefttrainmoveint == 1) {
        lefttrainmoveint = 0;
        righttrainmoveint = 0;
        greenleft->setActive(false);
        leftbtnmat->color = kWhite;
    } else if (lefttrainmoveint == 0) {
        lefttrainmoveint = 1;
        righttrainmoveint = 0;
        greenleft->setActive(true);
        greenright->setActive(false);
        leftbtnmat->color = kGreen;
    }
}

// Choosing right also hides the left marker, so one marker at most shows after the press.
void Leftrightbuttontrain::Righttraindir() {
    if (righttrainmoveint == 1) {
        lefttrainmoveint = 0;
        righttrainmoveint = 0;
        greenright->setActive(false);
        rightbtnmat->color = kWhite;
    } else if (righttrainmoveint == 0) {
        righttrainmoveint = 1;
        lefttrainmoveint = 0;
        greenleft->setActive(false);
        greenright->setActive(true);
        rightbtnmat->color = kGreen;
    }
}

// Resets both sides whatever the current choice, so running it with nothing chosen, or twice,
// gives the same result.
void Leftrightbuttontrain::indicatoroff() {
    lefttrainmoveint = 0;
    righttrainmoveint = 0;
    greenleft->setActive(false);
    greenright->setActive(false);
    leftbtnmat->color = kWhite;
    rightbtnmat->color = kWhite;
}

void Leftrightbuttontrain::reflect(ih::TypeBuilder<Leftrightbuttontrain>& t) {
    t.field("lefttrainmoveint", &Leftrightbuttontrain::lefttrainmoveint);
    t.field("righttrainmoveint", &Leftrightbuttontrain::righttrainmoveint);
    t.field("greenleft", &Leftrightbuttontrain::greenleft);
    t.field("greenright", &Leftrightbuttontrain::greenright);
    t.field("leftbtnmat", &Leftrightbuttontrain::leftbtnmat);
    t.field("rightbtnmat", &Leftrightbuttontrain::rightbtnmat);
    t.method("lefttraindir", &Leftrightbuttontrain::lefttraindir);
    t.method("Righttraindir", &Leftrightbuttontrain::Righttraindir);
    t.method("indicatoroff", &Leftrightbuttontrain::indicatoroff);
}

}  // namespace game
