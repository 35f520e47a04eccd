#include "engine/render/Camera.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

Camera* Camera::current(const World& world) {
    // Asked several times a frame (the view, the UI's pointer rays, audio): the kept
    // list is walked again only when objects come or go, so a steady frame allocates
    // nothing here.
    static ObjectsOfType<Camera> cameras;
    Camera* best = nullptr;
    for (Camera* c : cameras.of(world)) {
        if (c->isLive() && (!best || c->depth > best->depth)) best = c;
    }
    return best;
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("depth", &Camera::depth);
    t.field("clearColor", &Camera::clearColor);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
}

}  // namespace ih
