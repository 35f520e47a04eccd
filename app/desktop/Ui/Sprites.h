#pragma once
// Generated sprites: a Sprite's `shape` names a vector drawing that is painted
// into the widget's rectangle with ImGui's draw list, tinted by the widget's
// colour. Unknown shapes draw as a rounded panel, so authored data never
// shows a hole.
//
// Shapes: rect, panel (rounded), circle, ring, triangle, arrow_left,
// arrow_right, arrow_up, arrow_down, chevron_left, chevron_right, play, pause,
// stop, home, restart, star, coin, lock, check, cross, horn, lamp, camera,
// brake, gear, sound, sound_off, music, hand, fast, bar, knob, train, track,
// crane, signal.

#include <string_view>

#include <imgui.h>

namespace ih::desktop {

/// Paints `shape` into [min, max] with `color`. `fill` (0..1) cuts the drawing
/// at that share of its width from the left (progress bars, boost gauges).
void drawSprite(ImDrawList& list, std::string_view shape, ImVec2 min, ImVec2 max, ImU32 color,
                float fill = 1.f);

/// Whether the sprite has a drawing of its own (not the rounded fallback).
bool isKnownSprite(std::string_view shape);

}  // namespace ih::desktop
