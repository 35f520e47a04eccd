#pragma once
// The notice the window shows while the player's progress is not being saved
// (the store could not be read, or saving keeps failing: a full disk, a
// read-only folder). It sits over everything, along the bottom edge, and takes
// no pointer: the game goes on, the player only has to know.
//
// Header-only, drawn through the draw list the front end already uses; the
// text is separate so that it is tested without a window.

#include <algorithm>
#include <string>

#include "engine/core/Prefs.h"

namespace ih::desktop {

/// What the notice says, or empty when progress is being saved.
inline std::string savingNoticeText(const Prefs& prefs) {
    const std::string problem = prefs.savingProblem();
    if (problem.empty()) return {};
    return "Progress is not being saved: " + problem;
}

/// Draws the notice on `list` (an ImDrawList) for a `width` x `height` window.
template <class DrawList>
void paintSavingNotice(DrawList& list, const Prefs& prefs, float width, float height) {
    const std::string text = savingNoticeText(prefs);
    if (text.empty()) return;
    const float size = std::max(13.f, height / 40.f);
    const float band = size * 1.8f;
    const unsigned red = 0xE0u << 24 | 0x20u << 16 | 0x20u << 8 | 0xB0u;  // ABGR
    const unsigned white = 0xFFFFFFFFu;
    list.AddRectFilled({0.f, height - band}, {width, height}, red);
    list.AddText(nullptr, size, {size * 0.6f, height - band + (band - size) / 2.f}, white,
                 text.c_str(), text.c_str() + text.size(), width - size * 1.2f);
}

}  // namespace ih::desktop
