/*
 * Polls the key once per update and hands a numbered file name to the world's ScreenCapture
 * service. onUpdate looks for the input and capture services before it asks nextFreeName for a
 * name, so the count stands still when there is nothing to capture with.
 */
#include "game/props/TakeScreenshot.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Input.h"

namespace game {

void TakeScreenshot::reflect(ih::TypeBuilder<TakeScreenshot>& t) {
    t.field("screenshotCount", &TakeScreenshot::screenshotCount);
}

std::string TakeScreenshot::nextFreeName() {
    std::error_code ec;
    // The bound keeps the increment from overflowing; at the maximum the empty name makes onUpdate
    // skip the capture.
    while (screenshotCount < std::numeric_limits<int>::max()) {
        // With the count at 0 and pictures 1 and 2 on disk this ends at 3, and the next press
        // starts at 4.
        ++screenshotCount;
        std::string name = "screenshot" + std::to_string(screenshotCount) + ".png";
        const bool taken = std::filesystem::exists(name, ec);
        // A directory that cannot be looked into gets no picture rather than
        // one written over an earlier one.
        if (ec) {
            ih::logError("TakeScreenshot: cannot check {}: {}", name, ec.message());
            return {};
        }
        if (!taken) return name;
    }
    return {};
}

void TakeScreenshot::onUpdate() {
    auto* input = world().findService<ih::Input>();
    if (!input || !input->keyDown("f9")) return;
    auto* capture = world().findService<ih::ScreenCapture>();
    if (!capture) {
        if (!warnedNoCapture_) {
            ih::logWarning("TakeScreenshot: no screen to capture here; F9 does nothing");
            warnedNoCapture_ = true;
        }
        return;
    }
    const std::string name = nextFreeName();
    if (name.empty()) return;
    if (!capture->capture(name)) ih::logError("TakeScreenshot: could not save {}", name);
}

}  // namespace game
