/*
 * Checks how a UiRect turns anchors, pivot, position and size into a rectangle on a screen of
 * given size. Layout values count y upwards from the bottom, while the resulting rectangle gives
 * its top-left corner with y counted downwards. The canvas contributes a scale taken from the
 * screen size, and a nested widget resolves against its parent's rectangle instead of the screen.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

// The table rows fill this by position, so reordering the fields would silently change their
// meaning.
struct Layout {
    Vec2 anchorMin, anchorMax, pivot, position, size;
};

using UiRectTest = TestWorld;

TEST_F(UiRectTest, ResolvesAgainstTheCanvasAndScales) {
    struct Case {
        const char* name;
        float screenW, screenH;
        Layout layout;
        Rect expected;
    };
    const Vec2 mid{0.5f, 0.5f};
    // The scale is the smaller of width / 1920 and height / 1080: 2400 x 1080 gives min(1.25, 1) =
    // 1, and 960 x 1080 gives 0.5. In that last row the offset of 100 becomes 50, so x = 480 + 50
    // - 25 = 505. For the corner row, y = 1080 - 20 - 40 = 1020.
    const Case cases[] = {
        {"centred", 1920, 1080, {mid, mid, mid, {0, 0}, {100, 100}}, {910, 490, 100, 100}},
        {"stretched", 1920, 1080, {{0, 0}, {1, 1}, mid, {0, 0}, {0, 0}}, {0, 0, 1920, 1080}},
        {"twice the reference",
         3840,
         2160,
         {mid, mid, mid, {0, 0}, {100, 100}},
         {1820, 980, 200, 200}},
        {"bottom-left corner, y up",
         1920,
         1080,
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 40}},
         {10, 1020, 50, 40}},
        {"wide screen keeps scale 1",
         2400,
         1080,
         {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}},
         {2300, 0, 100, 100}},
        {"narrow screen shrinks",
         960,
         1080,
         {mid, mid, mid, {100, 0}, {100, 100}},
         {505, 515, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        SceneObject& root = world().createObject("Canvas");
        root.addComponent<Canvas>();
        root.addComponent<UiRect>();  // ignored: the canvas covers the screen
        UiRect& r = world().createObject("Widget", &root).addComponent<UiRect>();
        r.anchorMin = c.layout.anchorMin;
        r.anchorMax = c.layout.anchorMax;
        r.pivot = c.layout.pivot;
        r.anchoredPosition = c.layout.position;
        r.size = c.layout.size;
        EXPECT_EQ(r.screenRect(c.screenW, c.screenH), c.expected);
    }
}

TEST_F(UiRectTest, ChildrenLayOutInsideTheirParentRect) {
    SceneObject& root = world().createObject("Canvas");
    root.addComponent<Canvas>();
    UiRect& panel = world().createObject("Panel", &root).addComponent<UiRect>();
    // Anchor and pivot share the corner, so the panel grows left and up from it: x = 1920 - 400 =
    // 1520, y = 1080 - 200 = 880.
    panel.anchorMin = panel.anchorMax = panel.pivot = {1.f, 0.f};  // bottom-right corner
    panel.size = {400.f, 200.f};
    SceneObject& child = world().createObject("Button", &panel.object());
    UiRect& button = child.addComponent<UiRect>();
    button.anchorMin = {0.f, 0.f};
    button.anchorMax = {1.f, 0.5f};  // the panel's lower half
    // With zero size the anchors alone decide the extent: the full 400 width and half of the 200
    // height, starting at 880 + 100 = 980.
    button.size = {0.f, 0.f};
    EXPECT_EQ(panel.screenRect(1920, 1080), (Rect{1520, 880, 400, 200}));
    EXPECT_EQ(button.screenRect(1920, 1080), (Rect{1520, 980, 400, 100}));
    // The canvas is two levels up, so the lookup has to climb past the panel.
    EXPECT_EQ(button.canvas(), root.getComponent<Canvas>());
}

}  // namespace
