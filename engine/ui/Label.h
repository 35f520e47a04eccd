#pragma once
// A text label. The front end draws it inside the object's UiRect.

#include <string>

#include "engine/core/World.h"

namespace ih {

class Label : public Component {
public:
    std::string text;
    Color color{1.f, 1.f, 1.f, 1.f};
    /// Reference pixels (1080-high screen).
    float fontSize = 36.f;
    /// 0 left, 1 centre, 2 right.
    int alignment = 0;

    void setText(std::string value) { text = std::move(value); }

    static void reflect(TypeBuilder<Label>& t);
};

}  // namespace ih
