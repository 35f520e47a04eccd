/*
 * Lists the light's settings by name for the reflection layer; no lighting is computed here.
 */
#include "engine/render/Light.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("type", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("spotAngle", &Light::spotAngle);
    t.field("shadows", &Light::shadows);
}

}  // namespace ih
