#include "game/cargo/junction/Leftrightindiator.h"

#include "engine/core/ReflectionCodec.h"

#include "game/cargo/junction/JunctionColors.h"

namespace game {

using namespace junction;

ih::Image& Leftrightindiator::image() const {
    ih::Image* img = getComponent<ih::Image>();
    if (!img)
        ih::throwFault("Leftrightindiator on " + object().path() + " needs an Image on its object");
    return *img;
}

void Leftrightindiator::onEnable() {
    stop_ = false;
    // Disabling does not end a sequence at once (it ends at its next step), so
    // a quick off-on would leave two blinking against each other.
    stopRoutine("blink");
    startRoutine(blink(), "blink");
}

void Leftrightindiator::onDisable() {
    image().color = kWhite;
    stop_ = true;
    switchbtn = 0;
}

ih::Routine Leftrightindiator::blink() {
    for (;;) {
        if (stop_) co_return;
        if (switchbtn == 1) {
            image().color = kGreen;
            switchbtn = 0;
        } else {
            image().color = kRed;
            switchbtn = 1;
        }
        co_await ih::waitSeconds(0.5f);
    }
}

void Leftrightindiator::reflect(ih::TypeBuilder<Leftrightindiator>& t) {
    t.field("switchbtn", &Leftrightindiator::switchbtn);
    t.state("stop", &Leftrightindiator::stop_);
}

}  // namespace game
