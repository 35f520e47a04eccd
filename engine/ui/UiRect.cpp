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

// The box of `o` laid out from the screen down: its parents' first, up to just below
// the canvas (or the topmost object). Recursive rather than a list of the chain, as the
// front end lays out every widget every frame.
Box boxOf(const SceneObject& o, const Box& screen, float scale) {
    if (o.getComponent<Canvas>()) return screen;
    const Box parent = o.parent() ? boxOf(*o.parent(), screen, scale) : screen;
    if (auto* r = o.getComponent<UiRect>()) return layoutIn(*r, parent, scale);
    return parent;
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
    const Box box = boxOf(object(), screen, scale);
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
