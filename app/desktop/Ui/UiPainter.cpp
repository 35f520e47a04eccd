/*
 * Paints a list of laid-out widgets into an ImGui draw list, in list order, so later entries cover
 * earlier ones. For one widget the button or image comes first, then the slider, then the label on
 * top; the busy spinner goes over everything. Shapes are handed to drawSprite, while sliders, text
 * and the spinner are drawn here directly. The font chosen by loadFonts is kept and used both to
 * measure and to draw labels. The optional `lit` callback adds a pressed look to buttons and
 * sliders without changing the widgets.
 */
#include "app/desktop/Ui/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string_view>

#include "app/desktop/Ui/Sprites.h"
#include "engine/core/Log.h"

namespace ih::desktop {
namespace {

// Clamping matters because tints are multiplied in beforehand: a channel that ends above 1 is
// shown at full strength.
ImU32 u32(Color c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
               std::clamp(c.a, 0.f, 1.f)));
}

ImVec2 tl(const Rect& r) { return {r.x, r.y}; }
ImVec2 br(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

}  // namespace

// Takes the first font in kFontPaths that loads; a file that exists but cannot be read as a font
// just moves on to the next path. Needs a current ImGui context. False means the built-in font is
// in use, so labels can still be drawn.
bool UiPainter::loadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    for (const char* path : kFontPaths) {
        if (!std::filesystem::exists(path)) continue;
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        font_ = io.Fonts->AddFontFromFileTTF(path, fontBase_, &cfg);
        if (font_) return true;
    }
    logError(
        "desktop: no UI font found ({}); install the package fonts-dejavu-core. Labels use the built-in font",
        kFontPaths[1]);
    font_ = io.Fonts->AddFontDefault();
    // ImGui's built-in bitmap font is designed for 13 pixels, so the base size follows it.
    fontBase_ = 13.f;
    return false;
}

void UiPainter::paint(ImDrawList& l, const std::vector<UiWidget>& widgets, int focused, bool busy,
                      double seconds, float screenW, float screenH) {
    // Covers painting without a font from loadFonts; paintLabel uses font_ without checking it.
    if (!font_) font_ = ImGui::GetFont();
    for (size_t i = 0; i < widgets.size(); ++i) {
        const UiWidget& w = widgets[i];
        if (w.rect.w <= 0.f || w.rect.h <= 0.f) {
            // A widget with an empty rectangle can still serve as an anchor for text, so its label
            // is drawn while everything else is skipped.
            if (w.label) paintLabel(l, w);
            continue;
        }
        // paintButton draws the button's Image itself, so the image branch must stay an
        // alternative or the picture would be painted twice. A negative `focused` matches no
        // widget.
        if (w.button) paintButton(l, w, static_cast<int>(i) == focused);
        else if (w.image) paintImage(l, w);
        if (w.slider) paintSlider(l, w);
        if (w.label) paintLabel(l, w);
    }
    if (busy) paintBusy(l, seconds, screenW, screenH);
}

// Without a sprite the image is a plain rectangle, unlike a button, which falls back to the
// rounded panel.
void UiPainter::paintImage(ImDrawList& l, const UiWidget& w) {
    Color c = w.image->color;
    std::string_view shape = "rect";
    if (w.image->sprite) {
        c *= w.image->sprite->tint;
        shape = w.image->sprite->shape;
    }
    // 0.002 is about half a step of an 8-bit alpha channel, so nothing visible is lost.
    if (c.a <= 0.002f) return;
    drawSprite(l, shape, tl(w.rect), br(w.rect), u32(c), w.image->fillAmount);
}

void UiPainter::paintButton(ImDrawList& l, const UiWidget& w, bool focused) {
    const Button& b = *w.button;
    Color tint = b.currentColor();
    // The button's own picture is its Image when it has one, else its sprite,
    // else a rounded board.
    Color base{1.f};
    std::string_view shape = "panel";
    float fill = 1.f;
    if (w.image) {
        base = w.image->color;
        shape =
            w.image->sprite ? std::string_view(w.image->sprite->shape) : std::string_view("panel");
        if (w.image->sprite) base *= w.image->sprite->tint;
        fill = w.image->fillAmount;
    } else if (b.sprite) {
        shape = b.sprite->shape;
        base *= b.sprite->tint;
    }
    Color c = base * tint;
    // A fully transparent button that has focus carries on, so that its focus outline is still
    // drawn.
    if (c.a <= 0.002f && !focused) return;
    ImVec2 mn = tl(w.rect), mx = br(w.rect);
    // Five percent of the shorter side: a button 100 pixels high has a 5-pixel shadow and sinks by
    // 3 when pressed.
    const float depth = std::max(1.f, std::min(w.rect.w, w.rect.h) * 0.05f);
    if (b.held || (lit && lit(w.object))) {
        // Pressed (by a finger, or a key still down): the face sinks onto its shadow.
        mn.y += depth * 0.6f;
        mx.y += depth * 0.6f;
    } else if (shape == "panel" && c.a > 0.2f) {
        // The 0.18 corner radius is the one drawSprite uses for panels, so shadow and face line
        // up. Other shapes would not match this rounded rectangle, and under a very faint face the
        // shadow would show through.
        l.AddRectFilled(ImVec2(mn.x, mn.y + depth), ImVec2(mx.x, mx.y + depth),
                        IM_COL32(0, 0, 0, 70), std::min(w.rect.w, w.rect.h) * 0.18f);
    }
    drawSprite(l, shape, mn, mx, u32(c), fill);
    if (b.highlighted || focused) {
        float r = std::min(w.rect.w, w.rect.h) * 0.18f;
        float t = std::max(2.f, std::min(w.rect.w, w.rect.h) * 0.05f);
        // Growing the rectangle by half the stroke puts the line's inner edge on the face's edge,
        // so it does not cover the picture. It uses the shifted corners and so follows a pressed
        // button down. Focus yellow wins over the highlight white.
        l.AddRect(ImVec2(mn.x - t * 0.5f, mn.y - t * 0.5f),
                  ImVec2(mx.x + t * 0.5f, mx.y + t * 0.5f),
                  focused ? IM_COL32(255, 214, 64, 235) : IM_COL32(255, 255, 255, 110), r, 0, t);
    }
}

void UiPainter::paintSlider(ImDrawList& l, const UiWidget& w) {
    const Slider& s = *w.slider;
    const Rect& r = w.rect;
    const bool vertical = s.direction == Slider::BottomToTop || s.direction == Slider::TopToBottom;
    const float t = std::clamp(s.normalizedValue(), 0.f, 1.f);
    const float cross = vertical ? r.w : r.h;
    // With a rectangle 50 pixels across, the track is 18 thick and the handle's radius 24. The
    // minimums keep a tiny slider visible.
    const float thick = std::max(4.f, cross * 0.36f);
    const float handleR = std::max(6.f, cross * 0.48f);
    // Under a finger or a key the handle swells by a tenth, over the same track.
    const bool held = lit && lit(w.object);
    const float knobR = held ? handleR * 1.1f : handleR;
    // The track runs inside the rect, inset by the handle so the handle stays inside.
    ImVec2 a, b;
    // Whatever the direction, a becomes the end for value 0 and b the end for value 1, so the code
    // after this needs no further direction cases. Screen y grows downward, hence BottomToTop
    // starts at the larger y.
    if (vertical) {
        float cx = r.x + r.w * 0.5f;
        float top = r.y + handleR, bottom = r.y + r.h - handleR;
        a = s.direction == Slider::BottomToTop ? ImVec2(cx, bottom) : ImVec2(cx, top);
        b = s.direction == Slider::BottomToTop ? ImVec2(cx, top) : ImVec2(cx, bottom);
    } else {
        float cy = r.y + r.h * 0.5f;
        float left = r.x + handleR, right = r.x + r.w - handleR;
        a = s.direction == Slider::RightToLeft ? ImVec2(right, cy) : ImVec2(left, cy);
        b = s.direction == Slider::RightToLeft ? ImVec2(left, cy) : ImVec2(right, cy);
    }
    // For a left-to-right slider at x = 0, 200 wide and 50 high, the track runs from 24 to 176,
    // and a value of 0.25 puts the handle at 62.
    ImVec2 h(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    auto bar = [&](ImVec2 p, ImVec2 q, ImU32 col) {
        // For reversed directions p lies right of or below q, so the corners are sorted before the
        // bar is widened across the track.
        ImVec2 mn(std::min(p.x, q.x), std::min(p.y, q.y)),
            mx(std::max(p.x, q.x), std::max(p.y, q.y));
        if (vertical) mn.x -= thick * 0.5f, mx.x += thick * 0.5f;
        else mn.y -= thick * 0.5f, mx.y += thick * 0.5f;
        l.AddRectFilled(mn, mx, col, thick * 0.5f);
    };
    float dim = s.acceptsInput() ? 1.f : 0.55f;
    Color bg = s.backgroundColor, fill = s.fillColor, handle = s.handleColor;
    // Dims local copies, so the slider's own colours stay as they are. The ring on the handle is
    // taken from the dimmed fill and fades too.
    bg.a *= dim, fill.a *= dim, handle.a *= dim;
    bar(a, b, u32(bg));
    bar(a, h, u32(fill));
    l.AddCircleFilled(ImVec2(h.x, h.y + knobR * 0.12f), knobR, IM_COL32(0, 0, 0, 60), 0);
    l.AddCircleFilled(h, knobR, u32(handle), 0);
    l.AddCircle(h, knobR * 0.62f, u32(Color{fill.r, fill.g, fill.b, fill.a * 0.8f}), 0,
                std::max(1.5f, knobR * 0.14f));
    if (held) {
        const float ring = std::max(2.f, knobR * 0.12f);
        l.AddCircle(h, knobR + ring * 0.5f, IM_COL32(255, 214, 64, 235), 0, ring);
    }
}

void UiPainter::paintLabel(ImDrawList& l, const UiWidget& w) {
    const Label& lb = *w.label;
    if (lb.text.empty() || lb.color.a <= 0.002f) return;
    const float size = std::max(6.f, lb.fontSize * w.scale);
    // Without a width to wrap to, a huge one keeps the text from being broken for lack of room.
    const float width = w.rect.w > 0.f ? w.rect.w : 1e6f;
    wrapText(
        lb.text, width,
        [&](std::string_view t) {
            // Measures at the size used for drawing; another size would make the wrapped lines too
            // long or too short.
            return font_->CalcTextSizeA(size, FLT_MAX, 0.f, t.data(), t.data() + t.size()).x;
        },
        lines_);
    const float lineH = size * 1.15f;
    // Centres the block of lines, then centres the glyphs within the line height. For y = 100,
    // height 60, size 20 and two lines of 23, the first line starts at 100 + 7 + 1.5 = 108.5.
    float y = w.rect.y + (w.rect.h - lineH * static_cast<float>(lines_.size())) * 0.5f +
              (lineH - size) * 0.5f;
    const ImU32 col = u32(lb.color);
    const bool light = lb.color.r + lb.color.g + lb.color.b > 1.5f;
    // Light text gets a dark shadow that fades with its alpha; for dark text the value 0 means no
    // shadow is drawn.
    const ImU32 shadow = light ? IM_COL32(0, 0, 0, static_cast<int>(110 * lb.color.a)) : 0;
    const float off = std::max(1.f, size * 0.05f);
    for (const TextLine& line : lines_) {
        // The lines are offsets into the label's text, so the text must not change between
        // wrapping and drawing.
        const char* begin = lb.text.data() + line.begin;
        const char* end = lb.text.data() + line.end;
        float tw = font_->CalcTextSizeA(size, FLT_MAX, 0.f, begin, end).x;
        float x = w.rect.x;
        // With a zero-width rectangle this still works as an anchor: the text is centred on x, or
        // ends there when right-aligned.
        if (lb.alignment == 1) x += (w.rect.w - tw) * 0.5f;
        else if (lb.alignment == 2) x += w.rect.w - tw;
        if (shadow) l.AddText(font_, size, ImVec2(x + off, y + off), shadow, begin, end);
        l.AddText(font_, size, ImVec2(x, y), col, begin, end);
        y += lineH;
    }
}

void UiPainter::paintBusy(ImDrawList& l, double seconds, float screenW, float screenH) {
    // Twelve dots on a ring, the brightest one running round once a second,
    // in the lower right corner where loading panels leave room.
    const float unit = std::min(screenW, screenH);
    const float r = unit * 0.045f;
    const ImVec2 c(screenW - r * 2.2f, screenH - r * 2.2f);
    const double turn = std::fmod(seconds, 1.0);
    const int lead = static_cast<int>(turn * 12.0);
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) / 12.f * 2.f * std::numbers::pi_v<float> -
                  std::numbers::pi_v<float> / 2.f;
        // Counts how many steps ago the bright dot passed this one; adding 12 avoids a negative
        // remainder. With lead 2, dot 11 has age 3, so alpha is 0.75 and its opacity 201 of 255.
        // Even the oldest dot stays faintly visible.
        int age = (lead - i + 12) % 12;
        float alpha = 1.f - static_cast<float>(age) / 12.f;
        ImVec2 p(c.x + std::cos(a) * r, c.y + std::sin(a) * r);
        l.AddCircleFilled(p, r * 0.16f, IM_COL32(255, 255, 255, static_cast<int>(40 + 215 * alpha)),
                          12);
    }
}

}  // namespace ih::desktop
