#pragma once
// A crash zone: the locomotive that enters it shows its crash effect, is frozen
// where it stands and the level fails. It stays armed for every entry.

#include "engine/core/World.h"

namespace game {

class Trainmanagers;

class Singledect : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Singledect>& t) { t.looksUpTag("Locomotive"); }

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    ih::Ref<Trainmanagers> Tm;
};

}  // namespace game
