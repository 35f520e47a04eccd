#pragma once
// Char: a marker on the birds and other figures of the scenery; it does nothing
// itself (their flight is an Animator clip).

#include "engine/core/World.h"

namespace game {

class Char : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Char>&) {}
};

}  // namespace game
