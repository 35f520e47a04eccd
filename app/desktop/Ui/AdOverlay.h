#pragma once
// What the platform services put over the game: the house ads (a full-screen
// interstitial or app-open ad, the top banner, the bottom-left rectangle) and
// the consent form. Drawn after the scene's widgets, and first in the pointer
// path: a finger or click that lands on any of them belongs to the overlay and
// never reaches a widget underneath. A full-screen ad and the consent form take
// every pointer, wherever it lands.
//
// The services are found in the world each time (SimulatedAdService,
// SimulatedConsentService); without them nothing is drawn or caught.

#include <cstdint>
#include <map>
#include <optional>

#include "engine/core/Math.h"
#include "engine/services/ads/ConsentService.h"
#include "engine/services/ads/HouseAds.h"
#include "engine/ui/UiRect.h"

struct ImDrawList;

namespace ih {
class World;
}

namespace ih::desktop {

/// Where the overlays are this frame, in screen pixels (sizes are given for a
/// 1080-pixel-high screen and scaled with its height).
struct OverlayLayout {
    bool fullScreen = false;
    Rect full;
    /// The close button's place; `closeShown` once the countdown is over.
    Rect close;
    bool closeShown = false;
    bool topBanner = false;
    Rect banner;
    bool rectangle = false;
    Rect box;
    bool consent = false;
    Rect dialog, accept, decline;
};

OverlayLayout layoutOverlays(const HouseAds& ads, const ConsentFormView& form, float screenW,
                             float screenH);

class AdOverlay {
public:
    /// Draws what the services show now, on top of everything in `list`.
    void paint(ImDrawList& list, const World& world, double seconds, float screenW,
               float screenH) const;

    /// Pointer events, before the widgets see them: true when the overlay took
    /// the event (the caller then passes it on to nobody). A pointer the overlay
    /// took on down stays the overlay's until it lifts; the action (close, an
    /// answer to the form, a click on a creative) happens when it lifts over the
    /// same control it went down on.
    bool down(World& world, int64_t pointer, Vec2 screen, float screenW, float screenH);
    bool move(int64_t pointer) const { return pressed_.count(pointer) != 0; }
    bool up(World& world, int64_t pointer, Vec2 screen, float screenW, float screenH);

    /// Whether an overlay is at `screen` now (a widget's pointer lifting there
    /// lets go of it without a click).
    bool covers(const World& world, Vec2 screen, float screenW, float screenH) const;
    /// A full-screen ad or the consent form is up: key presses are not the game's.
    bool modal(const World& world) const;

    /// Escape: closes a full-screen ad that may be closed now. True when it did.
    bool escape(World& world);
    /// Keys and gamepad answer the consent form too (Accept or Decline), so a
    /// player without a pointer is not stuck on it. True when a form was answered.
    bool answerConsent(World& world, bool accept);

    /// Forgets pointers held on the overlay (focus lost).
    void cancelAll() { pressed_.clear(); }

private:
    enum class Target { Nothing, Close, FullScreen, TopBanner, Rectangle, Accept, Decline, Dialog };
    static Target targetAt(const OverlayLayout& layout, Vec2 p);
    std::map<int64_t, Target> pressed_;
};

}  // namespace ih::desktop
