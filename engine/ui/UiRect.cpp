#include "engine/ui/UiRect.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/ui/Canvas.h"

namespace ih {

namespace {

// Layout runs y up (as anchors are authored); flipped to y down at the end.
struct Box {
    Vec2 min{0.f};
    Vec2 size{0.f};
};

Box layoutIn(const UiRect& r, const Box& parent, float scale) {
    const Vec2 lo = parent.min + r.anchorMin * parent.size;
    const Vec2 hi = parent.min + r.anchorMax * parent.size;
    Box b;
    b.size = (hi - lo) + r.size * scale;
    const Vec2 pivotAt = lo + (hi - lo) * r.pivot + r.anchoredPosition * scale;
    b.min = pivotAt - r.pivot * b.size;
    return b;
}

}  // namespace

Canvas* UiRect::canvas() const {
    for (SceneObject* o = &object(); o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>()) return c;
    }
    return nullptr;
}

Rect UiRect::screenRect(float screenW, float screenH) const {
    const Box screen{{0.f, 0.f}, {screenW, screenH}};
    const Canvas* c = canvas();
    const float scale = c ? c->scaleFactor(screenW, screenH) : 1.f;

    // The chain from just below the canvas (or the topmost UiRect) down to this one.
    std::vector<const UiRect*> chain;
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        if (o->getComponent<Canvas>()) break;
        if (auto* r = o->getComponent<UiRect>()) chain.push_back(r);
    }
    Box box = screen;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) box = layoutIn(**it, box, scale);
    return Rect{box.min.x, screenH - (box.min.y + box.size.y), box.size.x, box.size.y};
}

void UiRect::reflect(TypeBuilder<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin);
    t.field("anchorMax", &UiRect::anchorMax);
    t.field("pivot", &UiRect::pivot);
    t.field("anchoredPosition", &UiRect::anchoredPosition);
    t.field("size", &UiRect::size);
}

}  // namespace ih
