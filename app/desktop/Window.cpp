/*
 * Opens the SDL window with its OpenGL context, scales the 3D pass to a requested height, and
 * picks a starting quality level for a browser. The level is computed twice by one function: first
 * from the machine's traits alone, then again with a measured frame time added. The window side
 * holds two SDL handles that open() fills in and the destructor releases; the calls that use the
 * window need open() to have succeeded first. Desktop and browser builds share this code and
 * differ by one compile-time flag.
 */
#include "app/desktop/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
// Inline JavaScript names its arguments $0, $1.
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif

namespace ih::desktop {

RenderSize renderSize(int width, int height, int requestHeight) {
    if (requestHeight <= 0 || width <= 0 || height <= 0 || requestHeight >= height) return {};
    // Rounded in double, so the product cannot overflow an int: 1920x1080 with 720 rows asked for
    // gives 1280x720.
    const int w =
        static_cast<int>(std::lround(static_cast<double>(width) * requestHeight / height));
    // A very narrow drawable can round to 0 columns; one column keeps the size usable and distinct
    // from the {0, 0} that means no scaling.
    return {std::max(w, 1), requestHeight};
}

int browserQualityLevel(const BrowserTraits& t) {
    // An unknown processor count gets the same middle base as 3 or 4 cores.
    int level = t.cores <= 0 ? 2 : t.cores <= 2 ? 1 : t.cores <= 4 ? 2 : t.cores <= 6 ? 3 : 4;
    const int shortSide = std::min(t.screenWidth, t.screenHeight);
    // A phone: the detail of the higher levels is too small to see there, and
    // its battery and heat pay for every pass.
    if (shortSide > 0 && shortSide < 600) level = std::min(level, 3);
    // Beyond a 4K screen's pixel count every pass fills more than the chip gains.
    const double ratio = t.pixelRatio > 0.0 ? t.pixelRatio : 1.0;
    // The ratio counts once per axis, hence squared. 3840x2160 at ratio 1 is 8,294,400 pixels,
    // just under the limit.
    const double pixels = static_cast<double>(t.screenWidth) * t.screenHeight * ratio * ratio;
    if (pixels > 8.3e6) --level;
    if (t.softwareRenderer) level = std::min(level, 1);
    // The first frames at the browser's own pace: a machine that cannot keep
    // up with the boot screen's light load needs the cheaper levels.
    if (t.frameMs > 40.0) level -= 2;
    else if (t.frameMs > 24.0) level -= 1;
    // The deductions add up and can pass zero: 2 cores give 1, a 50 ms frame takes off 2, and -1
    // becomes 0.
    return std::clamp(level, 0, 5);
}

// The first call only guesses and starts the clock. The next five intervals are dropped and the
// following 30 kept, so with a steady clock the second decision falls on call 36; after that it
// returns -1.
int BrowserQuality::frame(double now) {
    if (done_) return -1;
    if (level_ < 0) {
        last_ = now;
        level_ = browserQualityLevel(traits_);
        return level_;
    }
    const double interval = (now - last_) * 1000.0;
    last_ = now;
    // The count goes up on every timed call, but an interval from a clock that stepped back is not
    // stored, which delays the decision by a frame.
    if (++frames_ > kSkippedFrames && interval >= 0.0) intervals_.push_back(interval);
    if (static_cast<int>(intervals_.size()) < kTimedFrames) return -1;
    done_ = true;
    // Only the middle element has to be in its sorted place, so a partial ordering is enough; a
    // few very long frames barely move the median.
    std::nth_element(intervals_.begin(), intervals_.begin() + kTimedFrames / 2, intervals_.end());
    traits_.frameMs = intervals_[kTimedFrames / 2];
    const int measured = browserQualityLevel(traits_);
    if (measured == level_) return -1;
    level_ = measured;
    return level_;
}

#if defined(__EMSCRIPTEN__)
BrowserTraits browserTraits() {
    BrowserTraits t;
    // The typeof test avoids an exception where the global does not exist, and "| 0" turns a
    // missing value into 0, which counts as unknown.
    t.screenWidth = EM_ASM_INT({ return typeof screen == 'undefined' ? 0 : screen.width | 0; });
    t.screenHeight = EM_ASM_INT({ return typeof screen == 'undefined' ? 0 : screen.height | 0; });
    t.pixelRatio =
        EM_ASM_DOUBLE({ return typeof window == 'undefined' ? 1 : window.devicePixelRatio || 1; });
    t.cores = EM_ASM_INT(
        { return typeof navigator == 'undefined' ? 0 : navigator.hardwareConcurrency | 0; });
    // Asked of a throwaway context: the game's own keeps no extension it does not use.
    // (JavaScript through the preprocessor: no regular expressions, no ===.)
    t.softwareRenderer =
        EM_ASM_INT({
            try {
                // No context, no extension or an exception all end in 0, so an unidentified
                // renderer counts as hardware.
                var gl = document.createElement('canvas').getContext('webgl2');
                var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
                var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
                name = name.toLowerCase();
                if (name.indexOf('swiftshader') >= 0 || name.indexOf('llvmpipe') >= 0) return 1;
                return name.indexOf('softpipe') >= 0 ? 1 : 0;
            } catch (e) {
                return 0;
            }
        }) != 0;
    return t;
}
#endif

// The context goes before the window it was created for. The tests cover an object never opened,
// or one whose open() failed halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

#if defined(__EMSCRIPTEN__)
constexpr bool kBrowser = true;  // WebGL2: OpenGL ES 3.0
#else
constexpr bool kBrowser = false;
#endif

// GLSL ES has no default precision for floats in fragment shaders, nor for sampler2DShadow, so
// shaders using them would not compile without these lines.
const char* shaderVersionLine() {
    return kBrowser ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                      "precision highp sampler2DShadow;\n"
                    : "#version 330 core\n";
}

// SDL reads the GL attributes when it creates the window and context, so they are set first. If
// the context fails, the window stays in window_ for the destructor. A second call would overwrite
// both handles, so open once per object.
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
    // Pixels are 0xAARRGGBB, matching the masks given to the surface below; 0 is fully
    // transparent, which leaves the corners outside the disc clear.
    std::vector<Uint32> px(n * n, 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Pixel centres mapped to -1..1 with y pointing down: column 0 becomes about -0.98.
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
            // Later shapes paint over earlier ones, so the order puts the window and lamps on top
            // of the body.
            if (body) c = 0xffd23c2cu;
            if (window) c = 0xffbfe3ffu;
            if (lamp) c = 0xffffe680u;
            if (rail) c = 0xffdadada;
            px[static_cast<size_t>(y * n + x)] = c;
        }
    }
    // The surface borrows px's memory rather than copying it, so px must live until the surface is
    // freed.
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
    // SDL's desktop full-screen flag includes this bit, so the test holds for both kinds of full
    // screen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFullScreen(bool on) {
    if (on == fullScreen()) return;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::resize(int width, int height) {
    // In a browser the page sizes the canvas; a game's request cannot.
    if (kBrowser) return;
    // SDL takes this size in window units, so on a high-DPI screen the drawable can have more
    // pixels than asked for.
    if (!fullScreen()) SDL_SetWindowSize(window_, width, height);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace ih::desktop
