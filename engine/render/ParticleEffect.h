#pragma once
// A particle effect's play state (crash smoke, completion fireworks); the front
// end draws the particles. It runs in game time, so a pause holds it.

#include "engine/core/World.h"

namespace ih {

class ParticleEffect : public Component {
public:
    /// Seconds of game time one run lasts.
    float duration = 2.f;
    bool loop = false;
    bool playOnAwake = true;
    Color color{1.f, 1.f, 1.f, 1.f};

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    /// Game seconds since the current run began.
    float elapsed() const { return elapsed_; }

    static void reflect(TypeBuilder<ParticleEffect>& t);

protected:
    void onEnable() override;
    void onUpdate() override;
    void onDisable() override { stop(); }

private:
    bool playing_ = false;
    float elapsed_ = 0.f;
};

}  // namespace ih
