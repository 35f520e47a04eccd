#pragma once
// The brake hint zone: shows the manager's brake hint on every entry; only the
// manager's indictorbrake(false) or the brake button hides it again.

#include "engine/core/World.h"

namespace game {

class Barkeindicatore : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Barkeindicatore>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
