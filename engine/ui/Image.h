#pragma once
// A picture inside the object's UiRect: a sprite (or a plain rectangle when
// there is none) tinted by `color`.

#include <memory>

#include "engine/core/World.h"

namespace ih {

class Image : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1.f, 1.f, 1.f, 1.f};
    /// The drawn share of the image from its left edge, 0..1 (values outside
    /// are drawn clamped).
    float fillAmount = 1.f;
    /// Whether the image catches the pointer (and blocks widgets under it).
    bool raycastTarget = true;

    void setSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }

    static void reflect(TypeBuilder<Image>& t);
};

}  // namespace ih
