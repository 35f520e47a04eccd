#pragma once
// The game's window and its OpenGL 3.3 core context: landscape 1280x720 by
// default, resizable, a title and a generated icon, borderless full screen on
// request. The same code serves an OpenGL ES build with other context
// attributes; nothing else here is desktop-only.

#include <SDL2/SDL.h>

#include <string>

namespace ih::desktop {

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
