#include "app/desktop/Ui/UiLayout.h"

#include <algorithm>

namespace ih::desktop {
namespace {

void collect(const SceneObject& o, bool root, float w, float h, float scale,
             std::vector<UiWidget>& out) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    // A canvas inside another canvas is laid out on its own.
    if (!root && o.getComponent<Canvas>()) return;
    UiWidget wdg;
    wdg.object = const_cast<SceneObject*>(&o);
    wdg.scale = scale;
    auto live = [](auto* c) { return c && c->isLive() ? c : nullptr; };
    wdg.image = live(o.getComponent<Image>());
    wdg.button = live(o.getComponent<Button>());
    wdg.slider = live(o.getComponent<Slider>());
    wdg.drag = live(o.getComponent<DragArea>());
    wdg.label = live(o.getComponent<Label>());
    if (auto* r = o.getComponent<UiRect>()) {
        wdg.rect = r->screenRect(w, h);
        // A widget's own scale (an animator's pulse) grows its rect about its
        // centre; its children keep their layout.
        const Vec3 k = o.localScale();
        if (k.x != 1.f || k.y != 1.f) {
            const float cw = wdg.rect.w * k.x, ch = wdg.rect.h * k.y;
            wdg.rect = {wdg.rect.x + (wdg.rect.w - cw) / 2.f, wdg.rect.y + (wdg.rect.h - ch) / 2.f,
                        cw, ch};
        }
    } else if (root) {
        wdg.rect = {0.f, 0.f, w, h};
    } else {
        return;  // not laid out: neither it nor its children are screen widgets
    }
    out.push_back(wdg);
    for (SceneObject* c : o.children()) collect(*c, false, w, h, scale, out);
}

}  // namespace

bool UiWidget::catchesPointer() const {
    return button || slider || drag || (image && image->raycastTarget);
}

std::vector<UiWidget> layoutWidgets(const World& world, float screenW, float screenH) {
    std::vector<UiWidget> out;
    layoutWidgets(world, screenW, screenH, out);
    return out;
}

void layoutWidgets(const World& world, float screenW, float screenH, std::vector<UiWidget>& out) {
    static ObjectsOfType<Canvas> kept;
    static std::vector<Canvas*> canvases;
    const std::vector<Canvas*>& all = kept.of(world);
    canvases.assign(all.begin(), all.end());
    // By sort order, scene order among equals; an insertion sort, as std::stable_sort
    // takes a buffer from the heap on every call and a scene has a handful of canvases.
    for (size_t i = 1; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        size_t j = i;
        for (; j > 0 && canvases[j - 1]->sortOrder > c->sortOrder; --j)
            canvases[j] = canvases[j - 1];
        canvases[j] = c;
    }
    out.clear();
    for (Canvas* c : canvases) {
        if (!c->isLive()) continue;
        collect(c->object(), true, screenW, screenH, c->scaleFactor(screenW, screenH), out);
    }
}

int findWidget(const std::vector<UiWidget>& widgets, const SceneObject* object) {
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (widgets[i].object == object) return static_cast<int>(i);
    }
    return -1;
}

int hitTest(const std::vector<UiWidget>& widgets, Vec2 point) {
    for (size_t i = widgets.size(); i-- > 0;) {
        const UiWidget& w = widgets[i];
        if (!w.catchesPointer() || !w.rect.contains(point)) continue;
        // The nearest control on this object or above it takes the pointer,
        // as a finger on a button's icon presses the button.
        for (const SceneObject* o = w.object; o; o = o->parent()) {
            int at = o == w.object ? static_cast<int>(i) : findWidget(widgets, o);
            if (at < 0) break;
            const UiWidget& c = widgets[static_cast<size_t>(at)];
            if (c.button || c.slider || c.drag) return at;
        }
        return -1;  // a picture with nothing to press: it blocks what lies under it
    }
    return -1;
}

bool reachable(const std::vector<UiWidget>& widgets, size_t index) {
    return index < widgets.size() &&
           hitTest(widgets, widgets[index].rect.center()) == static_cast<int>(index);
}

}  // namespace ih::desktop
