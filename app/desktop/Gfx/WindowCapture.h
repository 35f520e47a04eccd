#pragma once
// The window's ScreenCapture: a picture asked for during a frame is taken
// once that frame has been drawn (before the swap), so it shows the frame the
// key was pressed in, UI and ads included.

#include <string>
#include <vector>

#include "engine/render/ScreenCapture.h"

namespace ih::desktop {

class WindowCapture : public ScreenCapture {
public:
    /// Queues `path`; false for an empty path.
    bool capture(const std::string& path) override;
    bool pending() const { return !paths_.empty(); }
    /// Reads the drawn frame and writes every queued file (GL thread, before the swap).
    void writePending(int width, int height);

private:
    std::vector<std::string> paths_;
};

}  // namespace ih::desktop
