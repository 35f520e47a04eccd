/*
 * Grabs the window's back buffer as an opaque RGBA picture and encodes such pictures as PNG, with
 * the image writer compiled privately into this unit. Reading needs a current GL context and
 * leaves its read binding and pack alignment changed.
 */
#include "app/desktop/Gfx/Screenshot.h"

#include <epoxy/gl.h>

#include <cstring>

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ih::desktop {

Picture readFramebuffer(int width, int height) {
    // Widening the first factor makes the whole product size_t, so large sizes don't overflow int.
    Picture img{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL rows run bottom to top; pictures run top to bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // With an odd height the middle row stays put: for 5 rows, 0 swaps with 4 and 1 with 3.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &img.rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &img.rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Alpha left over from drawing would make the PNG partly see-through.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool writePng(const std::string& path, const Picture& image) {
    if (image.width <= 0 || image.height <= 0) {
        logError("screenshot: nothing to write to {}", path);
        return false;
    }
    // The last argument is the row stride in bytes; rows are tightly packed.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        logError("screenshot: cannot write {}", path);
        return false;
    }
    return true;
}

}  // namespace ih::desktop
