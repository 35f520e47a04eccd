#pragma once
// Start-up of the `ironhorse` program: its command line, and a world wired the
// way the game starts (types registered, preferences store, device, scene
// sources, the game's services, the first scene).
//
// Order: registerAllTypes(), then App::start(): store, device and input
// services, scene files, the game, the built-in and placeholder scenes, then
// the first scene (--scene, or build index 0) loads before any frame runs.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ih {

class World;

struct StartOptions {
    bool help = false;
    bool headless = false;
    bool strict = false;
    /// --validate [SCENE...]: check scene files and exit (no scene names: all).
    bool validate = false;
    std::vector<std::string> validateScenes;

    std::optional<std::filesystem::path> prefsFile;  // default: FilePrefs::defaultPath()
    std::optional<std::filesystem::path> script;     // default: standard input
    std::optional<std::filesystem::path> assetsDir;  // default: findAssetsDir()
    std::string scene;                               // empty: build index 0

    // The device as the first scene finds it; unset ones keep the device's own.
    std::optional<int> memoryMB;
    std::optional<std::pair<int, int>> screen;
    std::optional<bool> android;
    std::optional<bool> network;

    /// --level N: the level a gameplay scene starts with when launched directly.
    std::optional<int> level;

    // The window only.
    std::optional<std::filesystem::path> screenshot;
    std::optional<int> frames;
    std::optional<double> seconds;
    bool stats = false;
    bool fullscreen = false;

    /// The options this process started with (game code reads `level` here).
    static const StartOptions& current();
    static void setCurrent(StartOptions options);
};

/// Parses the arguments after the program name; nullopt with `error` set on a
/// bad command line.
std::optional<StartOptions> parseStartOptions(std::span<const std::string> args,
                                              std::string& error);
/// The --help text.
std::string usage();

/// The nearest folder with an "assets/scenes" folder inside, looking upward
/// from `executable`'s folder and then from `workingDir`; empty when none.
std::filesystem::path findAssetsDir(const std::filesystem::path& executable,
                                    const std::filesystem::path& workingDir);

/// Registers every component type of every layer in this build (once).
void registerAllTypes();

/// One run of the game: the world and what start-up gave it.
class App {
  public:
    /// `executable` is where the program lives (for finding the assets folder).
    App(StartOptions options, std::filesystem::path executable);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Wires the world and loads the first scene; false with `error` when it
    /// cannot (an unknown --scene, a scene that fails to build).
    bool start(std::string& error);
    World& world() { return *world_; }
    const StartOptions& options() const { return options_; }
    const std::filesystem::path& assetsDir() const { return assets_; }
    /// Makes the store durable (the end of a run).
    void finish();

  private:
    void installDevice();
    bool showErrorScreen(const std::string& scene);
    void chooseLevel(int level);
    void installScenes();

    StartOptions options_;
    std::filesystem::path executable_;
    std::filesystem::path assets_;
    std::unique_ptr<World> world_;
};

/// `ironhorse --headless`: the console on `in` (or the --script file), answers
/// on `out`. Returns the exit status: 0, or 2 after a start-up failure or (with
/// --strict) a console error.
int runHeadless(App& app, std::istream& in, std::ostream& out, std::ostream& err);

/// `ironhorse --validate`: the scene validator's exit status (0 clean, 1
/// findings, 2 when this build has no validator).
int runValidate(const StartOptions& options, const std::filesystem::path& executable,
                std::ostream& out, std::ostream& err);

}  // namespace ih
