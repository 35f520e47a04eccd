#include "game/passenger/zones/Slowdown.h"

#include "game/passenger/zones/ZoneTags.h"

namespace game {

void Slowdown::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    score->setActive(true);
    invoke("Delayd", 5.f);
}

void Slowdown::Delayd() {
    score->setActive(false);
    destroy(object());
}

}  // namespace game
