#pragma once
// Layout of a screen-space widget against its parent's rectangle.
//
// Anchors and pivots run from (0, 0) at the parent's bottom-left corner to
// (1, 1) at its top-right, y up, the way layouts are authored. The resolved
// `Rect` is in screen pixels with the origin at the top-left and y down, the
// way the front end draws and the pointer reports.

#include "engine/core/World.h"

namespace ih {

class Canvas;

/// Screen pixels, origin top-left, y down.
struct Rect {
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    bool contains(Vec2 point) const {
        return point.x >= x && point.x < x + w && point.y >= y && point.y < y + h;
    }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// The pivot's offset from the anchor point, in reference pixels.
    Vec2 anchoredPosition{0.f, 0.f};
    /// Reference pixels added to the anchors' span (the whole size when both
    /// anchors are the same point).
    Vec2 size{100.f, 100.f};

    /// Resolves through the parent UiRects up to the nearest Canvas; the object
    /// carrying the Canvas covers the whole screen. Without a canvas above it the
    /// rectangle is laid out against the screen at scale 1.
    Rect screenRect(float screenW, float screenH) const;
    /// The nearest Canvas on this object or above it, or nullptr.
    Canvas* canvas() const;

    static void reflect(TypeBuilder<UiRect>& t);
};

}  // namespace ih
