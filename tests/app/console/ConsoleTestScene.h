#pragma once
// A started run on the built-in "ConsoleTest" scene with a console attached,
// its store in a folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "app/console/Console.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

namespace ih::test {

struct ConsoleSession {
    TempDir dir{"console"};
    std::unique_ptr<App> app;
    std::unique_ptr<console::Console> console;

    explicit ConsoleSession(std::string scene = "ConsoleTest") {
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
        app.reset();  // its store is saved before the folder goes
    }
    /// The answer to one line (null for a comment).
    console::Json ask(const std::string& line) {
        auto a = console->answer(line);
        return a ? *a : console::Json();
    }
    World& world() { return app->world(); }
};

}  // namespace ih::test
