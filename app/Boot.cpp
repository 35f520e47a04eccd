/*
 * Turns parsed options into a world ready to run, then drives it through the console or passes
 * scene files to the validator. App::prepare() picks the assets folder, sets the preferences
 * store, installs the device and services, then the scenes, and leaves the chosen scene's name in
 * first_; loadFirstScene() reads that name, so it has to come second. Failures travel as a false
 * return with text in an error string, which runHeadless() prints before returning 2. The World
 * owned by App is the shared state: the install steps add to it, and finish() flushes its
 * preferences.
 */
#include "app/Boot.h"

#include <fstream>
#include <iostream>
#include <mutex>

#include "app/console/Console.h"
#include "app/console/ConsoleProbe.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/FilePrefs.h"
#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/kits/KitTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/Validator.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/DesktopDevice.h"
#include "engine/services/Device.h"
#include "engine/services/ads/PlatformServices.h"
#include "engine/spline/SplineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTypes.h"
#include "game/Game.h"

namespace ih {

std::filesystem::path recordedAssetsDir() {
#ifdef IRONHORSE_RECORDED_ASSETS
    return IRONHORSE_RECORDED_ASSETS;
#else
    return {};
#endif
}

std::string AssetsSearch::failure() const {
    std::string where;
    for (const std::string& l : looked) where += (where.empty() ? "" : "; ") + l;
    return "no assets folder with the game's scenes found (looked in: " + where +
           "); use --assets DIR";
}

AssetsSearch findAssets(const std::filesystem::path& executable,
                        const std::filesystem::path& workingDir,
                        const std::filesystem::path& recorded) {
    namespace fs = std::filesystem;
    AssetsSearch s;
    // The error_code overload makes a missing or unreadable folder count as "no" instead of
    // throwing, so the search moves on to the next place.
    auto holdsScenes = [](const fs::path& dir) {
        std::error_code ec;
        return fs::is_directory(dir / "scenes", ec);
    };
    // Tests `start`/assets, then the same under each parent, until the root, whose parent is
    // itself. From /src/build/app it tries /src/build/app/assets, /src/build/assets, /src/assets
    // and /assets. The climb adds one entry to `looked`, not one per level.
    auto upward = [&](const fs::path& start) {
        if (start.empty()) return false;
        std::error_code ec;
        fs::path dir = fs::weakly_canonical(start, ec);
        if (ec) dir = start;
        s.looked.push_back((dir / "assets").string() + " and upward");
        while (true) {
            if (holdsScenes(dir / "assets")) {
                s.found = dir / "assets";
                return true;
            }
            if (!dir.has_parent_path() || dir.parent_path() == dir) return false;
            dir = dir.parent_path();
        }
    };
    // Tests one exact folder without climbing. Resolving the path first keeps ".." out of the
    // reported text: /usr/bin/../share/ironhorse/assets is listed as /usr/share/ironhorse/assets.
    auto at = [&](const fs::path& dir) {
        if (dir.empty()) return false;
        std::error_code ec;
        fs::path clean = fs::weakly_canonical(dir, ec);
        if (ec) clean = dir.lexically_normal();
        s.looked.push_back(clean.string());
        if (!holdsScenes(clean)) return false;
        s.found = clean;
        return true;
    };
#ifdef IRONHORSE_INSTALLED_ASSETS
    const fs::path installed = IRONHORSE_INSTALLED_ASSETS;
#else
    const fs::path installed = "../share/ironhorse/assets";
#endif
    // Empty when the program was given as a bare name such as "ironhorse"; both tests based on it
    // are then skipped. If `installed` is absolute, the `/` operator drops exeDir and uses
    // `installed` alone.
    const fs::path exeDir = executable.parent_path();
    if (upward(exeDir)) return s;
    if (!exeDir.empty() && at(exeDir / installed)) return s;
    if (at(recorded)) return s;
    // The result can be ignored: a failed climb leaves `found` empty, which is how callers
    // recognise a failed search.
    upward(workingDir);
    return s;
}

std::filesystem::path findAssetsDir(const std::filesystem::path& executable,
                                    const std::filesystem::path& workingDir) {
    return findAssets(executable, workingDir).found;
}

void registerAllTypes() {
    static std::once_flag once;
    // Both App::prepare() and runValidate() come through here, so a process that uses more than
    // one App still registers the types a single time.
    std::call_once(once, [] {
        registerUiTypes();
        registerAudioTypes();
        registerRenderTypes();
        registerPhysicsTypes();
        registerSplineTypes();
        registerKitTypes();
        game::registerGameTypes();
        console::registerConsoleTypes();
    });
}

// --- App ------------------------------------------------------------------------------------

App::App(StartOptions options, std::filesystem::path executable)
    : options_(std::move(options)),
      executable_(std::move(executable)),
      world_(std::make_unique<World>()) {
    // Copies from the member, since the parameter was already moved from. From here on
    // StartOptions::current() answers with this run's options.
    StartOptions::setCurrent(options_);
}

App::~App() { finish(); }

// Runs again from the destructor after an explicit call. runHeadless() calls it early because it
// needs the outcome of the flush while it can still change the exit status.
void App::finish() {
    if (world_) world_->prefs().flush();
}

void App::installDevice() {
    World& world = *world_;
    // The window reports the real machine unless a setting asks for a
    // simulated one; a headless run always simulates.
    bool simulate = options_.headless || options_.memoryMB || options_.android || options_.network;
    std::shared_ptr<Device> device;
    // The optionals above are tested for being set, not for their value: `--network on` and
    // `--platform desktop` choose the simulated device just as `off` and `android` do. `--screen`
    // is not among them, so it resizes whichever device was picked.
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
    // The handler holds a plain reference to the world, so it must not be called once the App has
    // destroyed that world.
    device->setQuitHandler([&world] { world.quit(); });
    world.setService<Device>(device);
    if (!world_->findService<BusyIndicator>())
        world_->setService<BusyIndicator>(std::make_shared<BusyIndicator>());
    Input::install(*world_);
    // The window brings its own mixer; a headless run writes down what would be heard.
    if (options_.headless) HeadlessAudio::install(*world_);
    PhysicsWorld::install(*world_);
    // Scripted runs get every service answer without waiting; a run with its own
    // store keeps its crash reports beside it instead of in the user's folder.
    SimulatedServicesConfig services =
        options_.headless ? SimulatedServicesConfig::immediate() : SimulatedServicesConfig{};
    if (options_.prefsFile)
        services.crashes.directory = options_.prefsFile->parent_path() / "crashes";
    SimulatedServices installed = installSimulatedServices(*world_, services);
    // The device and the network service each hold their own reachability. Setting both from the
    // same option keeps them from disagreeing.
    if (options_.network && installed.network) installed.network->setReachable(*options_.network);
}

bool App::installScenes(std::string& error) {
    World& world = *world_;
    // With no assets folder the scene files are skipped rather than reported here; the build-order
    // check below then fails on the first scene without a source and explains where the search
    // looked.
    if (!assets_.empty()) installSceneFiles(world, assets_);
    game::installGame(world);
    console::addConsoleTestScene(world);
    // Every scene of the build order has its file; a missing one is a broken
    // install, not a scene to make up.
    for (const std::string& name : world.scenes().buildOrder()) {
        if (world.scenes().exists(name)) continue;
        error = assets_.empty() ? search_.failure()
                                : "scene '" + name + "' of the build order has no file " +
                                      (assets_ / "scenes" / (name + ".json")).string() +
                                      (options_.assetsDir ? " (the folder given by --assets)" : "");
        return false;
    }
    return true;
}

bool App::start(std::string& error) { return prepare(error) && loadFirstScene(error); }

bool App::prepare(std::string& error) {
    registerAllTypes();
    World& world = *world_;
    if (options_.assetsDir) {
        assets_ = *options_.assetsDir;
        if (!std::filesystem::is_directory(assets_)) {
            error = "--assets " + assets_.string() + " is not a folder";
            return false;
        }
    } else {
        // If the working folder cannot be read, current_path(ec) returns an empty path and
        // findAssets() skips that part of its search.
        std::error_code ec;
        search_ = findAssets(executable_, std::filesystem::current_path(ec));
        assets_ = search_.found;
    }
    std::filesystem::path prefsPath =
        options_.prefsFile ? *options_.prefsFile : FilePrefs::defaultPath();
    world.setPrefs(std::make_shared<FilePrefs>(prefsPath));
    installDevice();
    if (!installScenes(error)) return false;

    std::string first = options_.scene.empty() ? world.scenes().nameAt(0) : options_.scene;
    // Checked after installScenes(), because the game and console scenes it adds are valid choices
    // too.
    if (!world.scenes().exists(first)) {
        error = "unknown scene '" + first + "'";
        return false;
    }
    if (options_.level && !game::prepareLevelStart(world, first, *options_.level, error))
        return false;
    // Set after the scene and level checks have passed, so loadFirstScene() does not start from a
    // rejected name.
    first_ = first;
    return true;
}

bool App::loadFirstScene(std::string& error) {
    // In window mode a failed load can still return true, once the error screen has loaded in its
    // place. `error` is filled in that case as well, so callers must go by the return value and
    // not by whether the text is empty.
    if (!world_->loadSceneNow(first_)) {
        error = "scene '" + first_ + "' did not load (see log)";
        // In the window the player sees why instead of a window that vanishes.
        if (options_.headless || !showErrorScreen(first_)) return false;
    }
    return true;
}

namespace {

/// The screen shown when the first scene cannot be loaded: what went wrong, and
/// a button that ends the game.
class ErrorScreen : public Component {
public:
    void Quit() { world().quit(); }
    static void reflect(TypeBuilder<ErrorScreen>& t) { t.method("Quit", &ErrorScreen::Quit); }
};

}  // namespace

bool App::showErrorScreen(const std::string& scene) {
    World& world = *world_;
    std::string cause = "see the log";
    // Keeps overwriting `cause`, so the last error line in the log wins. This happens before the
    // error screen loads, so messages from that load cannot replace the real cause.
    for (const LogLine& line : Log::peek())
        if (line.level == LogLevel::Error) cause = line.text;
    Registry::add<ErrorScreen>("ErrorScreen");
    // `scene` and `cause` are captured by value, so the builder does not depend on this function's
    // locals whenever it runs.
    world.scenes().addBuilder("ErrorScreen", [scene, cause](World& w) {
        SceneObject& root = w.createObject("ErrorScreen");
        root.addComponent<ErrorScreen>();
        root.addComponent<Canvas>();
        auto& full = root.addComponent<UiRect>();
        full.anchorMin = {0, 0};
        full.anchorMax = {1, 1};
        // Adds one centred label under the root, `y` units from the middle. The box is three times
        // the font size high, which leaves room for a long cause to wrap: size 30 gives a height
        // of 90.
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
        // The click is bound by name. The target must be the object carrying the ErrorScreen
        // component, and both strings must match the names used in Registry::add and in reflect();
        // renaming one without the others breaks the button.
        UiBinding bind;
        bind.target = &root;
        bind.component = "ErrorScreen";
        bind.method = "Quit";
        b.onClick.push_back(bind);
        text("QuitLabel", "QUIT", -220, 40);
    });
    return world.loadSceneNow("ErrorScreen");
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
        std::error_code ec;
        // On Linux a folder can be opened for reading and then yields no lines, so without this
        // test it would pass for an empty script. The early returns here leave the flush to App's
        // destructor.
        if (std::filesystem::is_directory(*app.options().script, ec)) {
            err << "ironhorse: --script " << app.options().script->string()
                << " is a folder, not a file of commands\n";
            return 2;
        }
        std::ifstream file(*app.options().script);
        if (!file) {
            err << "ironhorse: cannot read script " << app.options().script->string() << '\n';
            return 2;
        }
        status = console.run(file, out, app.options().strict);
    } else {
        status = console.run(in, out, app.options().strict);
    }
    // The flush has to come before savingProblem() is read, or a failure in this last write would
    // go unreported.
    app.finish();
    // A run whose progress was lost must not read as a clean one.
    if (const std::string problem = app.world().prefs().savingProblem(); !problem.empty()) {
        err << "ironhorse: progress was not saved: " << problem << '\n';
        // A non-zero status from the console is kept, so the save problem does not hide the
        // earlier failure.
        if (app.options().strict && status == 0) status = 2;
    }
    return status;
}

int runValidate(const StartOptions& options, const std::filesystem::path& executable,
                std::ostream& out, std::ostream& err) {
    registerAllTypes();
    // No App or World is made for validation. The search runs when --assets is absent, so an empty
    // path below means that the search found nothing.
    std::filesystem::path assets = options.assetsDir
                                       ? *options.assetsDir
                                       : findAssetsDir(executable, std::filesystem::current_path());
    if (assets.empty()) {
        err << "ironhorse: no assets folder found (use --assets DIR)\n";
        return 2;
    }
    // No names: the game's whole build order.
    return runValidator(
        options.validateScenes.empty() ? game::sceneBuildOrder() : options.validateScenes, assets,
        out);
}

}  // namespace ih
