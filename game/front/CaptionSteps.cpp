/*
 * Adds up frame time and fires one bound call per interval, in list order.
 */
#include "game/front/CaptionSteps.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void CaptionSteps::reflect(ih::TypeBuilder<CaptionSteps>& t) {
    t.field("steps", &CaptionSteps::steps);
    t.field("interval", &CaptionSteps::interval);
    t.state("_next", &CaptionSteps::next_);
}

void CaptionSteps::onUpdate() {
    if (interval <= 0.f || steps.empty()) return;
    waited_ += world().time().deltaTime;
    if (waited_ < interval) return;
    // Subtracting keeps the remainder: at interval 0.4, a wait of 0.45 leaves 0.05 towards the
    // next step.
    waited_ -= interval;
    if (next_ >= steps.size()) next_ = 0;
    ih::Array<ih::UiBinding> one;
    one.setName("steps");
    one.push_back(steps[next_]);
    ih::invokeBindings(*this, one, "steps");
    ++next_;
}

}  // namespace game
