/*
 * Turns command-line arguments into a StartOptions value and keeps one process-wide copy for code
 * that has no App at hand. parseStartOptions() walks the arguments once, with small lambdas that
 * fetch values, reject unwanted ones and check integers; the first problem fills `error` and ends
 * the parse with nullopt. Options that were not given stay unset, which App::installDevice()
 * relies on to choose between the real and the simulated device. The stored copy holds defaults
 * until setCurrent() is called, which App's constructor does.
 */
#include "app/StartOptions.h"

#include <charconv>
#include <cmath>

#include "app/console/Console.h"
#include "engine/core/Charconv.h"

namespace ih {

namespace {

// A function-local static is built on first use, so current() works even during the start-up of
// other static objects.
StartOptions& currentOptions() {
    static StartOptions options;
    return options;
}

// Accepts text that is a number from end to end: "12" passes, while "12a", " 12", "+12", an empty
// string and values too large for int fail. from_chars leaves `value` untouched when it cannot
// parse or the number overflows, but "12a" does store 12, so use `value` only after a true result.
bool parseWholeInt(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The finite test matters to --seconds: NaN is not less than 0, so it would slip past the range
// check there.
bool parseWholeNumber(std::string_view text, double& value) {
    auto [end, ec] = ih::fromChars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() &&
           std::isfinite(value);
}

}  // namespace

const StartOptions& StartOptions::current() { return currentOptions(); }
void StartOptions::setCurrent(StartOptions options) { currentOptions() = std::move(options); }

// The option list is written by hand and has to follow parseStartOptions(); the command list is
// fetched from the console, so it needs no upkeep here.
std::string usage() {
    std::string text = R"(usage: ironhorse [OPTIONS]

  --headless            run without a window; the console reads commands
                        from --script FILE or standard input (docs/console.md)
  --script FILE         console commands, one per line
  --strict              the first console error ends the run with exit code 2
  --scene NAME          start in this scene (default: build index 0)
  --prefs FILE          the preferences store (default: the user's data folder)
  --assets DIR          the folder holding scenes/ (default: beside the program,
                        where it is installed, the source tree it was built
                        from, or upward from the working folder)
  --level N             start the first scene at level N (a scene with levels;
                        a number outside its levels is refused)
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

console commands (docs/console.md):
)";
    text += console::commandSummaryText();
    return text;
}

std::optional<StartOptions> parseStartOptions(std::span<const std::string> args,
                                              std::string& error) {
    StartOptions o;
    // Repeating an option overwrites its earlier value, except that scene names after --validate
    // accumulate. --help does not stop the loop, so a bad option after it still fails the parse.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first '=', so `--scene=a=b` gives the value "a=b".
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        // An inline value wins; otherwise the next argument is consumed by advancing the loop's
        // own index. That argument is taken whatever it looks like: `--scene --strict` asks for a
        // scene called "--strict".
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
        // `out` may already hold a number when the minimum check fails, as with `--memory 0`.
        // Callers therefore parse into a local and copy it to the options on success.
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
            // Catches the inline form `--prefs=`, which supplies a value that is empty. The four
            // options share one branch because their members have the same type, so the
            // conditional below can select which one to assign.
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
            // For "1280x720" the 'x' is at index 4, giving 1280 and 720. "x720" fails on its empty
            // left part, and "1280x720x2" on the right part "720x2", which is not a whole number.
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
            // Stores false for desktop instead of leaving the option unset, because a named
            // platform, even desktop, asks for the simulated device.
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
            // Takes names up to the next argument starting with "--": `--validate A B --strict`
            // gives two scenes. A single dash does not stop it, so `-h` here is read as a scene
            // name.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                o.validateScenes.push_back(args[++i]);
        } else {
            // Quotes the argument as typed; `arg` has lost any "=value" part by now.
            error = "unknown option '" + args[i] + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace ih
