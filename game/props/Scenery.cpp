// The scenery animators: Rotate, Wings, UVScroller_C, textureMoving,
// WeatherDetect and Landslide. Each is a few lines; they share this source to
// keep the build small.

#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/props/Landslide.h"
#include "game/props/Rotate.h"
#include "game/props/UVScroller_C.h"
#include "game/props/WeatherDetect.h"
#include "game/props/Wings.h"
#include "game/props/textureMoving.h"

namespace game {

namespace {

// Both enums of Rotate number their members 0, 1 and 2, so one function serves the turn and the
// move: 1 gives up, 2 gives forward, and 0 or a value outside the enum gives right.
ih::Vec3 localAxis(int axis) {
    switch (axis) {
        case 1: return ih::kUp;
        case 2: return ih::kForward;
        default: return ih::kRight;
    }
}

// The object's own material, or nullptr (logged once) when it has no renderer.
ih::Material* ownMaterial(const ih::Component& c, bool& warned) {
    if (auto* r = c.object().getComponent<ih::Renderer>()) return &r->material();
    // The flag belongs to the calling component, so two scrollers without a renderer log one
    // warning apiece and not one per frame.
    if (!warned)
        ih::logWarning("{} on {}: no Renderer whose texture it could scroll", c.typeName(),
                       c.object().path());
    warned = true;
    return nullptr;
}

}  // namespace

// --- [SECTION] Rotate ------------------------------------------------------------------------

void Rotate::reflect(ih::TypeBuilder<Rotate>& t) {
    t.field("rotationAxis", &Rotate::rotationAxis);
    t.field("direction", &Rotate::direction);
    t.field("RotationSpeed", &Rotate::RotationSpeed);
    t.field("directionSpeeed", &Rotate::directionSpeeed);
    t.field("rotate", &Rotate::rotate);
    t.field("Translate", &Rotate::Translate);
    t.state("startingPosition", &Rotate::startingPosition);
    t.state("startingrotation", &Rotate::startingrotation);
}

void Rotate::onCreate() {
    // The pose is read in world terms, and onDisable writes it back in world terms. The flag is
    // set last and tells onDisable that there is a pose to go back to.
    startingPosition = object().position();
    startingrotation = object().eulerAngles();
    stored_ = true;
}

// Speeds are per second and scaled by the frame time: at the default 5 degrees per second a frame
// of 0.02 s turns the prop 0.1 degree. The turn comes before the move and both use the prop's own
// axes, so with both switched on the move follows the axes as just turned.
void Rotate::onUpdate() {
    const float dt = world().time().deltaTime;
    if (rotate)
        object().rotate(localAxis(static_cast<int>(rotationAxis)), RotationSpeed * dt,
                        ih::Space::Self);
    if (Translate)
        object().translate(localAxis(static_cast<int>(direction)) * (directionSpeeed * dt),
                           ih::Space::Self);
}

void Rotate::onDisable() {
    // Without this guard an object that was never created would jump to the zero pose the fields
    // start with.
    if (!stored_) return;
    object().setPosition(startingPosition);
    object().setEulerAngles(startingrotation);
}

// --- [SECTION] Wings -------------------------------------------------------------------------

void Wings::reflect(ih::TypeBuilder<Wings>&) {}

void Wings::onUpdate() {
    // A frame of 0.02 s turns the rotor 2 degrees.
    object().rotate(ih::kForward, kDegreesPerSecond * world().time().deltaTime, ih::Space::Self);
}

// --- [SECTION] UVScroller_C ------------------------------------------------------------------

void UVScroller_C::reflect(ih::TypeBuilder<UVScroller_C>& t) {
    t.field("scrollSpeed", &UVScroller_C::scrollSpeed);
    t.field("MainoffsetX", &UVScroller_C::MainoffsetX);
    t.field("MainoffsetY", &UVScroller_C::MainoffsetY);
    t.field("UseCustomTex", &UVScroller_C::UseCustomTex);
    t.field("CustomTexName", &UVScroller_C::CustomTexName);
}

void UVScroller_C::onStart() { started_ = world().time().time; }

void UVScroller_C::onUpdate() {
    ih::Material* m = ownMaterial(*this, warned_);
    if (!m) return;
    // The subtraction is done in double and only the difference becomes a float, so a late start
    // in a long session costs no precision.
    const float t = static_cast<float>(world().time().time - started_);
    // With scrollSpeed 1, MainoffsetX 0.5 and MainoffsetY 0, the offset after 4 s is (2, 0).
    const ih::Vec2 offset{t * scrollSpeed * MainoffsetX, t * scrollSpeed * MainoffsetY};
    // An offset already set is written in place: no name is copied in a steady frame.
    if (UseCustomTex) {
        // A custom name that has no entry in the map yet falls through to setTextureOffset below.
        if (auto it = m->textureOffsets.find(CustomTexName); it != m->textureOffsets.end()) {
            it->second = offset;
            return;
        }
    }
    m->setTextureOffset(UseCustomTex ? std::string_view(CustomTexName) : "_MainTex", offset);
}

// --- [SECTION] textureMoving -----------------------------------------------------------------

void textureMoving::reflect(ih::TypeBuilder<textureMoving>& t) {
    t.field("horizontalScrollSpeed", &textureMoving::horizontalScrollSpeed);
    t.field("verticalScrollSpeed", &textureMoving::verticalScrollSpeed);
    t.field("scroll", &textureMoving::scroll);
    t.method("DoActivateTrigger", &textureMoving::DoActivateTrigger);
}

// Only the flag flips; started_ stays. The offset therefore jumps on when scrolling resumes: at
// speed 0.25, switched off at t = 4 it rests at 1.0, and switched on at t = 10 it goes straight to
// 2.5.
void textureMoving::DoActivateTrigger() { scroll = !scroll; }

void textureMoving::onStart() { started_ = world().time().time; }

void textureMoving::onFixedUpdate() {
    // The physics step of a frame runs before its start calls.
    if (!scroll || !started()) return;
    // Looked up afresh at each step, so no pointer to the material is kept between steps.
    ih::Material* m = ownMaterial(*this, warned_);
    if (!m) return;
    const float t = static_cast<float>(world().time().time - started_);
    m->mainTextureOffset = {t * horizontalScrollSpeed, t * verticalScrollSpeed};
}

// --- [SECTION] WeatherDetect -----------------------------------------------------------------

void WeatherDetect::reflect(ih::TypeBuilder<WeatherDetect>& t) {
    t.field("Snowdetect", &WeatherDetect::Snowdetect);
    t.field("Raindetect", &WeatherDetect::Raindetect);
}

void WeatherDetect::onTriggerEnter(ih::Collider& other) {
    // The tag is read from the object that carries the collider, so a zone's tag has to sit on
    // that object and not on a parent.
    const ih::SceneObject& zone = other.object();
    if (zone.compareTag("Snow")) Snowdetect->setActive(true);
    else if (zone.compareTag("SnowOff")) Snowdetect->setActive(false);
    else if (zone.compareTag("RainOn")) Raindetect->setActive(true);
    else if (zone.compareTag("RainOff")) Raindetect->setActive(false);
}

// --- [SECTION] Landslide ---------------------------------------------------------------------

void Landslide::reflect(ih::TypeBuilder<Landslide>& t) { t.field("Stone", &Landslide::Stone); }

void Landslide::onCollisionEnter(const ih::Collision& collision) {
    if (!collision.compareTag("Stone")) return;
    // Keeps the flags already set and adds false for new entries, so the flags still line up with
    // Stone when the list has changed length since the last hit.
    warned_.resize(static_cast<size_t>(Stone.size()), false);
    for (int i = 0; i < Stone.size(); ++i) {
        ih::SceneObject* stone = Stone[i].get();
        ih::Rigidbody* body = stone ? stone->getComponent<ih::Rigidbody>() : nullptr;
        if (body) {
            // A later hit sets the same value again, which changes nothing for a stone already
            // stopped.
            body->isKinematic = true;
            continue;
        }
        // The flag goes with the index and not with the object: another faulty object put into the
        // same slot is skipped without a second message.
        if (!warned_[static_cast<size_t>(i)])
            ih::logWarning("Landslide on {}: Stone[{}] {}; skipped", object().path(), i,
                           stone ? stone->path() + " has no Rigidbody" : std::string("is empty"));
        warned_[static_cast<size_t>(i)] = true;
    }
}

}  // namespace game
