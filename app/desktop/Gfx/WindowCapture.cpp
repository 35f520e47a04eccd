/*
 * Queues screenshot paths, then reads the framebuffer once and saves that one picture under each
 * of them.
 */
#include "app/desktop/Gfx/WindowCapture.h"

#include "app/desktop/Gfx/Screenshot.h"
#include "engine/core/Log.h"

namespace ih::desktop {

bool WindowCapture::capture(const std::string& path) {
    if (path.empty()) return false;
    paths_.push_back(path);
    return true;
}

void WindowCapture::writePending(int width, int height) {
    if (paths_.empty()) return;
    const Picture frame = readFramebuffer(width, height);
    for (const std::string& path : paths_) {
        if (writePng(path, frame)) logDebug("screenshot: saved {}", path);
    }
    // Paths whose write failed are dropped too, so none is retried next frame.
    paths_.clear();
}

}  // namespace ih::desktop
