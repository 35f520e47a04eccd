#pragma once
// The `ironhorse` command line: what a run was asked to do. Parsing only; the
// App (app/Boot.h) acts on it.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ih {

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

    /// --level N: the level the first scene starts at (the game checks it
    /// against the scene's levels when the run starts).
    std::optional<int> level;

    // The window only.
    std::optional<std::filesystem::path> screenshot;
    std::optional<int> frames;
    std::optional<double> seconds;
    bool stats = false;
    bool fullscreen = false;

    /// The options this process started with.
    static const StartOptions& current();
    static void setCurrent(StartOptions options);
};

/// Parses the arguments after the program name; nullopt with `error` set on a
/// bad command line.
std::optional<StartOptions> parseStartOptions(std::span<const std::string> args,
                                              std::string& error);

/// The --help text: the options, then the console's commands.
std::string usage();

}  // namespace ih
