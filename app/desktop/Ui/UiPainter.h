#pragma once
// Draws the widgets in screen space with ImGui's background draw list (no ImGui
// windows): images and panels, buttons with their normal, highlighted, pressed
// and disabled looks, sliders in all four directions, labels in a TTF font at
// the canvas's scale, and the spinning busy indicator on top.

#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/desktop/Ui/UiLayout.h"

namespace ih::desktop {

/// The TrueType font the UI uses; the first of these that exists is loaded.
inline constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

class UiPainter {
public:
    /// Adds the font to ImGui's atlas (call before the backend builds it). False
    /// when no font file exists: the log names the file and the package, and
    /// labels fall back to ImGui's small built-in font.
    bool loadFonts();

    /// Paints `widgets` into `list`. `focused` is the widget the keyboard or
    /// gamepad has selected (-1 for none); `busy` draws the spinner, turned by
    /// `seconds` of real time.
    void paint(ImDrawList& list, const std::vector<UiWidget>& widgets, int focused, bool busy,
               double seconds, float screenW, float screenH);

    /// True for a button a key or pad button holds down now (a tap's key still
    /// down), or a slider one moves: drawn pressed, as under a finger (a slider's
    /// handle grows and gets a bright ring). Empty: only held buttons are.
    std::function<bool(const SceneObject*)> lit;

private:
    void paintImage(ImDrawList& l, const UiWidget& w);
    void paintButton(ImDrawList& l, const UiWidget& w, bool focused);
    void paintSlider(ImDrawList& l, const UiWidget& w);
    void paintLabel(ImDrawList& l, const UiWidget& w);
    void paintBusy(ImDrawList& l, double seconds, float screenW, float screenH);

    ImFont* font_ = nullptr;
    float fontBase_ = 48.f;
};

}  // namespace ih::desktop
