#pragma once
// The root of a screen-space widget tree. Widgets are laid out in reference
// pixels of a 1920x1080 screen; the canvas scales them to the real screen.

#include "engine/core/World.h"

namespace ih {

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1920.f;
    static constexpr float kReferenceHeight = 1080.f;

    /// Canvases are drawn in ascending order; a higher one lies on top and gets
    /// the pointer first.
    int sortOrder = 0;
    /// Below 0: scale by min(w/1920, h/1080), so the whole reference screen
    /// fits. 0..1: blend between matching the width (0) and the height (1),
    /// geometrically, so a screen twice as wide and half as high keeps scale 1
    /// at 0.5.
    float matchWidthOrHeight = -1.f;

    /// Screen pixels per reference pixel on a screen of `screenW` x `screenH`.
    float scaleFactor(float screenW, float screenH) const;

    static void reflect(TypeBuilder<Canvas>& t);
};

}  // namespace ih
