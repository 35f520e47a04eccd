#pragma once
// The image reader the window tests check saved pictures with. Included by one
// source per test program (it holds the reader's definitions, kept static).

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "app/desktop/Gfx/StbImage.h"
