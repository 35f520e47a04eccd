#pragma once
// The game's window and its OpenGL 3.3 core context (OpenGL ES 3.0, WebGL2, in
// a browser): landscape 1280x720 by default, resizable, a title and a
// generated icon, borderless full screen on request. In a browser the window
// is the page's canvas, sized by the page.

#include <SDL2/SDL.h>

#include <string>

namespace ih::desktop {

/// The store key that remembers the player's full-screen choice (1 on).
inline constexpr const char* kFullScreenKey = "windowFullScreen";

struct RenderSize {
    int width = 0, height = 0;
};
/// The size the 3D pass is drawn at in a drawable of `width` x `height` when
/// the game asked for `requestHeight` rows (0: no request): the drawable's own
/// shape at that height, never larger than the drawable, so the picture always
/// fills it without stretching; {0, 0} (the drawable itself) without a request.
RenderSize renderSize(int width, int height, int requestHeight);

/// The first line of every shader and of the widget backend's: GLSL 3.30 core
/// on a desktop, GLSL ES 3.00 (with float precision) for OpenGL ES and WebGL2.
const char* shaderVersionLine();

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window and makes its context current; false with `error`.
    bool open(int width, int height, bool fullScreen, std::string& error);
    SDL_Window* handle() const { return window_; }
    SDL_GLContext context() const { return context_; }

    /// The drawable size in pixels.
    void drawableSize(int& width, int& height) const;
    bool fullScreen() const;
    void setFullScreen(bool on);
    /// A windowed size (ignored while full screen).
    void resize(int width, int height);
    void swap();

private:
    void setIcon();
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace ih::desktop
