#pragma once
// PNG files of what the window shows (the 3D pass and the UI on top).

#include <string>

#include "app/desktop/Gfx/TextureMaker.h"

namespace ih::desktop {

/// Reads the window's framebuffer (the frame just drawn, before the swap).
Picture readFramebuffer(int width, int height);

/// Writes `image` as PNG; false with a log line when the file cannot be written.
bool writePng(const std::string& path, const Picture& image);

}  // namespace ih::desktop
