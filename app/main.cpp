// The `ironhorse` program: the game in a window, or headless with the console.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#if defined(IRONHORSE_WINDOW_PROGRAM)
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "app/Boot.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#if IRONHORSE_DESKTOP
#include "app/desktop/Desktop.h"
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "engine/core/FilePrefs.h"
#endif

namespace {

std::filesystem::path executablePath(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self;
    return std::filesystem::absolute(argv0 ? argv0 : "", ec);
}

#if IRONHORSE_DESKTOP
ih::DesktopOptions desktopOptions(const ih::StartOptions& o) {
    ih::DesktopOptions d;
    if (o.screenshot) d.screenshotPath = o.screenshot->string();
    if (o.screen) {
        d.width = o.screen->first;
        d.height = o.screen->second;
    }
    if (o.frames) d.frames = *o.frames;
    if (o.seconds) d.seconds = *o.seconds;
    d.stats = o.stats;
    d.fullscreen = o.fullscreen;
    return d;
}
#endif

#if defined(IRONHORSE_WINDOW_PROGRAM)
// The window's program: beside this one (a build folder), else where the
// installed layout puts it relative to this program's folder.
std::filesystem::path windowProgram(const std::filesystem::path& exe) {
    const auto dir = exe.parent_path();
    auto beside = dir / IRONHORSE_WINDOW_PROGRAM;
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside;
    return (dir / IRONHORSE_INSTALLED_WINDOW).lexically_normal();
}

// This program is the headless one; a window run goes on in the front end's
// program, which takes the same arguments (and the same process, so a caller
// waiting on it sees no difference). Returns only when that cannot start.
int execWindow(const std::filesystem::path& exe, int argc, char** argv) {
    std::string program = windowProgram(exe).string();
    std::vector<char*> args{program.data()};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    std::cerr << "ironhorse: cannot start the window (" << program << "): " << std::strerror(errno)
              << '\n';
    return 2;
}
#endif

#if defined(__EMSCRIPTEN__)
// The app of a page's window run, for the page's own calls below.
ih::App* gPageApp = nullptr;
#endif

// The window run. `app` is handed over: in a browser the run outlives main()
// and the app is finished and freed when the last frame has run.
int runWindow(std::unique_ptr<ih::App> app) {
#if IRONHORSE_DESKTOP  // the one optional part of the program
    std::string error;
    if (!app->prepare(error)) {
        std::cerr << "ironhorse: " << error << '\n';
        return 2;
    }
    ih::desktop::markStart("prepare");
    ih::DesktopOptions options = desktopOptions(app->options());
    // The first scene loads while the window and its context open.
    options.whileOpening = [app = app.get()] {
        std::string failure;
        const bool loaded = app->loadFirstScene(failure);
        if (!loaded) std::cerr << "ironhorse: " << failure << '\n';
        return loaded;
    };
#if defined(__EMSCRIPTEN__)
    ih::App* owned = app.release();
    gPageApp = owned;
    return ih::runDesktop(owned->world(), options, [owned](int) {
        gPageApp = nullptr;
        owned->finish();
        delete owned;
    });
#else
    const int status = ih::runDesktop(app->world(), options);
    app->finish();
    return status;
#endif
#else
    (void)app;
    std::cerr << "ironhorse: this build is headless only; run with --headless (see --help)\n";
    return 2;
#endif
}

}  // namespace

#if defined(__EMSCRIPTEN__)
// The page's test reaches the running game's store through these: a value set
// here is saved at the end of the frame like any other.
extern "C" EMSCRIPTEN_KEEPALIVE void ih_web_test_set_pref(const char* key, int value) {
    if (gPageApp && key) gPageApp->world().prefs().setInt(key, value);
}
extern "C" EMSCRIPTEN_KEEPALIVE int ih_web_test_get_pref(const char* key) {
    return gPageApp && key ? gPageApp->world().prefs().getInt(key) : -1;
}
#endif

int main(int argc, char** argv) {
#if IRONHORSE_DESKTOP
    ih::desktop::markStart("main");
#endif
#if defined(__EMSCRIPTEN__)
    // A page's files live in memory until synced to the browser's database.
    ih::FilePrefs::setAfterSave([](const std::filesystem::path&) {
        emscripten_run_script("if (Module.ihSyncStore) Module.ihSyncStore();");
    });
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ih::parseStartOptions(args, error);
    if (!options) {
        std::cerr << "ironhorse: " << error << '\n';
        return 2;
    }
    if (options->help) {
        std::cout << ih::usage();
        return 0;
    }
    const auto exe = executablePath(argc > 0 ? argv[0] : nullptr);
    if (options->validate) return ih::runValidate(*options, exe, std::cout, std::cerr);
#if defined(IRONHORSE_WINDOW_PROGRAM)
    if (!options->headless) return execWindow(exe, argc, argv);
#endif

    try {
        auto app = std::make_unique<ih::App>(*options, exe);
        if (options->headless) return ih::runHeadless(*app, std::cin, std::cout, std::cerr);
        return runWindow(std::move(app));
    } catch (const std::exception& e) {
        // A fault outside every component call (start-up, the front end): say
        // what it was rather than abort.
        std::cerr << "ironhorse: " << e.what() << '\n';
        return 2;
    }
}
