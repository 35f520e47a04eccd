/*
 * Turns a screen size into the canvas scale and registers the two canvas settings.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReflectionCodec.h"

namespace ih {

float Canvas::scaleFactor(float screenW, float screenH) const {
    // Negated so that NaN sizes also end here, before log2 sees them.
    if (!(screenW > 0.f) || !(screenH > 0.f)) return 1.f;
    const float sx = screenW / kReferenceWidth;
    const float sy = screenH / kReferenceHeight;
    if (!(matchWidthOrHeight >= 0.f)) return std::min(sx, sy);
    const float m = std::min(matchWidthOrHeight, 1.f);
    // Averages logarithms: 3840x540 gives factors 2 and 0.5, logs 1 and -1, so m = 0.5 yields 2^0
    // = 1.
    return std::exp2((1.f - m) * std::log2(sx) + m * std::log2(sy));
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("sortOrder", &Canvas::sortOrder);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

}  // namespace ih
