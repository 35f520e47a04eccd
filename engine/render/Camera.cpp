#include "engine/render/Camera.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

Camera* Camera::current(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.findObjectsOfType<Camera>()) {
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
