/*
 * Runs the effect's clock: enabling may start it, each update adds game time, and a finished run
 * wraps or stops.
 */
#include "engine/render/ParticleEffect.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void ParticleEffect::play() {
    playing_ = true;
    elapsed_ = 0.f;
}

void ParticleEffect::stop() {
    playing_ = false;
    elapsed_ = 0.f;
}

void ParticleEffect::onEnable() {
    if (playOnAwake) play();
}

void ParticleEffect::onUpdate() {
    if (!playing_) return;
    elapsed_ += world().time().deltaTime;
    if (elapsed_ < duration) return;
    // With duration 2 and elapsed 5.5 the subtraction leaves 1.5; with duration 0 it would never
    // end, hence the second test.
    if (loop && duration > 0.f) {
        while (elapsed_ >= duration) elapsed_ -= duration;
    } else {
        stop();
    }
}

void ParticleEffect::reflect(TypeBuilder<ParticleEffect>& t) {
    t.field("duration", &ParticleEffect::duration);
    t.field("loop", &ParticleEffect::loop);
    t.field("playOnAwake", &ParticleEffect::playOnAwake);
    t.field("color", &ParticleEffect::color);
    t.method("play", &ParticleEffect::play);
    t.method("stop", &ParticleEffect::stop);
}

}  // namespace ih
