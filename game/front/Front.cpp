#include "game/front/Front.h"

#include "game/front/Menu.h"

namespace game {

void registerFrontTypes() { ih::Registry::add<Menu>("Menu"); }

}  // namespace game
