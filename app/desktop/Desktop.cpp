#include "app/desktop/Desktop.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "app/desktop/Audio/SdlAudioBackend.h"
#include "app/desktop/Audio/Synth.h"
#include "app/desktop/Gfx/GlScene.h"
#include "app/desktop/Gfx/SceneWalk.h"
#include "app/desktop/Gfx/Screenshot.h"
#include "app/desktop/Gfx/TextureMaker.h"
#include "app/desktop/Gfx/WindowCapture.h"
#include "app/desktop/Input/Bindings.h"
#include "app/desktop/Input/PointerRouter.h"
#include "app/desktop/Ui/AdOverlay.h"
#include "app/desktop/Ui/SavingNotice.h"
#include "app/desktop/Ui/UiPainter.h"
#include "app/desktop/Window.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "engine/ui/Input.h"

namespace ih {
namespace {

std::atomic<long> gUiAllocations{0};

// ImGui's allocations go through here, counted: its buffers settle once every window,
// draw list and font atlas has grown to its working size.
void* uiAlloc(size_t size, void*) {
    gUiAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void uiFree(void* p, void*) { std::free(p); }

// In the browser the animation frame paces the loop; a window paces itself.
constexpr bool framePacedByHost() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    return false;
#endif
}

using Clock = std::chrono::steady_clock;

// The start-up phases of this process (desktop::markStart), printed by --stats.
struct StartMark {
    const char* phase;
    Clock::time_point at;
};
std::array<StartMark, 32> gStartMarks;
size_t gStartMarkCount = 0;

void printStartMarks() {
    if (gStartMarkCount == 0) return;
    std::string line = "start:";
    Clock::time_point previous = gStartMarks[0].at;
    for (size_t i = 1; i < gStartMarkCount; ++i) {
        const StartMark& m = gStartMarks[i];
        line += fmt::format(" {} {:.1f}", m.phase,
                            std::chrono::duration<double, std::milli>(m.at - previous).count());
        previous = m.at;
    }
    line += fmt::format(
        " (ms each; {:.1f} ms in all)",
        std::chrono::duration<double, std::milli>(previous - gStartMarks[0].at).count());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

constexpr double kFixedDt = 1.0 / 60.0;  // the clock of automated runs

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Wraps the world's physics stepper to time the steps for --stats.
class TimedPhysics : public PhysicsStepper {
public:
    PhysicsStepper* inner = nullptr;
    double seconds = 0.0;
    void step(World& world, float dt) override {
        auto t = Clock::now();
        inner->step(world, dt);
        seconds += secondsSince(t);
    }
    void forget(const Trackable& thing) override { inner->forget(thing); }
};

class DesktopRun {
public:
    DesktopRun(World& world, const DesktopOptions& options) : world_(world), options_(options) {}
    ~DesktopRun();
    /// Opens the window and the front end; false when it cannot (status 2).
    bool start();
    /// One pass of the loop; false once the run is over (status() says how).
    bool frame();
    /// After the last frame: the store is flushed if the world did not quit itself.
    int finish();

private:
    void pollEvents();
    /// On the loading thread, once the first scene is in, in one walk of its renderers:
    /// the generated textures its materials name (the renderer's own left out) into
    /// scenePictures_, the model files its live renderers draw into sceneModels_.
    void prepareSceneLooks();
    /// The sound clips read on their thread, into the catalog.
    void takeClips();
    /// The game controller subsystem, once the first frame is shown.
    void startPads();
    void handle(const SDL_Event& e);
    void applyDeviceRequests();
    /// The window's full-screen state to the device and the store, so the next
    /// start opens the way the player left it.
    void rememberFullScreen();
    void draw();
    void setPaused(bool paused);
    void printStats();
    Vec2 fingerPoint(float x, float y) const {
        return {x * static_cast<float>(width_), y * static_cast<float>(height_)};
    }
    Vec2 mousePoint(int x, int y) const;
    // The pointer path: the ad and consent overlays first, then the widgets.
    void pointerDown(int64_t id, Vec2 p) {
        if (!overlay_.down(world_, id, p, static_cast<float>(width_), static_cast<float>(height_)))
            pointer_.down(id, p);
    }
    void pointerMove(int64_t id, Vec2 p) {
        if (!overlay_.move(id)) pointer_.move(id, p);
    }
    void pointerUp(int64_t id, Vec2 p) {
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        if (overlay_.up(world_, id, p, w, h)) return;
        // Lifted over an ad that came up meanwhile: the widget is let go, not clicked.
        pointer_.up(id, overlay_.covers(world_, p, w, h) ? Vec2{-1.f, -1.f} : p);
    }

    World& world_;
    DesktopOptions options_;
    desktop::Window window_;
    std::unique_ptr<desktop::GlScene> gl_;
    desktop::UiPainter painter_;
    desktop::PointerRouter pointer_;
    desktop::ScrollZoom zoom_;  // the wheel and two-finger pinch
    desktop::AdOverlay overlay_;
    desktop::KeyRouter keys_;
    std::shared_ptr<desktop::SdlAudioBackend> audio_;
    std::vector<desktop::UiWidget> drawnWidgets_;  // the frame's widgets as drawn
    desktop::View view_;                           // the frame's camera and lamps
    std::shared_ptr<desktop::WindowCapture> capture_ = std::make_shared<desktop::WindowCapture>();
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::atomic<bool> stopClips_{false};  // the run ends: make no more clips
    std::future<std::vector<std::shared_ptr<AudioClip>>> clips_;  // valid until taken
    // The generated pictures made while the window opens, handed to the renderer
    // before the first frame: its own (the sky's, the land's) on a thread of their
    // own, the first scene's materials' by the loading thread once the scene is in.
    std::future<desktop::Pictures> pictures_;
    desktop::Pictures scenePictures_;
    // The first scene's model files, read by the loading thread into a loader the
    // renderer takes over (the renderer reads them on first draw otherwise).
    desktop::ModelLoader sceneModels_;
    TimedPhysics timedPhysics_;
    bool sdlUp_ = false, imguiUp_ = false;
    bool padsUp_ = false, padsInit_ = false;  // asked for; started
    bool running_ = true;
    bool paused_ = false;
    bool minimised_ = false;
    int width_ = 0, height_ = 0;
    uint64_t appliedRequest_ = 0;
    int renderRequestH_ = 0;         // the game's full-screen request: the 3D pass's height, 0 none
    bool screenOverridden_ = false;  // --screen: keep reporting it until the game sets a resolution
    Clock::time_point started_ = Clock::now();
    double clock_ = 0.0;  // seconds for animations the front end draws (spinner, particles)

    // The loop's own state, set by start() and carried from frame to frame.
    bool automated_ = false;  // pictures and timed runs: a fixed 60 Hz clock, unpaced
    int64_t lastFrame_ = -1;  // the frame that ends an automated run, -1 none
    int64_t frame_ = 0;
    int status_ = 0;
    Clock::time_point last_ = Clock::now();

    // --stats
    double statLogic_ = 0, statPhysics_ = 0, statDraw_ = 0, statFrame_ = 0;
    int statFrames_ = 0;
    Clock::time_point statSince_ = Clock::now();
};

DesktopRun::~DesktopRun() {
    stopClips_ = true;  // the clip thread is joined with clips_, after the world is let go
    pointer_.cancelAll();
    zoom_.cancelAll();
    keys_.releaseAll();
    if (world_.physics() == &timedPhysics_) world_.setPhysics(timedPhysics_.inner);
    if (audio_ && world_.findService<AudioBackend>() == audio_.get())
        world_.setService<AudioBackend>(std::shared_ptr<AudioBackend>());
    audio_.reset();
    if (world_.findService<ScreenCapture>() == capture_.get())
        world_.setService<ScreenCapture>(std::shared_ptr<ScreenCapture>());
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    gl_.reset();
    if (imguiUp_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    // The video subsystem stays up for the life of the process: shutting it
    // down unloads the GL driver, and a driver unloaded mid-run leaves its
    // allocations unattributable for leak checkers. A second run reuses it.
    if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Vec2 DesktopRun::mousePoint(int x, int y) const {
    // Mouse events come in window coordinates; the drawable may be larger (high DPI).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.handle(), &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.f;
    float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

bool DesktopRun::start() {
    // A finger must not also arrive as a mouse click (and the mouse not as a finger).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Read before the world is handed to the loading thread.
    const bool fullScreen =
        options_.fullscreen || world_.prefs().getInt(desktop::kFullScreenKey) == 1;
    // While the window and the GL context open (most of a start on a software
    // renderer): the sound clips are read from their cache (or made), and the
    // caller's work on the world (the first scene) is done. The web build has
    // no threads and does both here.
#ifndef __EMSCRIPTEN__
    try {
        clips_ = std::async(std::launch::async,
                            [folder = desktop::synthCacheFolder(), stop = &stopClips_] {
                                return desktop::loadSynthClips(folder, stop);
                            });
    } catch (const std::system_error&) {
        // No thread to spare: made below.
    }
    try {
        pictures_ = std::async(std::launch::async, [] {
            return desktop::makeTextures(desktop::rendererTextureNames(),
                                         desktop::kRendererTextureSize);
        });
    } catch (const std::system_error&) {
        // No thread to spare: the first frame makes them.
    }
    std::future<bool> loading;
    if (options_.whileOpening) {
        try {
            loading = std::async(std::launch::async, [this] {
                if (!options_.whileOpening()) return false;
                prepareSceneLooks();
                return true;
            });
        } catch (const std::system_error&) {
            // No thread to spare: done below.
        }
    }
    // Every early return below waits for it (the future's end), so the world is
    // never used by both threads.
    const bool loadingOnAThread = loading.valid();
#else
    const bool loadingOnAThread = false;
#endif
    if (options_.whileOpening && !loadingOnAThread && !options_.whileOpening()) return false;
    desktop::markStart("threads");

    // Game controllers start after the first frame (startPads): the first
    // frame reads none, and finding them can take longer than drawing it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "ironhorse: cannot start the display: %s\n", SDL_GetError());
        return false;
    }
    sdlUp_ = true;
    desktop::markStart("video");
    std::string error;
    if (!window_.open(std::max(options_.width, 320), std::max(options_.height, 180), fullScreen,
                      error)) {
        std::fprintf(stderr, "ironhorse: %s\n", error.c_str());
        return false;
    }
    desktop::markStart("window");
    gl_ = std::make_unique<desktop::GlScene>();
    gl_->setPassTiming(options_.stats);
    if (!gl_->init(error)) {
        std::fprintf(stderr, "ironhorse: %s\n", error.c_str());
        return false;
    }
    desktop::markStart("shaders");
    IMGUI_CHECKVERSION();
    ImGui::SetAllocatorFunctions(uiAlloc, uiFree);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
    painter_.loadFonts();
    // Lit as under a finger: a key or pad button that holds a control, or a
    // pointer dragging a slider.
    painter_.lit = [this](const SceneObject* o) { return keys_.lit(o) || pointer_.holdsSlider(o); };
    ImGui_ImplSDL2_InitForOpenGL(window_.handle(), window_.context());
    // The backend wants the bare version line; its own shaders set their precision.
    const std::string version(desktop::shaderVersionLine());
    ImGui_ImplOpenGL3_Init(version.substr(0, version.find('\n')).c_str());
    imguiUp_ = true;
    desktop::markStart("ui");

#ifndef __EMSCRIPTEN__
    if (loading.valid() && !loading.get()) return false;
    if (pictures_.valid()) gl_->takePictures(pictures_.get());
    gl_->takePictures(std::move(scenePictures_));
    // Taken only while the renderer has read none itself, from the same folder.
    if (sceneModels_.root() == gl_->models().root()) gl_->models() = std::move(sceneModels_);
#endif
    desktop::markStart("scene");
    window_.drawableSize(width_, height_);
    if (auto* device = world_.findService<Device>()) {
        screenOverridden_ = device->screenWidth() > 0 && device->screenHeight() > 0;
        if (!screenOverridden_) device->setScreen(width_, height_);
        device->setFullScreen(window_.fullScreen());
        appliedRequest_ = device->resolutionRequest().serial;
        gl_->setQuality(device->qualityLevel());
    }
    Input::install(world_);
    // Every clip has its object in the catalog from the start: the samples of
    // those not read yet arrive in a later frame (takeClips), and a play asked
    // meanwhile is held by the backend until they do.
    if (clips_.valid()) {
        if (clips_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) takeClips();
        else desktop::addSynthClipObjects(world_.assets());
    } else {
        desktop::addSynthClips(world_.assets());
    }
    // The device opens on a second thread, after every SDL call the window
    // needed: no two threads start SDL subsystems at once.
    audio_ = std::make_shared<desktop::SdlAudioBackend>(desktop::SdlAudioBackend::Open::OnAThread);
    world_.setService<AudioBackend>(std::static_pointer_cast<AudioBackend>(audio_));
    world_.setService<ScreenCapture>(std::static_pointer_cast<ScreenCapture>(capture_));
    desktop::markStart("audio");

    // Automated pictures run on a fixed 60 Hz clock, unpaced, so frame N shows
    // the same moment on every machine.
    automated_ = !options_.screenshotPath.empty() || options_.frames > 0 || options_.seconds > 0;
    lastFrame_ = options_.frames > 0 ? options_.frames
                 : options_.seconds > 0
                     ? static_cast<int64_t>(std::ceil(options_.seconds / kFixedDt))
                     : -1;
    last_ = Clock::now();
    return true;
}

void DesktopRun::prepareSceneLooks() {
    std::vector<std::string> names;
    const std::vector<std::string>& own = desktop::rendererTextureNames();
    for (const Renderer* r : world_.findObjectsOfType<Renderer>()) {
        const Material* m = r->drawnMaterial();
        if (m && !m->texture.empty() &&
            std::find(own.begin(), own.end(), m->texture) == own.end() &&
            std::find(names.begin(), names.end(), m->texture) == names.end())
            names.push_back(m->texture);
        if (!r->isLive() || !r->mesh) continue;
        const std::string_view path = desktop::modelPath(r->mesh->shape);
        if (!path.empty()) sceneModels_.load(path.substr(0, path.rfind('|')));
    }
    scenePictures_ = desktop::makeTextures(names, desktop::kRendererTextureSize);
}

void DesktopRun::takeClips() { desktop::addSynthClips(world_.assets(), clips_.get()); }

void DesktopRun::startPads() {
    // After the audio device's thread: SDL's subsystems are started one at a time.
    if (padsUp_ || !audio_ || !audio_->ready()) return;
    padsUp_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        logWarning("desktop: no game controllers ({})", SDL_GetError());
    else padsInit_ = true;
}

void DesktopRun::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        // Nothing stays held while the player is away.
        pointer_.cancelAll();
        zoom_.cancelAll();
        overlay_.cancelAll();
        keys_.releaseAll();
    }
    world_.applicationPause(paused);
}

void DesktopRun::handle(const SDL_Event& e) {
    Input* input = world_.findService<Input>();
    switch (e.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    window_.drawableSize(width_, height_);
                    // The window manager's own full-screen control arrives as a resize.
                    if (auto* device = world_.findService<Device>();
                        device && device->fullScreen() != window_.fullScreen())
                        rememberFullScreen();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(true); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    setPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    minimised_ = false;
                    setPaused(false);
                    break;
                case SDL_WINDOWEVENT_LEAVE: pointer_.hover({-1.f, -1.f}); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointerDown(desktop::PointerRouter::kMouse, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointerUp(desktop::PointerRouter::kMouse, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointerMove(desktop::PointerRouter::kMouse, mousePoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                float y = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                zoom_.wheel(y, input);
            }
            break;
        case SDL_FINGERDOWN: {
            const int64_t id = static_cast<int64_t>(e.tfinger.fingerId & 0x7fffffffffffffffll);
            const Vec2 p = fingerPoint(e.tfinger.x, e.tfinger.y);
            zoom_.fingerDown(id, p);
            pointerDown(id, p);
            break;
        }
        case SDL_FINGERMOTION: {
            const int64_t id = static_cast<int64_t>(e.tfinger.fingerId & 0x7fffffffffffffffll);
            const Vec2 p = fingerPoint(e.tfinger.x, e.tfinger.y);
            zoom_.fingerMove(id, p, static_cast<float>(height_), input);
            pointerMove(id, p);
            break;
        }
        case SDL_FINGERUP: {
            const int64_t id = static_cast<int64_t>(e.tfinger.fingerId & 0x7fffffffffffffffll);
            zoom_.fingerUp(id);
            pointerUp(id, fingerPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            bool altEnter = (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT));
            if (down && !e.key.repeat && (k == SDLK_F11 || altEnter)) {
                window_.setFullScreen(!window_.fullScreen());
                rememberFullScreen();
                break;
            }
            if (down && !e.key.repeat && k == SDLK_ESCAPE && overlay_.escape(world_)) break;
            if (down && !e.key.repeat && (k == SDLK_RETURN || k == SDLK_KP_ENTER) &&
                overlay_.answerConsent(world_, true))
                break;
            if (down && !e.key.repeat && (k == SDLK_BACKSPACE || k == SDLK_DELETE) &&
                overlay_.answerConsent(world_, false))
                break;
            // Nothing behind a full-screen ad or the consent form is worked by keys;
            // releases still pass, so no control stays held. F9 still takes a picture.
            if (down && k != SDLK_F9 && overlay_.modal(world_)) break;
            keys_.key(k, down, e.key.repeat != 0, input);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                logDebug("desktop: gamepad \"{}\" connected",
                         SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                keys_.releaseAll();
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.type == SDL_CONTROLLERBUTTONDOWN && overlay_.modal(world_)) {
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A &&
                    overlay_.answerConsent(world_, true))
                    break;
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_X &&
                    overlay_.answerConsent(world_, false))
                    break;
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                    e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                    overlay_.escape(world_);
                break;
            }
            keys_.pad(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                      e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            keys_.padAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis),
                          static_cast<float>(e.caxis.value) / 32767.f, input);
            break;
        default: break;
    }
}

void DesktopRun::pollEvents() {
    // The widgets as they stand before this frame: what a finger lands on now.
    pointer_.layOut(world_, static_cast<float>(width_), static_cast<float>(height_));
    keys_.setWidgets(&pointer_.widgets());
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void DesktopRun::rememberFullScreen() {
    const bool on = window_.fullScreen();
    if (auto* device = world_.findService<Device>()) device->setFullScreen(on);
    if (world_.prefs().getInt(desktop::kFullScreenKey) != (on ? 1 : 0))
        world_.prefs().setInt(desktop::kFullScreenKey, on ? 1 : 0);
}

void DesktopRun::applyDeviceRequests() {
    Device* device = world_.findService<Device>();
    if (!device) return;
    const ResolutionRequest& r = device->resolutionRequest();
    if (r.serial != appliedRequest_) {
        appliedRequest_ = r.serial;
        screenOverridden_ = false;
        if (r.fullScreen) {
            // What a phone does at full screen, a desktop does in the player's
            // window: the request sets the height the 3D pass is drawn at
            // (renderSize), and the window, full screen or not, stays the
            // player's choice (F11, the window's own controls).
            renderRequestH_ = r.height;
        } else {
            renderRequestH_ = 0;
            window_.resize(r.width, r.height);
        }
        window_.drawableSize(width_, height_);
    }
    if (!screenOverridden_) device->setScreen(width_, height_);
    device->setFullScreen(window_.fullScreen());
    if (device->qualityLevel() != gl_->quality()) gl_->setQuality(device->qualityLevel());
}

void DesktopRun::draw() {
    // The picture fills the drawable exactly, whatever the window manager (or
    // none) did to the window since the last event.
    window_.drawableSize(width_, height_);
    const desktop::RenderSize rs = desktop::renderSize(width_, height_, renderRequestH_);
    gl_->setRenderSize(rs.width, rs.height);
    // Kept from frame to frame, with its list of lamps.
    desktop::View& view = view_;
    desktop::buildView(world_, width_, height_, gl_->settings(), view);
    gl_->begin(width_, height_, view);
    const double now = clock_;
    desktop::submitScene(world_, *gl_, view.eye, now);
    gl_->setTime(now);  // the clouds drift by the game's clock
    gl_->end();

    gl_->beginUi();
    ImGui_ImplOpenGL3_NewFrame();
    // Once the backend has handed the font's pixels to the driver the atlas's own
    // copies (4 MB at the UI's glyph size) only take memory.
    ImGui::GetIO().Fonts->ClearTexData();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // Laid out into a list kept from frame to frame: no allocation once it has grown.
    std::vector<desktop::UiWidget>& widgets = drawnWidgets_;
    desktop::layoutWidgets(world_, static_cast<float>(width_), static_cast<float>(height_),
                           widgets);
    auto* busy = world_.findService<BusyIndicator>();
    int focused = -1;
    if (int f = keys_.focused(); f >= 0) {
        const SceneObject* o = pointer_.widgets()[static_cast<size_t>(f)].object;
        focused = desktop::findWidget(widgets, o);
    }
    painter_.paint(*ImGui::GetBackgroundDrawList(), widgets, focused, busy && busy->spinning(), now,
                   static_cast<float>(width_), static_cast<float>(height_));
    overlay_.paint(*ImGui::GetBackgroundDrawList(), world_, now, static_cast<float>(width_),
                   static_cast<float>(height_));
    desktop::paintSavingNotice(*ImGui::GetForegroundDrawList(), world_.prefs(),
                               static_cast<float>(width_), static_cast<float>(height_));
    ImGui::Render();
    glViewport(0, 0, width_, height_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    gl_->endUi();
}

void DesktopRun::printStats() {
    double elapsed = secondsSince(statSince_);
    if (elapsed < 1.0 || statFrames_ == 0) return;
    const double n = statFrames_;
    std::printf(
        "stats: %.1f fps, frame %.2f ms: logic %.2f ms, physics %.2f ms, drawing %.2f ms (%d drawn, %d culled)\n",
        n / elapsed, statFrame_ / n * 1000.0, statLogic_ / n * 1000.0, statPhysics_ / n * 1000.0,
        statDraw_ / n * 1000.0, gl_->drawnLastFrame(), gl_->culledLastFrame());
    char passes[256];
    gl_->takePassTimes().format(passes, sizeof passes);
    std::printf("passes: %s\n", passes);
    std::fflush(stdout);
    statLogic_ = statPhysics_ = statDraw_ = statFrame_ = 0;
    statFrames_ = 0;
    statSince_ = Clock::now();
}

bool DesktopRun::frame() {
    const auto frameStart = Clock::now();
    if (clips_.valid() && clips_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        takeClips();
    if (audio_) audio_->poll();
    if (frame_ >= 1) startPads();
    pollEvents();
    if (!running_) return false;
    applyDeviceRequests();

    const float dt =
        automated_ ? static_cast<float>(kFixedDt)
                   : static_cast<float>(std::chrono::duration<double>(frameStart - last_).count());
    last_ = frameStart;
    keys_.update(dt, world_.findService<Input>());
    // Automated pictures animate on their fixed clock too, so they repeat exactly.
    clock_ = automated_ ? static_cast<double>(frame_) * kFixedDt : secondsSince(started_);

    if (world_.physics() && world_.physics() != &timedPhysics_) {
        timedPhysics_.inner = world_.physics();
        world_.setPhysics(&timedPhysics_);
    }
    timedPhysics_.seconds = 0.0;
    const auto logicStart = Clock::now();
    world_.frame(dt);
    const double logic = secondsSince(logicStart);
    if (frame_ == 0) desktop::markStart("logic");
    ++frame_;
    if (world_.quitRequested()) return false;

    const auto drawStart = Clock::now();
    if (!minimised_ || automated_) {
        draw();
        if (frame_ == 1 && options_.stats) {
            glFinish();  // the drawing itself, not the commands queued for it
            desktop::markStart("draw");
        }
        if (capture_->pending()) {
            glFinish();
            capture_->writePending(width_, height_);
        }
    }
    const bool shootNow = lastFrame_ > 0 && frame_ >= lastFrame_;
    if (shootNow && !options_.screenshotPath.empty()) {
        glFinish();
        if (!desktop::writePng(options_.screenshotPath, desktop::readFramebuffer(width_, height_)))
            status_ = 2;
    }
    window_.swap();
    const double drawing = secondsSince(drawStart);
    if (frame_ == 1) {
        desktop::markStart("swap");
        if (options_.stats) {
            printStartMarks();
            // The first frame's passes on their own: it is the one that compiles and
            // uploads, and a steady frame's average would hide it.
            char passes[256];
            gl_->takePassTimes().format(passes, sizeof passes);
            std::printf("first frame passes: %s\n", passes);
            std::fflush(stdout);
        }
    }
    if (shootNow) return false;

    if (options_.stats) {
        statPhysics_ += timedPhysics_.seconds;
        statLogic_ += logic - timedPhysics_.seconds;
        statDraw_ += drawing;
        statFrame_ += secondsSince(frameStart);
        ++statFrames_;
        printStats();
    }
    if (!automated_ && !framePacedByHost()) {
        // The device's target frame rate (60 when the game leaves it to the
        // platform); a minimised window idles at 10.
        int fps = 60;
        if (auto* device = world_.findService<Device>(); device && device->targetFrameRate() > 0)
            fps = device->targetFrameRate();
        if (minimised_) fps = 10;
        const auto next = frameStart + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(1.0 / fps));
        if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
    return true;
}

int DesktopRun::finish() {
    if (!world_.quitRequested()) world_.quit();  // window closed: the store is flushed
    return status_;
}

}  // namespace

long desktop::uiLibraryAllocations() { return gUiAllocations.load(std::memory_order_relaxed); }

void desktop::markStart(const char* phase) {
    if (gStartMarkCount < gStartMarks.size())
        gStartMarks[gStartMarkCount++] = {phase, Clock::now()};
}

#if defined(__EMSCRIPTEN__)

// The browser owns the loop: each animation frame calls one pass, and the
// call to runDesktop returns at once (main() unwinds without destroying
// anything, so the run and the world it plays stay alive).
struct WebRun {
    std::unique_ptr<DesktopRun> run;
    std::function<void(int)> done;
    World* world = nullptr;
    std::optional<desktop::BrowserQuality> quality;  // a first run's choice, while it lasts
};

// A first run in this browser stores its quality level (so the boot scene keeps
// it) and hands it to the device at once.
void chooseQuality(WebRun& web) {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (const int level = web.quality->frame(now); level >= 0) {
        web.world->prefs().setInt(desktop::kQualityKey, level);
        if (auto* device = web.world->findService<Device>()) device->setQualityLevel(level);
        const desktop::BrowserTraits& t = web.quality->traits();
        logDebug(
            "desktop: browser quality {}: {} cores, screen {}x{} at {:.2f}, {:.1f} ms a frame{}",
            level, t.cores, t.screenWidth, t.screenHeight, t.pixelRatio, t.frameMs,
            t.softwareRenderer ? ", software renderer" : "");
    }
    if (web.quality->done()) web.quality.reset();
}

void webFrame(void* arg) {
    auto* web = static_cast<WebRun*>(arg);
    int status = 2;
    try {
        if (web->quality) chooseQuality(*web);
        if (web->run->frame()) return;
        status = web->run->finish();
    } catch (const std::exception& e) {
        // What main()'s own handler does for a window run: say it, end the run.
        std::fprintf(stderr, "ironhorse: %s\n", e.what());
    }
    emscripten_cancel_main_loop();
    web->run.reset();
    auto done = std::move(web->done);
    delete web;
    if (done) done(status);
    // Quitting returns to the page: it shows its own screen again.
    char script[96];
    std::snprintf(script, sizeof script, "if (Module.onGameEnd) Module.onGameEnd(%d);", status);
    emscripten_run_script(script);
}

int runDesktop(World& world, const DesktopOptions& options, std::function<void(int)> done) {
    auto* web = new WebRun{std::make_unique<DesktopRun>(world, options), std::move(done), &world,
                           std::nullopt};
    if (!world.prefs().hasKey(desktop::kQualityKey)) web->quality.emplace(desktop::browserTraits());
    if (!web->run->start()) {
        web->run.reset();
        auto finished = std::move(web->done);
        delete web;
        if (finished) finished(2);
        return 2;
    }
    // 0 frames per second: the browser's animation frame paces the loop.
    emscripten_set_main_loop_arg(webFrame, web, 0, true);
    return 0;  // not reached: the simulated infinite loop unwinds main()
}

#else

int runDesktop(World& world, const DesktopOptions& options, std::function<void(int)> done) {
    int status = 2;
    {
        DesktopRun run(world, options);
        if (run.start()) {
            while (run.frame()) {
            }
            status = run.finish();
        }
    }
    if (done) done(status);
    return status;
}

#endif

}  // namespace ih
