/*
 * Runs an endless coroutine that swaps the material's colour between two values until a disable
 * raises the stop flag.
 */
#include "game/cargo/junction/Indicator.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void Indicator::onCreate() {
    renderer_ = getComponent<ih::Renderer>();
    renderer_.setName("Indicator's Renderer");
    material();
    stop_ = false;
    startRoutine(blink(), "blink");
}

void Indicator::onDisable() { stop_ = true; }

ih::Material& Indicator::material() const { return renderer_->material(); }

ih::Routine Indicator::blink() {
    for (;;) {
        if (stop_) co_return;
        ih::Material& m = material();
        // A material in neither colour goes to color1 first; one already at color1 starts with
        // color2.
        m.color = m.color == color1 ? color2 : color1;
        co_await ih::waitSeconds(0.3f);
    }
}

void Indicator::reflect(ih::TypeBuilder<Indicator>& t) {
    t.field("color1", &Indicator::color1);
    t.field("color2", &Indicator::color2);
    t.state("stop", &Indicator::stop_);
}

}  // namespace game
