#pragma once
// A slider between minValue and maxValue. Every change of `value` through
// setValue fires onValueChanged at once, whoever made it (the player, the
// console or the game); setting the value it already has fires nothing.

#include "engine/core/World.h"
#include "engine/ui/UiBinding.h"

namespace ih {

class Slider : public Component {
public:
    enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    /// Written directly by scene files; read it freely, change it with setValue.
    float value = 0.f;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    int direction = LeftToRight;
    /// The player cannot drag a slider that is not interactable (slide()); the
    /// game still can set it.
    bool interactable = true;
    /// Bindings with argument kind "dynamic float" receive the new value.
    Array<UiBinding> onValueChanged;

    // Looks for the front end.
    Color backgroundColor{0.25f, 0.25f, 0.25f, 1.f};
    Color fillColor{0.9f, 0.9f, 0.9f, 1.f};
    Color handleColor{1.f, 1.f, 1.f, 1.f};

    /// Clamps into the range (rounded when wholeNumbers) and fires
    /// onValueChanged when the value changed. NaN is ignored. A change made by
    /// one of the slider's own bindings while they run is stored but does not
    /// fire them again.
    void setValue(float v);
    /// The player's drag: refused (false) when not interactable, disabled or on
    /// an inactive object; otherwise setValue.
    bool slide(float v);
    bool acceptsInput() const;

    /// 0 at minValue, 1 at maxValue (the front end applies `direction`).
    float normalizedValue() const;
    void setNormalizedValue(float t);
    /// `v` clamped into the range, rounded when wholeNumbers.
    float clampValue(float v) const;

    static void reflect(TypeBuilder<Slider>& t);

protected:
    /// A value from the scene file outside the range is brought into it
    /// silently, before anything reads it.
    void onCreate() override;

private:
    bool notifying_ = false;
};

}  // namespace ih
