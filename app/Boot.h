#pragma once
// Start-up of the `ironhorse` program: a world wired the way the game starts
// (types registered, preferences store, device and platform services, scene
// files, the game, the first scene). The command line is app/StartOptions.h.
//
// Order: registerAllTypes(), then App::start(): store, device and input
// services, scene files, the game (its build order), the built-in scenes, the
// --level start, then the first scene (--scene, or build index 0) loads before
// any frame runs.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/StartOptions.h"

namespace ih {

class World;

/// The assets folder this build recorded (the source tree's), or empty.
std::filesystem::path recordedAssetsDir();

/// Where the game's assets are, and where the search looked.
struct AssetsSearch {
    std::filesystem::path found;  // empty when none was found
    std::vector<std::string> looked;
    /// "no assets folder ... looked in ..." for a search that found none.
    std::string failure() const;
};

/// The game's assets folder (one holding "scenes"), looked for in this order:
/// upward from `executable`'s folder (a build inside the source tree), the
/// installed layout beside it (<prefix>/bin -> <prefix>/share/ironhorse/assets),
/// `recorded` (the source tree the build came from), then upward from `workingDir`.
AssetsSearch findAssets(const std::filesystem::path& executable,
                        const std::filesystem::path& workingDir,
                        const std::filesystem::path& recorded = recordedAssetsDir());

/// findAssets(...).found.
std::filesystem::path findAssetsDir(const std::filesystem::path& executable,
                                    const std::filesystem::path& workingDir);

/// Registers every component type of every layer (once).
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
    /// cannot (an unknown --scene, a --level the scene does not have, a
    /// build-order scene without its file, a scene that fails to build).
    bool start(std::string& error);
    /// start() in two steps, so the window can open while the scene loads:
    /// prepare() wires the world and checks --scene and --level (so a wrong
    /// command line fails before any window shows); loadFirstScene() loads
    /// that scene and touches nothing outside the world.
    bool prepare(std::string& error);
    bool loadFirstScene(std::string& error);
    World& world() { return *world_; }
    const StartOptions& options() const { return options_; }
    const std::filesystem::path& assetsDir() const { return assets_; }
    /// Makes the store durable (the end of a run).
    void finish();

private:
    void installDevice();
    bool installScenes(std::string& error);
    bool showErrorScreen(const std::string& scene);

    StartOptions options_;
    std::filesystem::path executable_;
    std::filesystem::path assets_;
    AssetsSearch search_;
    std::string first_;  // the scene prepare() chose
    std::unique_ptr<World> world_;
};

/// `ironhorse --headless`: the console on `in` (or the --script file), answers
/// on `out`. Returns the exit status: 0, or 2 after a start-up failure or (with
/// --strict) a console error or progress that could not be saved (which is
/// reported on `err` at the end either way).
int runHeadless(App& app, std::istream& in, std::ostream& out, std::ostream& err);

/// `ironhorse --validate`: the scene validator's exit status (0 clean, 1
/// findings, 2 without an assets folder).
int runValidate(const StartOptions& options, const std::filesystem::path& executable,
                std::ostream& out, std::ostream& err);

}  // namespace ih
