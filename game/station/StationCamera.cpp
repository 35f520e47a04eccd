/*
 * Turns input axes into camera moves over a flat ground at y = 0. Each frame a drag becomes a pan
 * and the wheel a zoom; the zoom buttons enter at the same zoom step. Both moves end by pulling
 * the looked-at point back into the area.
 */
#include "game/station/StationCamera.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Input.h"

namespace game {

void StationCamera::reflect(ih::TypeBuilder<StationCamera>& t) {
    t.field("minHeight", &StationCamera::minHeight);
    t.field("maxHeight", &StationCamera::maxHeight);
    t.field("area", &StationCamera::area);
    t.field("panSpeed", &StationCamera::panSpeed);
    t.field("zoomStep", &StationCamera::zoomStep);
    t.method("zoomIn", &StationCamera::zoomIn);
    t.method("zoomOut", &StationCamera::zoomOut);
}

void StationCamera::onUpdate() {
    const ih::Input* input = world().findService<ih::Input>();
    if (!input) return;
    // At height 50 with `panSpeed` 1 the scale is 0.5, so an axis value of 2 moves the camera 1
    // metre. The floor of 1 keeps drags working near or below the ground.
    const float scale = panSpeed * std::max(object().position().y, 1.f) / 100.f;
    const float dx = input->axis("Mouse X");
    const float dy = input->axis("Mouse Y");
    // Dragging moves the ground with the finger: the camera goes the other way.
    if (dx != 0.f || dy != 0.f) pan(-dx * scale, -dy * scale);
    const float wheel = input->axis("Mouse ScrollWheel");
    if (wheel != 0.f) zoom(wheel);
}

ih::Vec3 StationCamera::lookPoint() const {
    const ih::Vec3 p = object().position();
    const ih::Vec3 f = object().forward();
    // Looking level or up never meets the ground: take the point below.
    if (f.y > -1e-3f) return {p.x, 0.f, p.z};
    // From height 60 with f.y = -0.6, t is 100 units along the view.
    const float t = -p.y / f.y;
    return p + f * t;
}

void StationCamera::zoom(float steps) {
    if (!std::isfinite(steps)) return;
    const ih::Vec3 p = object().position();
    const ih::Vec3 f = object().forward();
    if (f.y > -1e-3f) return;
    const float down = -f.y;
    const float lo = std::min(minHeight, maxHeight), hi = std::max(minHeight, maxHeight);
    // Steps multiply: with `zoomStep` 0.2, height 100 goes to 80 after one step in, 64 after two,
    // and 125 after one step out.
    const float height = std::clamp(p.y * std::pow(1.f - zoomStep, steps), lo, hi);
    // Along the view line, so the point looked at stays where it is.
    object().setPosition(p + f * ((p.y - height) / down));
    keepInside();
}

void StationCamera::pan(float dx, float dz) {
    // A NaN would pass through the clamps and stay in the position for good.
    if (!std::isfinite(dx) || !std::isfinite(dz)) return;
    object().setPosition(object().position() + ih::Vec3{dx, 0.f, dz});
    keepInside();
}

void StationCamera::keepInside() {
    const ih::Vec3 look = lookPoint();
    // Taking min and max first lets the area's corners come in either order; std::clamp needs its
    // low bound no higher than its high one.
    const float x = std::clamp(look.x, std::min(area.x, area.z), std::max(area.x, area.z));
    const float z = std::clamp(look.z, std::min(area.y, area.w), std::max(area.y, area.w));
    object().setPosition(object().position() + ih::Vec3{x - look.x, 0.f, z - look.z});
}

}  // namespace game
