#pragma once
// Draws the widgets in screen space with ImGui's background draw list (no ImGui
// windows): images and panels, buttons with their normal, highlighted, pressed
// and disabled looks, sliders in all four directions, labels in a TTF font at
// the canvas's scale, and the spinning busy indicator on top.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/desktop/Ui/UiLayout.h"

namespace ih::desktop {

/// The TrueType font the UI uses; the first of these that exists is loaded.
inline constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

/// One line of a wrapped text: the characters [begin, end) of the text.
struct TextLine {
    size_t begin = 0, end = 0;
};

/// Breaks `text` into the lines a label draws, into `out` (cleared first): at every
/// newline, and before a word that would take the line past `width` as `measure`
/// (a string_view's width) finds it; a word wider than the width has a line of its own.
/// The lines are ranges of the text, so a label that is drawn every frame copies nothing.
template <typename Measure>
void wrapText(std::string_view text, float width, Measure&& measure, std::vector<TextLine>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        const size_t stop = nl == std::string_view::npos ? text.size() : nl;
        // Words are separated by single spaces, so a line of whole words is the stretch
        // of the text from its first word to its last.
        size_t line = start, i = start;
        bool empty = true;
        for (;;) {
            size_t sp = text.find(' ', i);
            if (sp == std::string_view::npos || sp > stop) sp = stop;
            if (!empty && measure(text.substr(line, sp - line)) > width) {
                out.push_back({line, i - 1});  // up to the space before this word
                line = i;
            }
            empty = false;
            if (sp == stop) break;
            i = sp + 1;
        }
        out.push_back({line, stop});
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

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
    std::vector<TextLine> lines_;  // one label's lines, kept from label to label
    float fontBase_ = 48.f;
};

}  // namespace ih::desktop
