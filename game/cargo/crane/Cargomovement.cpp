/*
 * Moves three nested crane parts from three input axes, one independent block per axis. Each block
 * advances a stored coordinate, clamps it and writes it into one component of the part's position.
 * The stored value, not the part's transform, is the source for the next frame, so onStart has to
 * read the transforms before the first onUpdate. A block whose axis is zero leaves its part
 * untouched.
 */
#include "game/cargo/crane/Cargomovement.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>

#include "engine/kits/KitInput.h"
#include "game/cargo/crane/SideMarkers.h"

namespace game {

void Cargomovement::reflect(ih::TypeBuilder<Cargomovement>& t) {
    t.field("speed", &Cargomovement::speed);
    t.field("cargolifter", &Cargomovement::cargolifter);
    t.field("cargochild", &Cargomovement::cargochild);
    t.field("leftbtn", &Cargomovement::leftbtn);
    t.field("rightbtn", &Cargomovement::rightbtn);
    t.field("upbtn", &Cargomovement::upbtn);
    t.field("downbtn", &Cargomovement::downbtn);
    t.field("forwardbtn", &Cargomovement::forwardbtn);
    t.field("backwardbtn", &Cargomovement::backwardbtn);
    t.field("gantryMin", &Cargomovement::gantryMin);
    t.field("gantryMax", &Cargomovement::gantryMax);
    t.field("trolleyMin", &Cargomovement::trolleyMin);
    t.field("trolleyMax", &Cargomovement::trolleyMax);
    t.field("hookMin", &Cargomovement::hookMin);
    t.field("hookMax", &Cargomovement::hookMax);
    t.state("y", &Cargomovement::y);
    t.state("z", &Cargomovement::z);
    t.state("x", &Cargomovement::x);
}

void Cargomovement::onStart() {
    // The member names don't match the axes: y holds the gantry's world x, z the trolley's local z
    // and x the hook's local z.
    y = object().position().x;
    // Without a trolley or hook the coordinate keeps its initial 0.
    if (ih::SceneObject* trolley = cargolifter.get()) z = trolley->localPosition().z;
    if (ih::SceneObject* hookPart = cargochild.get()) x = hookPart->localPosition().z;
}

void Cargomovement::onUpdate() {
    const float dt = world().time().deltaTime;
    // At speed 10 and a frame of 0.02 s a full deflection moves a part 0.2 units.
    const float step = speed * dt;

    if (const float h = ih::readAxis(world(), "Horizontal"); h != 0.f) {
        // std::clamp needs its lower bound not above the upper one, hence the inner min: a range
        // entered the wrong way round collapses to gantryMax. With the default range, -2725.1 plus
        // a step of 0.2 would give -2724.9 and is held at -2725.
        y = std::clamp(y + h * step, std::min(gantryMin, gantryMax), gantryMax);
        // The other two components are read afresh, so only the x coordinate is overwritten.
        const ih::Vec3 p = object().position();
        object().setPosition({y, p.y, p.z});
        crane::highlight(h < 0.f ? forwardbtn : backwardbtn, false);
    }
    if (const float v = ih::readAxis(world(), "Vertical"); v != 0.f) {
        z = std::clamp(z + v * step, std::min(trolleyMin, trolleyMax), trolleyMax);
        ih::SceneObject& trolley = cargolifter.require();
        const ih::Vec3 p = trolley.localPosition();
        trolley.setLocalPosition({p.x, p.y, z});
        crane::highlight(v > 0.f ? leftbtn : rightbtn, false);
    }
    // The hook rides on the trolley and the trolley on the gantry, so this local coordinate is
    // unaffected by the two moves above.
    if (const float w = ih::readAxis(world(), "Vertical1"); w != 0.f) {
        x = std::clamp(x + w * step, std::min(hookMin, hookMax), hookMax);
        ih::SceneObject& hookPart = cargochild.require();
        const ih::Vec3 p = hookPart.localPosition();
        hookPart.setLocalPosition({p.x, p.y, x});
        crane::highlight(w > 0.f ? upbtn : downbtn, false);
    }
}

}  // namespace game
