/*
 * Turns a shape name into ImGui draw calls inside a target rectangle. drawSprite compares the name
 * branch by branch. The icons place their points through a Frame, a centred square with
 * coordinates from -1 to 1, so they keep their proportions in a wide or tall rectangle, while
 * rect, bar and the fallback board stretch to the rectangle itself. Details inside an icon are
 * painted after its body in a darker or fainter version of the same colour, so one tint colours
 * the whole drawing. isKnownSprite searches a separate list of names, which has to be edited
 * together with the branches.
 */
#include "app/desktop/Ui/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ih::desktop {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Scales the alpha the colour already has instead of replacing it, so a half-transparent colour
// given 0.35 ends at about 0.175 and still fades with its widget.
ImU32 withAlpha(ImU32 c, float a) {
    ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
    v.w *= a;
    return ImGui::ColorConvertFloat4ToU32(v);
}

// Scales red, green and blue and leaves alpha alone, so a detail drawn this way is as transparent
// as the body it sits on.
ImU32 darker(ImU32 c, float f) {
    ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
    return ImGui::ColorConvertFloat4ToU32(ImVec4(v.x * f, v.y * f, v.z * f, v.w));
}

// Maps unit coordinates to screen pixels. For a 200 x 100 rectangle r is 50, so p(1, 0) lies 50
// pixels right of the centre, not at the rectangle's edge. Line widths and radii in the icons are
// multiplied by r as well, so strokes scale with the drawing.
struct Frame {
    ImVec2 c;  // centre of the square drawing area
    float r;   // half its side
    ImVec2 p(float x, float y) const {
        return {c.x + x * r, c.y + y * r};
    }  // x right, y down, -1..1
};

// The outline is defined pointing right and turned by `angle` before it goes through the frame. As
// y grows downward, positive angles turn clockwise on screen: 0 is right, pi/2 down, pi left.
void arrow(ImDrawList& l, const Frame& f, float angle, ImU32 col) {
    float s = std::sin(angle), c = std::cos(angle);
    auto rot = [&](float x, float y) { return f.p(x * c - y * s, x * s + y * c); };
    ImVec2 pts[7] = {rot(0.75f, 0.f),   rot(0.05f, -0.6f), rot(0.05f, -0.25f), rot(-0.7f, -0.25f),
                     rot(-0.7f, 0.25f), rot(0.05f, 0.25f), rot(0.05f, 0.6f)};
    // Convex pieces: the head and the shaft.
    l.AddTriangleFilled(pts[0], pts[1], pts[6], col);
    // The shaft ends at x = 0.05, exactly on the base of the head, so the two pieces meet without
    // overlapping and a translucent arrow gets no darker band.
    l.AddQuadFilled(pts[2], pts[3], pts[4], pts[5], col);
}

// Defined pointing right; d = -1 mirrors the x coordinates, which moves the tip from 0.35 to
// -0.35. The temporary array lives until the end of the call, long enough for AddPolyline to read
// it.
void chevron(ImDrawList& l, const Frame& f, bool left, ImU32 col) {
    float d = left ? -1.f : 1.f;
    l.AddPolyline(
        std::array<ImVec2, 3>{f.p(-0.3f * d, -0.6f), f.p(0.35f * d, 0.f), f.p(-0.3f * d, 0.6f)}
            .data(),
        3, col, 0, f.r * 0.22f);
}

// Ten points, 36 degrees apart and starting straight up, alternate between the tips (radius 0.95)
// and the notches (radius 0.4): even indices are tips, odd ones notches.
void star(ImDrawList& l, const Frame& f, ImU32 col) {
    ImVec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2.f + static_cast<float>(i) * kPi / 5.f;
        float rr = i % 2 ? 0.4f : 0.95f;
        pts[i] = f.p(std::cos(a) * rr, std::sin(a) * rr);
    }
    // A star is concave, so it is filled as five tip triangles and the pentagon between the
    // notches. Adding 9 modulo 10 steps back one point without going negative: tip 0 joins notches
    // 1 and 9.
    for (int i = 0; i < 10; i += 2)
        l.AddTriangleFilled(pts[i], pts[(i + 1) % 10], pts[(i + 9) % 10], col);
    l.AddConvexPolyFilled(std::array<ImVec2, 5>{pts[1], pts[3], pts[5], pts[7], pts[9]}.data(), 5,
                          col);
}

// Eight teeth stand 45 degrees apart, and each is the same quad turned about the centre.
void gear(ImDrawList& l, const Frame& f, ImU32 col) {
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * kPi / 4.f;
        float c = std::cos(a), s = std::sin(a);
        auto q = [&](float x, float y) { return f.p(x * c - y * s, x * s + y * c); };
        l.AddQuadFilled(q(0.55f, -0.15f), q(0.92f, -0.12f), q(0.92f, 0.12f), q(0.55f, 0.15f), col);
    }
    // A stroke of 0.3 centred on radius 0.48 covers 0.33 to 0.63, so it overlaps the tooth roots
    // at 0.55 and leaves the middle open as the axle hole.
    l.AddCircle(f.c, f.r * 0.48f, col, 0, f.r * 0.3f);
}

}  // namespace

bool isKnownSprite(std::string_view s) {
    // The array size has to equal the number of names: a larger one would leave empty entries, and
    // an empty shape name would then count as known. "panel" is listed although drawSprite reaches
    // it through its last branch.
    static const std::array<std::string_view, 37> known{
        "rect",        "panel",    "circle",     "ring",         "triangle",      "arrow_left",
        "arrow_right", "arrow_up", "arrow_down", "chevron_left", "chevron_right", "play",
        "pause",       "stop",     "home",       "restart",      "star",          "coin",
        "lock",        "check",    "cross",      "horn",         "lamp",          "camera",
        "brake",       "gear",     "sound",      "sound_off",    "music",         "hand",
        "fast",        "bar",      "knob",       "train",        "track",         "crane",
        "signal"};
    return std::find(known.begin(), known.end(), s) != known.end();
}

// Past the early exits for an empty fill or rectangle, control has to reach the end of the
// function, because the clip rectangle pushed for a partial fill is popped there. A return from
// inside a branch would leave the clip on the list and cut whatever is drawn next.
void drawSprite(ImDrawList& l, std::string_view s, ImVec2 mn, ImVec2 mx, ImU32 col, float fill) {
    fill = std::clamp(fill, 0.f, 1.f);
    if (fill <= 0.f) return;
    const float w = mx.x - mn.x, h = mx.y - mn.y;
    if (w <= 0.f || h <= 0.f) return;
    bool clipped = fill < 1.f;
    // The drawing keeps its full size and is cut, not squeezed: at fill 0.25 a 200-pixel-wide bar
    // shows its left 50 pixels. Passing true intersects with the clip already in force, so a
    // sprite cannot escape an outer one.
    if (clipped) l.PushClipRect(mn, ImVec2(mn.x + w * fill, mx.y), true);
    const float rounding = std::min(w, h) * 0.18f;
    Frame f{ImVec2(mn.x + w * 0.5f, mn.y + h * 0.5f), std::min(w, h) * 0.5f};

    if (s == "rect" || s == "bar") {
        l.AddRectFilled(mn, mx, col);
    } else if (s == "circle" || s == "knob") {
        l.AddCircleFilled(f.c, f.r, col, 0);
        // The rim covers radius 0.86 to 0.98, which keeps it inside the disc.
        if (s == "knob") l.AddCircle(f.c, f.r * 0.92f, darker(col, 0.7f), 0, f.r * 0.12f);
    } else if (s == "ring") {
        l.AddCircle(f.c, f.r * 0.85f, col, 0, f.r * 0.2f);
    } else if (s == "triangle" || s == "play") {
        l.AddTriangleFilled(f.p(-0.55f, -0.7f), f.p(0.7f, 0.f), f.p(-0.55f, 0.7f), col);
    } else if (s == "arrow_right") {
        arrow(l, f, 0.f, col);
    } else if (s == "arrow_down") {
        arrow(l, f, kPi / 2.f, col);
    } else if (s == "arrow_left") {
        arrow(l, f, kPi, col);
    } else if (s == "arrow_up") {
        arrow(l, f, -kPi / 2.f, col);
    } else if (s == "chevron_left" || s == "chevron_right") {
        chevron(l, f, s == "chevron_left", col);
    } else if (s == "fast") {
        l.AddTriangleFilled(f.p(-0.8f, -0.6f), f.p(0.f, 0.f), f.p(-0.8f, 0.6f), col);
        l.AddTriangleFilled(f.p(0.f, -0.6f), f.p(0.8f, 0.f), f.p(0.f, 0.6f), col);
    } else if (s == "pause") {
        l.AddRectFilled(f.p(-0.55f, -0.65f), f.p(-0.15f, 0.65f), col, f.r * 0.08f);
        l.AddRectFilled(f.p(0.15f, -0.65f), f.p(0.55f, 0.65f), col, f.r * 0.08f);
    } else if (s == "stop") {
        l.AddRectFilled(f.p(-0.6f, -0.6f), f.p(0.6f, 0.6f), col, f.r * 0.1f);
    } else if (s == "home") {
        l.AddTriangleFilled(f.p(0.f, -0.85f), f.p(0.85f, -0.05f), f.p(-0.85f, -0.05f), col);
        // The body starts at -0.1, slightly above the roof's base at -0.05, so no gap shows
        // between them.
        l.AddRectFilled(f.p(-0.6f, -0.1f), f.p(0.6f, 0.8f), col);
        l.AddRectFilled(f.p(-0.15f, 0.3f), f.p(0.15f, 0.8f), darker(col, 0.45f));
    } else if (s == "restart") {
        // The arc runs clockwise from -63 to 243 degrees, leaving a 54-degree gap at the top. The
        // triangle below sits on its starting end as the arrowhead. PathStroke empties the path,
        // so the next arc starts a new line.
        l.PathArcTo(f.c, f.r * 0.6f, -kPi * 0.35f, kPi * 1.35f, 24);
        l.PathStroke(col, 0, f.r * 0.2f);
        l.AddTriangleFilled(f.p(0.25f, -0.95f), f.p(0.75f, -0.45f), f.p(0.1f, -0.3f), col);
    } else if (s == "star") {
        star(l, f, col);
    } else if (s == "coin") {
        l.AddCircleFilled(f.c, f.r * 0.95f, col, 0);
        l.AddCircle(f.c, f.r * 0.72f, darker(col, 0.75f), 0, f.r * 0.1f);
        l.AddRectFilled(f.p(-0.1f, -0.4f), f.p(0.1f, 0.4f), darker(col, 0.75f));
    } else if (s == "lock") {
        l.AddRectFilled(f.p(-0.6f, -0.05f), f.p(0.6f, 0.85f), col, f.r * 0.12f);
        // With y downward, pi to 2 pi is the upper half of the circle, which makes the shackle
        // above the body.
        l.PathArcTo(f.p(0.f, -0.1f), f.r * 0.38f, kPi, 2.f * kPi, 16);
        l.PathStroke(col, 0, f.r * 0.16f);
        l.AddCircleFilled(f.p(0.f, 0.38f), f.r * 0.13f, darker(col, 0.4f));
    } else if (s == "check") {
        l.AddPolyline(
            std::array<ImVec2, 3>{f.p(-0.65f, 0.f), f.p(-0.15f, 0.5f), f.p(0.7f, -0.5f)}.data(), 3,
            col, 0, f.r * 0.24f);
    } else if (s == "cross") {
        l.AddLine(f.p(-0.6f, -0.6f), f.p(0.6f, 0.6f), col, f.r * 0.24f);
        l.AddLine(f.p(0.6f, -0.6f), f.p(-0.6f, 0.6f), col, f.r * 0.24f);
    } else if (s == "horn" || s == "sound" || s == "sound_off") {
        // The three names share the speaker body; sound_off puts a small cross where the other two
        // have sound waves.
        l.AddRectFilled(f.p(-0.8f, -0.25f), f.p(-0.4f, 0.25f), col);
        l.AddQuadFilled(f.p(-0.4f, -0.25f), f.p(0.1f, -0.7f), f.p(0.1f, 0.7f), f.p(-0.4f, 0.25f),
                        col);
        if (s == "sound_off") {
            l.AddLine(f.p(0.3f, -0.35f), f.p(0.85f, 0.35f), col, f.r * 0.14f);
            l.AddLine(f.p(0.85f, -0.35f), f.p(0.3f, 0.35f), col, f.r * 0.14f);
        } else {
            for (float rr : {0.45f, 0.75f}) {
                // Both waves span 45 degrees either side of straight right and share a centre near
                // the speaker's mouth.
                l.PathArcTo(f.p(0.05f, 0.f), f.r * rr, -kPi / 4.f, kPi / 4.f, 12);
                l.PathStroke(col, 0, f.r * 0.1f);
            }
        }
    } else if (s == "lamp") {
        l.AddCircleFilled(f.p(0.f, -0.15f), f.r * 0.5f, col, 0);
        l.AddRectFilled(f.p(-0.25f, 0.35f), f.p(0.25f, 0.75f), col, f.r * 0.06f);
        for (int i = 0; i < 5; ++i) {
            // Five rays from -180 to 0 degrees, left over the top to right, measured from the
            // bulb's centre at y = -0.15. None points down, where the base is.
            float a = -kPi + static_cast<float>(i) * kPi / 4.f;
            l.AddLine(f.p(std::cos(a) * 0.65f, -0.15f + std::sin(a) * 0.65f),
                      f.p(std::cos(a) * 0.9f, -0.15f + std::sin(a) * 0.9f), col, f.r * 0.09f);
        }
    } else if (s == "camera") {
        l.AddRectFilled(f.p(-0.85f, -0.45f), f.p(0.85f, 0.6f), col, f.r * 0.12f);
        l.AddRectFilled(f.p(-0.3f, -0.65f), f.p(0.3f, -0.4f), col);
        l.AddCircleFilled(f.p(0.f, 0.07f), f.r * 0.32f, darker(col, 0.35f));
    } else if (s == "brake") {
        l.AddCircle(f.c, f.r * 0.6f, col, 0, f.r * 0.18f);
        // The two arcs leave gaps at the top and bottom. They cover radius 0.85 to 0.95, clear of
        // the ring, whose outer edge is at 0.69.
        l.PathArcTo(f.c, f.r * 0.9f, kPi * 0.65f, kPi * 1.35f, 12);
        l.PathStroke(col, 0, f.r * 0.1f);
        l.PathArcTo(f.c, f.r * 0.9f, -kPi * 0.35f, kPi * 0.35f, 12);
        l.PathStroke(col, 0, f.r * 0.1f);
        l.AddRectFilled(f.p(-0.08f, -0.35f), f.p(0.08f, 0.12f), col);
        l.AddCircleFilled(f.p(0.f, 0.3f), f.r * 0.09f, col);
    } else if (s == "gear") {
        gear(l, f, col);
    } else if (s == "music") {
        l.AddCircleFilled(f.p(-0.4f, 0.5f), f.r * 0.25f, col);
        l.AddCircleFilled(f.p(0.45f, 0.35f), f.r * 0.25f, col);
        l.AddRectFilled(f.p(-0.2f, -0.7f), f.p(-0.1f, 0.5f), col);
        l.AddRectFilled(f.p(0.65f, -0.85f), f.p(0.75f, 0.35f), col);
        // The beam's upper corners match the stem tops, -0.7 on the left and -0.85 on the right,
        // so it slants with them.
        l.AddQuadFilled(f.p(-0.2f, -0.7f), f.p(0.75f, -0.85f), f.p(0.75f, -0.6f),
                        f.p(-0.2f, -0.45f), col);
    } else if (s == "hand") {
        l.AddRectFilled(f.p(-0.45f, -0.05f), f.p(0.5f, 0.8f), col, f.r * 0.25f);
        l.AddRectFilled(f.p(-0.18f, -0.85f), f.p(0.08f, 0.1f), col, f.r * 0.13f);
        for (float x : {0.12f, 0.32f})
            l.AddRectFilled(f.p(x, -0.3f), f.p(x + 0.18f, 0.1f), col, f.r * 0.09f);
    } else if (s == "train") {
        l.AddRectFilled(f.p(-0.85f, -0.45f), f.p(0.6f, 0.45f), col, f.r * 0.12f);
        l.AddQuadFilled(f.p(0.6f, -0.2f), f.p(0.9f, 0.1f), f.p(0.9f, 0.45f), f.p(0.6f, 0.45f), col);
        l.AddRectFilled(f.p(-0.65f, -0.3f), f.p(-0.2f, 0.f), darker(col, 0.4f));
        // The wheels' tops, 0.62 - 0.17 = 0.45, just touch the bottom of the body.
        for (float x : {-0.5f, 0.f, 0.5f}) l.AddCircleFilled(f.p(x, 0.62f), f.r * 0.17f, col);
    } else if (s == "track") {
        l.AddLine(f.p(-0.45f, -0.9f), f.p(-0.45f, 0.9f), col, f.r * 0.1f);
        l.AddLine(f.p(0.45f, -0.9f), f.p(0.45f, 0.9f), col, f.r * 0.1f);
        for (float y : {-0.6f, 0.f, 0.6f})
            l.AddRectFilled(f.p(-0.75f, y - 0.08f), f.p(0.75f, y + 0.08f), col);
    } else if (s == "crane") {
        l.AddRectFilled(f.p(-0.8f, -0.8f), f.p(0.8f, -0.6f), col);
        l.AddRectFilled(f.p(-0.8f, -0.8f), f.p(-0.6f, 0.9f), col);
        l.AddRectFilled(f.p(0.6f, -0.8f), f.p(0.8f, 0.9f), col);
        l.AddLine(f.p(0.f, -0.6f), f.p(0.f, 0.1f), col, f.r * 0.07f);
        l.AddRectFilled(f.p(-0.35f, 0.1f), f.p(0.35f, 0.45f), col);
    } else if (s == "signal") {
        l.AddRectFilled(f.p(-0.35f, -0.9f), f.p(0.35f, 0.5f), darker(col, 0.3f), f.r * 0.15f);
        l.AddCircleFilled(f.p(0.f, -0.5f), f.r * 0.22f, col);
        // The lower lamp uses the same tint at 35 percent of its alpha, so it reads as unlit
        // against the dark housing.
        l.AddCircleFilled(f.p(0.f, 0.1f), f.r * 0.22f, withAlpha(col, 0.35f));
        l.AddRectFilled(f.p(-0.06f, 0.5f), f.p(0.06f, 0.95f), darker(col, 0.3f));
    } else {
        // "panel" and anything unknown: a rounded board with a soft rim.
        l.AddRectFilled(mn, mx, col, rounding);
        // The white rim takes its alpha from the sprite: 0.18 for an opaque colour, 0.09 at half
        // alpha. A fixed value would leave an outline behind while the board fades out.
        l.AddRect(
            mn, mx,
            withAlpha(IM_COL32(255, 255, 255, 255), 0.18f * ImGui::ColorConvertU32ToFloat4(col).w),
            rounding, 0, std::max(1.f, std::min(w, h) * 0.02f));
    }
    if (clipped) l.PopClipRect();
}

}  // namespace ih::desktop
