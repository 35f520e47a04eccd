/*
 * Registers the key and gamepad button lists and the two mode flags, so that a scene can set them
 * by name; no input is read here.
 */
#include "engine/ui/KeyBinding.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void KeyBinding::reflect(TypeBuilder<KeyBinding>& t) {
    t.field("keys", &KeyBinding::keys);
    t.field("padButtons", &KeyBinding::padButtons);
    t.field("decreaseKeys", &KeyBinding::decreaseKeys);
    t.field("decreasePadButtons", &KeyBinding::decreasePadButtons);
    t.field("padTriggers", &KeyBinding::padTriggers);
    t.field("hold", &KeyBinding::hold);
}

}  // namespace ih
