#pragma once
// The web build's stand-in for the desktop's GL loader header: WebGL2 is
// OpenGL ES 3.0, and its functions are linked directly, so nothing is loaded.

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

// Desktop-only calls the renderer makes where the browser has no equivalent.
#ifndef GL_FRAMEBUFFER_SRGB
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#endif
