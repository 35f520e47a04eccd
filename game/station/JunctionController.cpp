#include "game/station/JunctionController.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"

namespace game {

void JunctionController::reflect(ih::TypeBuilder<JunctionController>& t) {
    t.field("usejunction", &JunctionController::usejunction);
    t.field("junction", &JunctionController::junction);
    t.method("Junction", &JunctionController::Junction);
}

void JunctionController::onCreate() {
    // Trains go by `usejunction` alone; the metadata is for whoever else reads
    // the spline, so a zone without it still works.
    if (!junction)
        ih::logWarning(
            "JunctionController on {}: junction is not set; only the trains follow the button",
            object().path());
    writeMetadata();
}

void JunctionController::Junction() {
    usejunction = !usejunction;
    writeMetadata();
}

void JunctionController::writeMetadata() {
    if (ih::SplineJunction* j = junction.get()) j->UseJunction = usejunction;
}

}  // namespace game
