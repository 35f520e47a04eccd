/*
 * Draws the simulated ads and the consent form with ImGui draw lists and turns presses on them
 * into calls on the two simulated services. Painting and hit-testing both start from
 * layoutOverlays(), which works out the rectangles afresh from the services' present state, so
 * what is drawn and what can be pressed agree. The one thing remembered between events is the
 * target each pointer went down on: down() records it, and up() acts only if the pointer lifts
 * over the same target.
 */
#include "app/desktop/Ui/AdOverlay.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include <imgui.h>

#include "engine/core/World.h"
#include "engine/services/ads/SimulatedAdService.h"

namespace ih::desktop {
namespace {

// Packs a colour for ImGui, with `alpha` multiplying the colour's own alpha rather than replacing
// it. Channels are clamped because the packed form holds just 0 to 1.
ImU32 u32(Color c, float alpha = 1.f) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
               std::clamp(c.a * alpha, 0.f, 1.f)));
}

// Linear blend of all four channels, alpha included; `t` is not clamped, so callers keep it within
// 0 to 1.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

ImVec2 tl(const Rect& r) { return {r.x, r.y}; }
ImVec2 br(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

// Left and top edges count as inside, right and bottom do not, so two rectangles that share an
// edge never both claim a point.
bool inside(const Rect& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

Rect grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.w + 2.f * by, r.h + 2.f * by}; }

ImFont* font() { return ImGui::GetFont(); }

// Draws the string twice, first as a faint black shadow shifted by 5% of the text size but at
// least one pixel: size 50 shifts it by 2.5. A `wrap` of 0 means no wrapping.
void text(ImDrawList& l, float size, ImVec2 at, ImU32 col, const std::string& s, float wrap = 0.f) {
    l.AddText(font(), size,
              ImVec2(at.x + std::max(1.f, size * 0.05f), at.y + std::max(1.f, size * 0.05f)),
              IM_COL32(0, 0, 0, 90), s.c_str(), nullptr, wrap);
    l.AddText(font(), size, at, col, s.c_str(), nullptr, wrap);
}

// Must be given the same size and wrap width as the drawing call, or centring and stacked lines
// will be off.
ImVec2 measure(float size, const std::string& s, float wrap = 0.f) {
    return font()->CalcTextSizeA(size, FLT_MAX, wrap, s.c_str());
}

// Centred on `c` horizontally, with its top at `y`.
void centred(ImDrawList& l, float size, float cx, float y, ImU32 col, const std::string& s) {
    text(l, size, ImVec2(cx - measure(size, s).x * 0.5f, y), col, s);
}

// The small "Ad" tag every creative carries in its corner.
void adTag(ImDrawList& l, ImVec2 at, float s) {
    const float size = 26.f * s;
    ImVec2 t = measure(size, "Ad");
    l.AddRectFilled(at, ImVec2(at.x + t.x + 16.f * s, at.y + t.y + 6.f * s),
                    IM_COL32(255, 196, 0, 235), 5.f * s);
    l.AddText(font(), size, ImVec2(at.x + 8.f * s, at.y + 3.f * s), IM_COL32(30, 30, 30, 255),
              "Ad");
}

// The creative's ground: its colour, darker towards the bottom, and (where
// there is room) rails running across in its accent.
void ground(ImDrawList& l, const Rect& r, const HouseCreative& c, float s, bool rails = true) {
    // Goes 45% of the way to black, so a channel of 0.8 becomes 0.44. The black takes the
    // background's own alpha, which keeps the gradient's opacity even from top to bottom.
    const Color dark = mix(c.background, Color{0.f, 0.f, 0.f, c.background.a}, 0.45f);
    l.AddRectFilledMultiColor(tl(r), br(r), u32(c.background), u32(c.background), u32(dark),
                              u32(dark));
    if (!rails) return;
    const float railY = r.y + r.h * 0.78f;
    const float gap = std::max(6.f, r.h * 0.05f);
    // The lower limit also keeps the loop's step at 12 pixels or more, so the loop ends even when
    // the rectangle has no height.
    const float sleeper = std::max(4.f, r.h * 0.035f);
    for (float x = r.x; x < r.x + r.w; x += sleeper * 3.f)
        l.AddRectFilled(ImVec2(x, railY - sleeper * 0.6f),
                        ImVec2(x + sleeper, railY + gap + sleeper * 0.6f), u32(c.accent, 0.18f));
    const float thick = std::max(2.f, 4.f * s);
    l.AddRectFilled(ImVec2(r.x, railY - thick * 0.5f), ImVec2(r.x + r.w, railY + thick * 0.5f),
                    u32(c.accent, 0.5f));
    l.AddRectFilled(ImVec2(r.x, railY + gap - thick * 0.5f),
                    ImVec2(r.x + r.w, railY + gap + thick * 0.5f), u32(c.accent, 0.5f));
}

}  // namespace

// Sizes are written for a screen 1080 high and scaled by height alone, so a wider window gets more
// room, not bigger controls. Rectangles whose flag is not set are left as they were constructed
// and should not be read.
OverlayLayout layoutOverlays(const HouseAds& ads, const ConsentFormView& form, float w, float h) {
    OverlayLayout o;
    const float s = h / 1080.f;
    if (ads.fullScreenVisible) {
        o.fullScreen = true;
        o.full = {0.f, 0.f, w, h};
        const float d = 96.f * s;
        // On a 1920 by 1080 screen the button is 96 across and starts at x = 1788, leaving a
        // margin of 36 at the right and the top.
        o.close = {w - d - 36.f * s, 36.f * s, d, d};
        // An app-open ad can be closed from the start; other formats wait until the service
        // reports them closeable.
        o.closeShown = ads.fullScreenFormat == AdFormat::AppOpen || ads.closeable;
    }
    if (ads.topBannerVisible) {
        o.topBanner = true;
        o.banner = {0.f, 0.f, w, 110.f * s};
    }
    if (ads.rectangleVisible) {
        o.rectangle = true;
        // Sits in the bottom left corner, measured up from the screen's lower edge.
        o.box = {0.f, h - 250.f * s, 300.f * s, 250.f * s};
    }
    if (form.visible) {
        o.consent = true;
        // The width is also capped at 90% of the screen, so the dialog still fits a narrow window.
        const float dw = std::min(w * 0.9f, 1000.f * s), dh = 600.f * s;
        o.dialog = {(w - dw) * 0.5f, (h - dh) * 0.5f, dw, dh};
        // The two buttons share what is left after three gaps of 48. At 1920 by 1080 the dialog is
        // 1000 wide, each button (1000 - 144) / 2 = 428, with decline at x = 508 and accept at x =
        // 984.
        const float bw = (dw - 3.f * 48.f * s) * 0.5f, bh = 150.f * s;
        const float by = o.dialog.y + dh - bh - 48.f * s;
        o.decline = {o.dialog.x + 48.f * s, by, bw, bh};
        o.accept = {o.dialog.x + dw - 48.f * s - bw, by, bw, bh};
    }
    return o;
}

namespace {

// Without the service the result is a default HouseAds, so callers need no null check of their
// own.
HouseAds adsOf(const World& world) {
    if (auto* ads = world.findService<SimulatedAdService>()) return ads->houseAds();
    return {};
}

ConsentFormView formOf(const World& world) {
    if (auto* consent = world.findService<SimulatedConsentService>()) return consent->formView();
    ConsentFormView none;
    // Set explicitly, so that a world without the consent service never shows a form, whatever the
    // struct's default is.
    none.visible = false;
    return none;
}

void paintFullScreen(ImDrawList& l, const OverlayLayout& o, const HouseAds& ads, double seconds,
                     float s) {
    const HouseCreative& c = ads.fullScreen;
    ground(l, o.full, c, s);
    const float cx = o.full.x + o.full.w * 0.5f;
    centred(l, 120.f * s, cx, o.full.h * 0.24f, u32(c.accent), c.title);
    centred(l, 54.f * s, cx, o.full.h * 0.24f + 150.f * s, IM_COL32(255, 255, 255, 235),
            c.subtitle);
    // A call to action that breathes gently.
    const float pulse = 1.f + 0.04f * static_cast<float>(std::sin(seconds * 4.0));
    // The pulse swings between 0.96 and 1.04 about every 1.6 seconds. The button stays centred
    // across the screen while its top edge is fixed, so its height changes at the bottom.
    const float bw = 460.f * s * pulse, bh = 120.f * s * pulse;
    const ImVec2 bmn(cx - bw * 0.5f, o.full.h * 0.55f), bmx(cx + bw * 0.5f, o.full.h * 0.55f + bh);
    l.AddRectFilled(ImVec2(bmn.x, bmn.y + 8.f * s), ImVec2(bmx.x, bmx.y + 8.f * s),
                    IM_COL32(0, 0, 0, 80), bh * 0.5f);
    l.AddRectFilled(bmn, bmx, u32(c.accent), bh * 0.5f);
    // Picks ink that reads on the accent by adding up its three channels: (1, 0.8, 0.1) makes 1.9
    // and gets the near-black, while (0.2, 0.5, 1) makes 1.7 and does not.
    const Color ink =
        c.accent.r + c.accent.g + c.accent.b > 1.8f ? Color{0.1f, 0.1f, 0.1f, 1.f} : Color{1.f};
    // The caption's size follows the same pulse, so it keeps its proportion to the button.
    const float ps = 56.f * s * pulse;
    l.AddText(font(), ps, ImVec2(cx - measure(ps, "PLAY NOW").x * 0.5f, bmn.y + (bh - ps) * 0.5f),
              u32(ink), "PLAY NOW");
    adTag(l, ImVec2(36.f * s, 36.f * s), s);

    const Rect& x = o.close;
    const ImVec2 centre(x.x + x.w * 0.5f, x.y + x.h * 0.5f);
    const float r = x.w * 0.5f;
    // The disc is drawn in both states, so the countdown and the cross that replaces it appear in
    // the same place.
    l.AddCircleFilled(centre, r, IM_COL32(0, 0, 0, 150), 40);
    if (o.closeShown) {
        const float a = r * 0.38f, t = std::max(3.f, r * 0.14f);
        l.AddLine(ImVec2(centre.x - a, centre.y - a), ImVec2(centre.x + a, centre.y + a),
                  IM_COL32(255, 255, 255, 255), t);
        l.AddLine(ImVec2(centre.x - a, centre.y + a), ImVec2(centre.x + a, centre.y - a),
                  IM_COL32(255, 255, 255, 255), t);
        l.AddCircle(centre, r, IM_COL32(255, 255, 255, 200), 40, std::max(2.f, r * 0.06f));
    } else {
        // The seconds left, and a ring that runs down with them.
        const std::string left = std::to_string(static_cast<int>(std::ceil(ads.closeInSeconds)));
        const float ts = r * 0.95f;
        ImVec2 tsz = measure(ts, left);
        l.AddText(font(), ts, ImVec2(centre.x - tsz.x * 0.5f, centre.y - tsz.y * 0.5f),
                  IM_COL32(255, 255, 255, 255), left.c_str());
        // The label rounds up while the ring shows the fraction of the current second: at 3.25 the
        // label reads 4 and a quarter of the ring is left. At exactly 3 the fraction is 0, and a
        // full ring is drawn instead of an empty one.
        const float frac = static_cast<float>(ads.closeInSeconds - std::floor(ads.closeInSeconds));
        const float pi = 3.14159265f;
        // The arc starts at twelve o'clock, a quarter turn back from ImGui's zero angle, which
        // points right.
        l.PathArcTo(centre, r * 0.9f, -pi * 0.5f, -pi * 0.5f + 2.f * pi * (frac > 0.f ? frac : 1.f),
                    40);
        l.PathStroke(IM_COL32(255, 255, 255, 220), 0, std::max(2.f, r * 0.1f));
    }
}

void paintBanner(ImDrawList& l, const Rect& r, const HouseCreative& c, float s) {
    ground(l, r, c, s);
    l.AddRectFilled(tl(r), ImVec2(r.x + 14.f * s, r.y + r.h), u32(c.accent));
    const float ts = 50.f * s, ss = 34.f * s;
    text(l, ts, ImVec2(r.x + 130.f * s, r.y + (r.h - ts) * 0.5f), u32(c.accent), c.title);
    // The subtitle starts 40 units after the measured end of the title, so a longer title pushes
    // it right instead of running into it.
    const float after = r.x + 130.f * s + measure(ts, c.title).x + 40.f * s;
    text(l, ss, ImVec2(after, r.y + (r.h - ss) * 0.5f), IM_COL32(255, 255, 255, 230), c.subtitle);
    adTag(l, ImVec2(r.x + 36.f * s, r.y + (r.h - 32.f * s) * 0.5f), s);
    l.AddRectFilled(ImVec2(r.x, r.y + r.h - 3.f * s), br(r), IM_COL32(0, 0, 0, 90));
}

void paintRectangle(ImDrawList& l, const Rect& r, const HouseCreative& c, float s) {
    // Rails are switched off here, as they would run behind the text in such a small box.
    ground(l, r, c, s, false);
    const float pad = 20.f * s;
    const float ts = 34.f * s, ss = 23.f * s;
    const float wrap = r.w - 2.f * pad;
    text(l, ts, ImVec2(r.x + pad, r.y + 56.f * s), u32(c.accent), c.title, wrap);
    // The title may wrap onto several lines, so its height is measured with the same wrap width
    // before the subtitle is placed beneath it.
    const float below = r.y + 56.f * s + measure(ts, c.title, wrap).y + 10.f * s;
    text(l, ss, ImVec2(r.x + pad, below), IM_COL32(255, 255, 255, 230), c.subtitle, wrap);
    adTag(l, ImVec2(r.x + pad * 0.6f, r.y + pad * 0.6f), s);
    // Drawn last so the ground does not cover the border.
    l.AddRect(tl(r), br(r), u32(c.accent, 0.8f), 0.f, 0, std::max(2.f, 4.f * s));
}

void paintConsent(ImDrawList& l, const OverlayLayout& o, const ConsentFormView& form, float w,
                  float h, float s) {
    // Dims the whole screen, ads included, to set the dialog apart.
    l.AddRectFilled(ImVec2(0.f, 0.f), ImVec2(w, h), IM_COL32(8, 12, 20, 170));
    const Rect& d = o.dialog;
    const float round = 28.f * s;
    l.AddRectFilled(ImVec2(d.x, d.y + 12.f * s), ImVec2(d.x + d.w, d.y + d.h + 12.f * s),
                    IM_COL32(0, 0, 0, 90), round);
    l.AddRectFilled(tl(d), br(d), IM_COL32(246, 244, 238, 255), round);
    // Only the top corners are rounded, which leaves the stripe's lower edge straight against the
    // dialog's body.
    l.AddRectFilled(tl(d), ImVec2(d.x + d.w, d.y + 16.f * s), IM_COL32(46, 125, 70, 255), round,
                    ImDrawFlags_RoundCornersTop);
    const float pad = 56.f * s;
    const float ts = 64.f * s, bs = 36.f * s;
    l.AddText(font(), ts, ImVec2(d.x + pad, d.y + 50.f * s), IM_COL32(30, 34, 40, 255), form.title);
    l.AddText(font(), bs, ImVec2(d.x + pad, d.y + 50.f * s + ts + 30.f * s),
              IM_COL32(70, 74, 80, 255), form.text, nullptr, d.w - 2.f * pad);
    auto button = [&](const Rect& r, const char* caption, const std::string& detail, ImU32 face,
                      ImU32 ink) {
        // The trailing underscore keeps this radius from hiding the br() helper, which is called
        // just below.
        const float br_ = r.h * 0.3f;
        l.AddRectFilled(ImVec2(r.x, r.y + 8.f * s), ImVec2(r.x + r.w, r.y + r.h + 8.f * s),
                        IM_COL32(0, 0, 0, 60), br_);
        l.AddRectFilled(tl(r), br(r), face, br_);
        const float cs = 52.f * s, ds = 28.f * s;
        // Centres caption and detail as one block: in a button 150 high at scale 1, (150 - 52 - 28
        // - 10) / 2 leaves 30 above the caption.
        const float top = r.y + (r.h - cs - ds - 10.f * s) * 0.5f;
        const float cx = r.x + r.w * 0.5f;
        l.AddText(font(), cs, ImVec2(cx - measure(cs, caption).x * 0.5f, top), ink, caption);
        l.AddText(font(), ds, ImVec2(cx - measure(ds, detail).x * 0.5f, top + cs + 10.f * s), ink,
                  detail.c_str());
    };
    button(o.decline, "Decline", form.declineLabel, IM_COL32(214, 210, 200, 255),
           IM_COL32(40, 44, 50, 255));
    button(o.accept, "Accept", form.acceptLabel, IM_COL32(46, 125, 70, 255),
           IM_COL32(255, 255, 255, 255));
}

}  // namespace

// Reads both services once, so everything drawn in the call comes from one state. The painting
// order is back to front and has to stay the reverse of the order in which targetAt() tests, so
// that the topmost overlay takes the press.
void AdOverlay::paint(ImDrawList& l, const World& world, double seconds, float w, float h) const {
    const HouseAds ads = adsOf(world);
    const ConsentFormView form = formOf(world);
    const OverlayLayout o = layoutOverlays(ads, form, w, h);
    const float s = h / 1080.f;
    if (o.topBanner) paintBanner(l, o.banner, ads.topBanner, s);
    if (o.rectangle) paintRectangle(l, o.box, ads.rectangle, s);
    if (o.fullScreen) paintFullScreen(l, o, ads, seconds, s);
    if (o.consent) paintConsent(l, o, form, w, h, s);
}

// Tests the overlays front to back. The form and the full-screen ad each return for any point on
// the screen, so nothing behind them can be reached while they show.
AdOverlay::Target AdOverlay::targetAt(const OverlayLayout& o, Vec2 p) {
    if (o.consent) {
        if (inside(o.accept, p)) return Target::Accept;
        if (inside(o.decline, p)) return Target::Decline;
        return Target::Dialog;  // the form is modal: the rest of the screen is its too
    }
    // With the close button 96 wide, the slack adds 24 on each side and makes a square of 144.
    // Until the button is shown, a press there falls through to the ad itself.
    if (o.fullScreen) {
        // A little slack round the close button: it is small for a thumb.
        if (o.closeShown && inside(grow(o.close, o.close.w * 0.25f), p)) return Target::Close;
        return Target::FullScreen;
    }
    if (o.topBanner && inside(o.banner, p)) return Target::TopBanner;
    if (o.rectangle && inside(o.box, p)) return Target::Rectangle;
    return Target::Nothing;
}

// Returns true when an overlay takes the press. Nothing happens to the ad or the form yet; the
// action waits for the lift.
bool AdOverlay::down(World& world, int64_t pointer, Vec2 p, float w, float h) {
    const Target t = targetAt(layoutOverlays(adsOf(world), formOf(world), w, h), p);
    if (t == Target::Nothing) return false;
    pressed_[pointer] = t;
    return true;
}

// Returns true for any pointer whose press was taken by an overlay, even if the lift does nothing,
// so the caller can tell it from a lift that belongs elsewhere.
bool AdOverlay::up(World& world, int64_t pointer, Vec2 p, float w, float h) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return false;
    const Target was = it->second;
    pressed_.erase(it);
    const HouseAds ads = adsOf(world);
    // The layout is worked out again, since the overlays may have changed during the press. A
    // finger put down on the corner before the close button appears and lifted after it finds
    // Close instead of FullScreen, and neither is acted on.
    if (targetAt(layoutOverlays(ads, formOf(world), w, h), p) != was) return true;
    auto* service = world.findService<SimulatedAdService>();
    auto* consent = world.findService<SimulatedConsentService>();
    switch (was) {
        case Target::Close:
            if (service) {
                if (ads.fullScreenFormat == AdFormat::AppOpen) service->closeAppOpenAd();
                else service->closeInterstitial();
            }
            break;
        case Target::FullScreen:
            if (service) service->click(ads.fullScreenFormat);
            break;
        case Target::TopBanner:
            if (service) service->click(AdFormat::AdaptiveBanner);
            break;
        case Target::Rectangle:
            if (service) service->click(AdFormat::RectangularBanner);
            break;
        case Target::Accept:
            if (consent) consent->answer(true);
            break;
        case Target::Decline:
            if (consent) consent->answer(false);
            break;
        // Presses on the form outside its two buttons are swallowed without an answer.
        case Target::Dialog:
        case Target::Nothing: break;
    }
    return true;
}

bool AdOverlay::covers(const World& world, Vec2 p, float w, float h) const {
    return targetAt(layoutOverlays(adsOf(world), formOf(world), w, h), p) != Target::Nothing;
}

bool AdOverlay::modal(const World& world) const {
    // Only the visibility flags are read, and they do not depend on the screen's size, so a size
    // of 1 by 1 will do. The banner and the rectangle do not count, as they leave the rest of the
    // screen usable.
    const OverlayLayout o = layoutOverlays(adsOf(world), formOf(world), 1.f, 1.f);
    return o.fullScreen || o.consent;
}

// Answers the form without a pointer. The visibility check keeps a stray call from recording an
// answer when no form is showing.
bool AdOverlay::answerConsent(World& world, bool accept) {
    if (!formOf(world).visible) return false;
    auto* consent = world.findService<SimulatedConsentService>();
    if (!consent) return false;
    consent->answer(accept);
    return true;
}

// Returns true when an overlay used the request. The form is checked first because it lies in
// front: while it shows, the ad behind it stays open.
bool AdOverlay::escape(World& world) {
    if (formOf(world).visible) return true;  // the form wants an answer, not a dismissal
    auto* service = world.findService<SimulatedAdService>();
    if (!service) return false;
    const HouseAds ads = service->houseAds();
    if (!ads.fullScreenVisible) return false;
    if (ads.fullScreenFormat == AdFormat::AppOpen) service->closeAppOpenAd();
    else service->closeInterstitial();
    return true;
}

}  // namespace ih::desktop
