/*
 * Gives a test a running headless app and a console to question it, ready once constructed and
 * cleaned up on destruction. The folder comes first because the app's store lives in it, and the
 * console comes last because it works on the app's World.
 */
#pragma once
// A started run on the built-in "ConsoleTest" scene with a console attached,
// its store in a fresh temp file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "app/console/Console.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"

namespace ih::test {

inline std::filesystem::path freshTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto dir =
        std::filesystem::temp_directory_path() /
        ("ih-app-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by an earlier run may already have this name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct ConsoleSession {
    std::filesystem::path dir = freshTempDir("console");
    std::unique_ptr<App> app;
    std::unique_ptr<console::Console> console;

    explicit ConsoleSession(std::string scene = "ConsoleTest") {
        Log::setEcho(false);
        StartOptions o;
        o.headless = true;
        o.prefsFile = dir / "prefs.json";
        o.scene = std::move(scene);
        app = std::make_unique<App>(o, std::filesystem::path());
        std::string error;
        EXPECT_TRUE(app->start(error)) << error;
        console = std::make_unique<console::Console>(app->world());
        Log::clear();
    }
    ~ConsoleSession() {
        console.reset();
        app.reset();
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    /// The answer to one line (null for a comment).
    console::Json ask(const std::string& line) {
        auto a = console->answer(line);
        return a ? *a : console::Json();
    }
    World& world() { return app->world(); }
};

}  // namespace ih::test
