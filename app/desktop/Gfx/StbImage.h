#pragma once
// The image decoder with its own warnings quieted. A unit that wants its
// definitions defines STB_IMAGE_IMPLEMENTATION and STB_IMAGE_STATIC (to keep them
// its own) before including this, and may pick the kinds it reads (STBI_ONLY_PNG).

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
