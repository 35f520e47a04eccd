/*
 * Keeps value within its range and tells the bindings about changes. slide and setNormalizedValue
 * both end in setValue, which clamps, compares with the stored value and only then notifies.
 * onCreate clamps without notifying.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReflectionCodec.h"

namespace ih {

float Slider::clampValue(float v) const {
    // minValue may be the larger one, but std::clamp needs its bounds in order.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Rounding can leave the range: with 0 to 2.5, the value 2.5 rounds to 3 and is brought back
    // to 2.
    if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    v = clampValue(v);
    if (v == value) return;
    value = v;
    if (notifying_) return;
    notifying_ = true;
    // The value is passed by copy, so if a binding changes the slider, the bindings after it still
    // receive the earlier value.
    invokeBindings(*this, onValueChanged, "onValueChanged", value);
    notifying_ = false;
}

bool Slider::acceptsInput() const { return interactable && isLive(); }

bool Slider::slide(float v) {
    if (!acceptsInput()) return false;
    setValue(v);
    return true;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.f;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) return;
    // Works for a reversed range too: from 10 to 0, t = 0.25 gives 7.5.
    setValue(minValue + std::clamp(t, 0.f, 1.f) * (maxValue - minValue));
}

void Slider::onCreate() {
    // Clamping would let NaN through, so a NaN value starts at minValue instead.
    if (!std::isnan(value)) value = clampValue(value);
    else value = clampValue(minValue);
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.field("value", &Slider::value);
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("direction", &Slider::direction);
    t.field("interactable", &Slider::interactable);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.field("backgroundColor", &Slider::backgroundColor);
    t.field("fillColor", &Slider::fillColor);
    t.field("handleColor", &Slider::handleColor);
    t.method("setValue", &Slider::setValue);
}

}  // namespace ih
