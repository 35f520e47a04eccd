#pragma once
// A level crossing on a road of AITraffic vehicles: a trigger volume along the
// line around the road. While the player's locomotive ("Locomotive") is inside,
// the barrier is down and the stop lines (solid blocks across the lanes, tagged
// for the vehicles' sensors) are on, so the cars brake before the rails; the
// crossing opens `openDelay` seconds of game time after the locomotive left,
// when the coaches behind it have cleared the road.

#include "engine/core/World.h"
#include "engine/render/Animator.h"

namespace game {

class LevelCrossing : public ih::Component {
public:
    /// Takes "Barrierdown" and "Barrierup"; may be empty.
    ih::Ref<ih::Animator> barrier;
    ih::Array<ih::Ref<ih::SceneObject>> stopLines;
    float openDelay = 3.f;

    void Close();
    void Open();
    bool closed() const { return closed_; }

    /// Trigger notices (public so that a test can hand one over).
    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;

    static void reflect(ih::TypeBuilder<LevelCrossing>& t);

protected:
    void onStart() override;

private:
    void set(bool down);
    bool closed_ = false;
};

}  // namespace game
