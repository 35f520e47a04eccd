#include "app/Boot.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <mutex>

#include "app/console/Console.h"
#include "app/console/ConsoleProbe.h"
#include "app/console/Features.h"
#include "engine/core/FilePrefs.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#if IH_CONSOLE_DEVICE
#include "engine/services/DesktopDevice.h"
#include "engine/services/Device.h"
#endif
#if defined(IRONHORSE_HAS_SERVICES) && __has_include("engine/services/BusyIndicator.h")
#include "engine/services/BusyIndicator.h"
#define IH_BOOT_BUSY 1
#endif
#if IH_CONSOLE_UI
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTypes.h"
#endif
#if IH_CONSOLE_AUDIO && __has_include("engine/audio/AudioTypes.h") && \
                                      __has_include("engine/audio/HeadlessAudio.h")
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudio.h"
#define IH_BOOT_AUDIO 1
#endif
#if defined(IRONHORSE_HAS_RENDER) && __has_include("engine/render/RenderTypes.h")
#include "engine/render/RenderTypes.h"
#define IH_BOOT_RENDER 1
#endif
#if defined(IRONHORSE_HAS_PHYSICS) && __has_include("engine/physics/PhysicsWorld.h")
#include "engine/physics/PhysicsWorld.h"
#define IH_BOOT_PHYSICS 1
#endif
#if defined(IRONHORSE_HAS_SPLINE) && __has_include("engine/spline/SplineTypes.h")
#include "engine/spline/SplineTypes.h"
#define IH_BOOT_SPLINE 1
#endif
#if defined(IRONHORSE_HAS_KITS) && __has_include("engine/kits/KitTypes.h")
#include "engine/kits/KitTypes.h"
#define IH_BOOT_KITS 1
#endif
#if defined(IRONHORSE_HAS_ADSERVICES) && __has_include("engine/services/ads/PlatformServices.h")
#include "engine/services/ads/PlatformServices.h"
#define IH_BOOT_ADSERVICES 1
#endif
#if defined(IRONHORSE_HAS_SCENE) && __has_include("engine/scene/SceneFiles.h")
#include "engine/scene/SceneFiles.h"
#define IH_BOOT_SCENE_FILES 1
#endif
#if defined(IRONHORSE_HAS_SCENE) && __has_include("engine/scene/Validator.h")
#include "engine/scene/Validator.h"
#define IH_BOOT_VALIDATOR 1
#endif
#if defined(IRONHORSE_HAS_GAME) && __has_include("game/Game.h")
#include "game/Game.h"
#define IH_BOOT_GAME 1
#endif

namespace ih {

namespace {

StartOptions& currentOptions() {
    static StartOptions options;
    return options;
}

bool parseWholeInt(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parseWholeNumber(std::string_view text, double& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() &&
           std::isfinite(value);
}

}  // namespace

const StartOptions& StartOptions::current() {
    return currentOptions();
}
void StartOptions::setCurrent(StartOptions options) {
    currentOptions() = std::move(options);
}

std::string usage() {
    return R"(usage: ironhorse [OPTIONS]

  --headless            run without a window; the console reads commands
                        from --script FILE or standard input (docs/console.md)
  --script FILE         console commands, one per line
  --strict              the first console error ends the run with exit code 2
  --scene NAME          start in this scene (default: build index 0)
  --prefs FILE          the preferences store (default: the user's data folder)
  --assets DIR          the folder holding scenes/ (default: found upward from
                        the program and the working folder)
  --level N             the level a gameplay scene started directly plays
  --memory MB           the device's memory
  --screen WxH          the device's screen size in pixels
  --platform desktop|android
  --network on|off      the device's network reachability
  --validate [SCENE...] check scene files (all when none named) and exit:
                        0 clean, 1 findings
  window only:
  --screenshot FILE     save a PNG of the last frame
  --frames N            end after N frames
  --seconds S           end after S seconds
  --stats               show frame statistics
  --fullscreen          start full screen
  --help                this text
)";
}

std::optional<StartOptions> parseStartOptions(std::span<const std::string> args,
                                              std::string& error) {
    StartOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 >= args.size()) {
                error = arg + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        auto flag = [&]() {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            return true;
        };
        auto integer = [&](const char* what, int minimum, int& out) {
            auto v = value(what);
            if (!v) return false;
            if (!parseWholeInt(*v, out) || out < minimum) {
                error = arg + " needs " + what + " (an integer of at least " +
                        std::to_string(minimum) + "), got '" + *v + "'";
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!flag()) return std::nullopt;
            o.help = true;
        } else if (arg == "--headless") {
            if (!flag()) return std::nullopt;
            o.headless = true;
        } else if (arg == "--strict") {
            if (!flag()) return std::nullopt;
            o.strict = true;
        } else if (arg == "--stats") {
            if (!flag()) return std::nullopt;
            o.stats = true;
        } else if (arg == "--fullscreen") {
            if (!flag()) return std::nullopt;
            o.fullscreen = true;
        } else if (arg == "--prefs" || arg == "--script" || arg == "--assets" ||
                   arg == "--screenshot") {
            auto v = value("a path");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = arg + " needs a path";
                return std::nullopt;
            }
            (arg == "--prefs"    ? o.prefsFile
             : arg == "--script" ? o.script
             : arg == "--assets" ? o.assetsDir
                                 : o.screenshot) = std::filesystem::path(*v);
        } else if (arg == "--scene") {
            auto v = value("a scene name");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--scene needs a scene name";
                return std::nullopt;
            }
            o.scene = *v;
        } else if (arg == "--memory") {
            int mb = 0;
            if (!integer("a size in MB", 1, mb)) return std::nullopt;
            o.memoryMB = mb;
        } else if (arg == "--level") {
            int n = 0;
            if (!integer("a level number", 0, n)) return std::nullopt;
            o.level = n;
        } else if (arg == "--frames") {
            int n = 0;
            if (!integer("a frame count", 0, n)) return std::nullopt;
            o.frames = n;
        } else if (arg == "--seconds") {
            auto v = value("a number of seconds");
            if (!v) return std::nullopt;
            double s = 0;
            if (!parseWholeNumber(*v, s) || s < 0) {
                error = "--seconds needs a number of seconds, got '" + *v + "'";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (arg == "--screen") {
            auto v = value("WxH");
            if (!v) return std::nullopt;
            size_t x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parseWholeInt(std::string_view(*v).substr(0, x), w) ||
                !parseWholeInt(std::string_view(*v).substr(x + 1), h) || w < 1 || h < 1 ||
                w > 16384 || h > 16384) {
                error = "--screen needs WxH (e.g. 1280x720), got '" + *v + "'";
                return std::nullopt;
            }
            o.screen = std::make_pair(w, h);
        } else if (arg == "--platform") {
            auto v = value("desktop or android");
            if (!v) return std::nullopt;
            if (*v != "desktop" && *v != "android") {
                error = "--platform needs desktop or android, got '" + *v + "'";
                return std::nullopt;
            }
            o.android = *v == "android";
        } else if (arg == "--network") {
            auto v = value("on or off");
            if (!v) return std::nullopt;
            if (*v != "on" && *v != "off") {
                error = "--network needs on or off, got '" + *v + "'";
                return std::nullopt;
            }
            o.network = *v == "on";
        } else if (arg == "--validate") {
            if (!flag()) return std::nullopt;
            o.validate = true;
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                o.validateScenes.push_back(args[++i]);
        } else {
            error = "unknown option '" + args[i] + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

std::filesystem::path findAssetsDir(const std::filesystem::path& executable,
                                    const std::filesystem::path& workingDir) {
    namespace fs = std::filesystem;
    for (fs::path start : {executable.parent_path(), workingDir}) {
        if (start.empty()) continue;
        std::error_code ec;
        fs::path dir = fs::weakly_canonical(start, ec);
        if (ec) dir = start;
        while (true) {
            if (fs::is_directory(dir / "assets" / "scenes", ec)) return dir / "assets";
            if (!dir.has_parent_path() || dir.parent_path() == dir) break;
            dir = dir.parent_path();
        }
    }
    return {};
}

void registerAllTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
#if IH_CONSOLE_UI
        registerUiTypes();
#endif
#ifdef IH_BOOT_AUDIO
        registerAudioTypes();
#endif
#ifdef IH_BOOT_RENDER
        registerRenderTypes();
#endif
#ifdef IH_BOOT_PHYSICS
        registerPhysicsTypes();
#endif
#ifdef IH_BOOT_SPLINE
        registerSplineTypes();
#endif
#ifdef IH_BOOT_KITS
        registerKitTypes();
#endif
#ifdef IH_BOOT_GAME
        game::registerGameTypes();
#endif
        console::registerConsoleTypes();
    });
}

// --- App ------------------------------------------------------------------------------------

App::App(StartOptions options, std::filesystem::path executable)
    : options_(std::move(options)),
      executable_(std::move(executable)),
      world_(std::make_unique<World>()) {
    StartOptions::setCurrent(options_);
}

App::~App() {
    finish();
}

void App::finish() {
    if (world_) world_->prefs().flush();
}

void App::installDevice() {
#if IH_CONSOLE_DEVICE
    World& world = *world_;
    // The window reports the real machine unless a setting asks for a
    // simulated one; a headless run always simulates.
    bool simulate = options_.headless || options_.memoryMB || options_.android || options_.network;
    std::shared_ptr<Device> device;
    if (simulate) {
        auto headless = std::make_shared<HeadlessDevice>();
        if (options_.memoryMB) headless->setMemoryMB(*options_.memoryMB);
        if (options_.android)
            headless->setPlatform(*options_.android ? Platform::Android : Platform::Desktop);
        if (options_.network) headless->setNetwork(*options_.network);
        device = headless;
    } else {
        device = std::make_shared<DesktopDevice>();
    }
    if (options_.screen) device->setScreen(options_.screen->first, options_.screen->second);
    device->setQuitHandler([&world] { world.quit(); });
    world.setService<Device>(device);
#endif
#ifdef IH_BOOT_BUSY
    if (!world_->findService<BusyIndicator>())
        world_->setService<BusyIndicator>(std::make_shared<BusyIndicator>());
#endif
#if IH_CONSOLE_UI
    Input::install(*world_);
#endif
#ifdef IH_BOOT_AUDIO
    // The window brings its own mixer; a headless run writes down what would be heard.
    if (options_.headless) HeadlessAudio::install(*world_);
#endif
#ifdef IH_BOOT_PHYSICS
    PhysicsWorld::install(*world_);
#endif
#ifdef IH_BOOT_ADSERVICES
    // Scripted runs get every service answer without waiting; a run with its own
    // store keeps its crash reports beside it instead of in the user's folder.
    SimulatedServicesConfig services =
        options_.headless ? SimulatedServicesConfig::immediate() : SimulatedServicesConfig{};
    if (options_.prefsFile)
        services.crashes.directory = options_.prefsFile->parent_path() / "crashes";
    SimulatedServices installed = installSimulatedServices(*world_, services);
    if (options_.network && installed.network) installed.network->setReachable(*options_.network);
#endif
}

void App::installScenes() {
    World& world = *world_;
#ifdef IH_BOOT_SCENE_FILES
    if (!assets_.empty()) installSceneFiles(world, assets_);
#endif
#ifdef IH_BOOT_GAME
    game::installGame(world);
#endif
    console::addConsoleTestScene(world);
    // Until every scene has a file, the build order stays playable: a missing
    // scene is an empty one holding a root object of its name.
    for (const std::string& name : world.scenes().buildOrder()) {
        if (world.scenes().exists(name)) continue;
        world.scenes().addBuilder(name, [name](World& w) { w.createObject(name); });
    }
}

// A career level started directly gets the choice the menu's level button would
// have made: both career scenes number their levels by the shown number.
void App::chooseLevel(int level) {
    const TypeInfo* menu = Registry::find("Menu");
    if (!menu) return;
    for (const char* field : {"Levelnumberspass", "Levelnumbersunlock"}) {
        if (const StaticFieldInfo* f = menu->staticField(field)) f->set(Json(level));
    }
}

bool App::start(std::string& error) {
    registerAllTypes();
    World& world = *world_;
    assets_ = options_.assetsDir ? *options_.assetsDir
                                 : findAssetsDir(executable_, std::filesystem::current_path());
    if (options_.assetsDir && !std::filesystem::is_directory(*options_.assetsDir)) {
        error = "--assets " + options_.assetsDir->string() + " is not a folder";
        return false;
    }
    std::filesystem::path prefsPath =
        options_.prefsFile ? *options_.prefsFile : FilePrefs::defaultPath();
    world.setPrefs(std::make_shared<FilePrefs>(prefsPath));
    installDevice();
    installScenes();

    std::string first = options_.scene.empty() ? world.scenes().nameAt(0) : options_.scene;
    if (options_.level) chooseLevel(*options_.level);
    if (!world.scenes().exists(first)) {
        error = "unknown scene '" + first + "'";
        return false;
    }
    if (!world.loadSceneNow(first)) {
        error = "scene '" + first + "' did not load (see log)";
        // In the window the player sees why instead of a window that vanishes.
        if (options_.headless || !showErrorScreen(first)) return false;
    }
    return true;
}

#if IH_CONSOLE_UI
namespace {

/// The screen shown when the first scene cannot be loaded: what went wrong, and
/// a button that ends the game.
class ErrorScreen : public Component {
public:
    void Quit() { world().quit(); }
    static void reflect(TypeBuilder<ErrorScreen>& t) { t.method("Quit", &ErrorScreen::Quit); }
};

}  // namespace
#endif

bool App::showErrorScreen(const std::string& scene) {
#if IH_CONSOLE_UI
    World& world = *world_;
    std::string cause = "see the log";
    for (const LogLine& line : Log::peek())
        if (line.level == LogLevel::Error) cause = line.text;
    Registry::add<ErrorScreen>("ErrorScreen");
    world.scenes().addBuilder("ErrorScreen", [scene, cause](World& w) {
        SceneObject& root = w.createObject("ErrorScreen");
        root.addComponent<ErrorScreen>();
        root.addComponent<Canvas>();
        auto& full = root.addComponent<UiRect>();
        full.anchorMin = {0, 0};
        full.anchorMax = {1, 1};
        auto text = [&](const char* name, std::string value, float y, float size) {
            SceneObject& o = w.createObject(name, &root);
            auto& r = o.addComponent<UiRect>();
            r.anchorMin = r.anchorMax = {0.5f, 0.5f};
            r.anchoredPosition = {0, y};
            r.size = {1700, size * 3};
            auto& l = o.addComponent<Label>();
            l.text = std::move(value);
            l.fontSize = size;
            l.alignment = 1;
        };
        text("Title", "The game could not open the scene \"" + scene + "\"", 220, 56);
        text("Cause", cause, 40, 30);
        SceneObject& quit = w.createObject("Quit", &root);
        auto& r = quit.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = {0.5f, 0.5f};
        r.anchoredPosition = {0, -220};
        r.size = {360, 120};
        auto& b = quit.addComponent<Button>();
        b.normalColor = {0.75f, 0.2f, 0.2f, 1.f};
        UiBinding bind;
        bind.target = &root;
        bind.component = "ErrorScreen";
        bind.method = "Quit";
        b.onClick.push_back(bind);
        text("QuitLabel", "QUIT", -220, 40);
    });
    return world.loadSceneNow("ErrorScreen");
#else
    (void)scene;
    return false;
#endif
}

// --- runs ------------------------------------------------------------------------------------

int runHeadless(App& app, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string error;
    if (!app.start(error)) {
        err << "ironhorse: " << error << '\n';
        return 2;
    }
    console::Console console(app.world());
    int status = 0;
    if (app.options().script) {
        std::ifstream file(*app.options().script);
        if (!file) {
            err << "ironhorse: cannot read script " << app.options().script->string() << '\n';
            return 2;
        }
        status = console.run(file, out, app.options().strict);
    } else {
        status = console.run(in, out, app.options().strict);
    }
    app.finish();
    return status;
}

int runValidate(const StartOptions& options, const std::filesystem::path& executable,
                std::ostream& out, std::ostream& err) {
#ifdef IH_BOOT_VALIDATOR
    registerAllTypes();
    std::filesystem::path assets = options.assetsDir
                                       ? *options.assetsDir
                                       : findAssetsDir(executable, std::filesystem::current_path());
    if (assets.empty()) {
        err << "ironhorse: no assets folder found (use --assets DIR)\n";
        return 2;
    }
    return runValidator(options.validateScenes, assets, out);
#else
    (void)options;
    (void)executable;
    (void)out;
    err << "ironhorse: this build has no scene validator\n";
    return 2;
#endif
}

}  // namespace ih
