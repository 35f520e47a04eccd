#pragma once
// The game's window and its OpenGL 3.3 core context (OpenGL ES 3.0, WebGL2, in
// a browser): landscape 1280x720 by default, resizable, a title and a
// generated icon, borderless full screen on request. In a browser the window
// is the page's canvas, sized by the page.

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace ih::desktop {

/// The store key that remembers the player's full-screen choice (1 on).
inline constexpr const char* kFullScreenKey = "windowFullScreen";
/// The store key of the game's quality level, which a first run in a browser
/// writes before the boot scene would guess it from the memory size.
inline constexpr const char* kQualityKey = "QualitySetting";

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

/// What a browser tells about the machine it runs on. WebGL often hides the
/// graphics chip's name, so the starting quality comes from these instead.
struct BrowserTraits {
    int screenWidth = 0, screenHeight = 0;  // CSS pixels; 0 unknown
    double pixelRatio = 1.0;                // device pixels per CSS pixel
    int cores = 0;                          // logical processors; 0 unknown
    bool softwareRenderer = false;          // the unmasked name, where given, is a rasterizer
    double frameMs = 0.0;                   // median frame interval measured; 0 not yet
};

/// The quality level (0..5) a first run in a browser starts at: the processor
/// count sets the base, a phone-sized screen caps it, a very large pixel count
/// or a software renderer lowers it, and slow first frames lower it further.
int browserQualityLevel(const BrowserTraits& traits);

/// The first run's choice in a browser: the guess from the traits at the first
/// frame, then once more after the first frames were timed (their median
/// interval). Later runs keep the stored level and make no choice.
class BrowserQuality {
public:
    static constexpr int kSkippedFrames = 5;  // loading hitches, not the pace
    static constexpr int kTimedFrames = 30;

    explicit BrowserQuality(const BrowserTraits& traits) : traits_(traits) {}
    /// Called at the start of each frame with a steady clock in seconds: the
    /// level to store and use from now on, or -1 when nothing changes.
    int frame(double now);
    bool done() const { return done_; }
    const BrowserTraits& traits() const { return traits_; }

private:
    BrowserTraits traits_;
    std::vector<double> intervals_;
    double last_ = -1.0;
    int frames_ = 0;
    int level_ = -1;
    bool done_ = false;
};

#if defined(__EMSCRIPTEN__)
/// The page's answers: screen, pixel ratio, processors, and the renderer's
/// name where WEBGL_debug_renderer_info gives it.
BrowserTraits browserTraits();
#endif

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
