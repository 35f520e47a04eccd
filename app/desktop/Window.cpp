#include "app/desktop/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ih::desktop {

RenderSize renderSize(int width, int height, int requestHeight) {
    if (requestHeight <= 0 || width <= 0 || height <= 0 || requestHeight >= height) return {};
    const int w =
        static_cast<int>(std::lround(static_cast<double>(width) * requestHeight / height));
    return {std::max(w, 1), requestHeight};
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

#if defined(__EMSCRIPTEN__)
constexpr bool kBrowser = true;  // WebGL2: OpenGL ES 3.0
#else
constexpr bool kBrowser = false;
#endif

const char* shaderVersionLine() {
    return kBrowser ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                      "precision highp sampler2DShadow;\n"
                    : "#version 330 core\n";
}

bool Window::open(int width, int height, bool fullScreen, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kBrowser ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        kBrowser ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Ironhorse", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string(kBrowser ? "no WebGL2 context: " : "no OpenGL 3.3 core context: ") +
                SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(0);  // the loop paces itself to the target frame rate
    setIcon();
    return true;
}

void Window::setIcon() {
    // A locomotive front on a blue disc, drawn in code like every other picture.
    constexpr int n = 64;
    std::vector<Uint32> px(n * n, 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float fx = (static_cast<float>(x) + 0.5f) / n * 2.f - 1.f,
                  fy = (static_cast<float>(y) + 0.5f) / n * 2.f - 1.f;
            float d = std::sqrt(fx * fx + fy * fy);
            Uint32 c = 0;
            if (d < 0.97f) c = 0xff2f6fc8u;
            bool body = std::abs(fx) < 0.5f && fy > -0.55f && fy < 0.45f;
            bool window = std::abs(fx) < 0.36f && fy > -0.42f && fy < -0.1f;
            bool lamp = (std::pow(fx - 0.28f, 2.f) + std::pow(fy - 0.22f, 2.f) < 0.012f) ||
                        (std::pow(fx + 0.28f, 2.f) + std::pow(fy - 0.22f, 2.f) < 0.012f);
            bool rail = fy > 0.55f && fy < 0.63f && std::abs(fx) < 0.8f;
            if (body) c = 0xffd23c2cu;
            if (window) c = 0xffbfe3ffu;
            if (lamp) c = 0xffffe680u;
            if (rail) c = 0xffdadada;
            px[static_cast<size_t>(y * n + x)] = c;
        }
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(px.data(), n, n, 32, n * 4, 0x00ff0000u, 0x0000ff00u,
                                              0x000000ffu, 0xff000000u);
    if (s) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }
}

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

bool Window::fullScreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFullScreen(bool on) {
    if (on == fullScreen()) return;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::resize(int width, int height) {
    // In a browser the page sizes the canvas; a game's request cannot.
    if (kBrowser) return;
    if (!fullScreen()) SDL_SetWindowSize(window_, width, height);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace ih::desktop
