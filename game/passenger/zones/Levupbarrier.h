#pragma once
// The finish barrier: completes the level at whatever speed the locomotive
// passes, and disappears with its parent.

#include "engine/core/World.h"

namespace game {

class Trainmanagers;

class Levupbarrier : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Levupbarrier>& t) { t.looksUpTag("Locomotive"); }

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    ih::Ref<Trainmanagers> Tm;
};

}  // namespace game
