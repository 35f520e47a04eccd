// Random play of the real game, headless, through the console.
//
//   ih_monkey [play|console] [--seed N] [--seconds S] [--steps N] [--scene NAME
//             [--level N]] [--assets DIR] [--commands FILE] [--replay FILE]
//
// play     the monkey player: taps, holds and releases of the buttons a finger
//          could reach, slides, axis moves, keys, app pauses and frames in
//          between; scenes change only through the buttons. After every step
//          it checks what must always hold: coins never negative, every
//          stored count within its range, the time scale back above 0 whenever
//          nothing holds it there (a pause, completion, failure or rate panel,
//          a tutorial freeze, the application in the background), and no
//          error-level log line.
// console  the console fuzzer: random lines built from the console's own
//          command table with real and broken arguments. Every line must get
//          one JSON object as its answer and nothing may escape the console.
//
// Each run prints its seed; the command lines go to --commands FILE (default
// monkey-<mode>-<seed>.txt) as they are run, so a crash leaves the lines that
// led to it. `--replay FILE` runs such a list again with the same checks; a
// console list also runs as `ironhorse --headless --script FILE`. A failure
// prints the seed, what broke and the command list, and exits 1.
//
// The run ends after --steps steps or --seconds of wall time (default 10 s).

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Boot.h"
#include "app/console/Console.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/Game.h"
#include "game/common/Progress.h"
#include "game/common/SceneManager.h"
#include "game/station/TutorialTrafficManager.h"

namespace fs = std::filesystem;
using ih::console::Json;

namespace {

// What the command line asked for. A negative steps means no step limit, and then seconds ends the
// run; with steps at 0 or more the time is not looked at. seedGiven tells a seed of 0 typed by the
// user from no seed at all.
struct Options {
    std::string mode = "play";
    uint64_t seed = 0;
    bool seedGiven = false;
    double seconds = 10;
    long long steps = -1;
    std::string scene;
    std::optional<int> level;
    std::optional<fs::path> assets;
    std::optional<fs::path> commands;
    std::optional<fs::path> replay;
};

/// The line a command list holds where the game quit and a new run began; a
/// comment to the console, so the list up to there also runs in `ironhorse`.
constexpr const char* kRestart = "# the game quit; a new run starts on the same store";

const char* kUsage =
    "usage: ih_monkey [play|console] [--seed N] [--seconds S] [--steps N]\n"
    "                 [--scene NAME [--level N]] [--assets DIR] [--commands FILE]\n"
    "                 [--replay FILE]\n";

// Fills o from left to right, so a repeated option keeps its last value. Returns false on an
// unknown word, a missing value, or a number that the std::sto functions reject by throwing; main
// then prints the usage and exits with 2.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument by moving the loop's own index, so each option must call it
        // exactly once. At the end of the list it returns nothing.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        try {
            if (a == "play" || a == "console") {
                o.mode = a;
            } else if (a == "--seed") {
                auto v = value();
                if (!v) return false;
                o.seed = std::stoull(*v);
                o.seedGiven = true;
            } else if (a == "--seconds") {
                auto v = value();
                if (!v) return false;
                o.seconds = std::stod(*v);
            } else if (a == "--steps") {
                auto v = value();
                if (!v) return false;
                o.steps = std::stoll(*v);
            } else if (a == "--scene") {
                auto v = value();
                if (!v) return false;
                o.scene = *v;
            } else if (a == "--level") {
                auto v = value();
                if (!v) return false;
                o.level = std::stoi(*v);
            } else if (a == "--assets" || a == "--commands" || a == "--replay") {
                auto v = value();
                if (!v) return false;
                (a == "--assets" ? o.assets : a == "--commands" ? o.commands : o.replay) = *v;
            } else {
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

/// One started game with a console, on a store of its own.
class Session {
public:
    // The store is the one thing that outlives a session: main passes the same file again after a
    // quit, so the new game goes on from the saved progress. A failed start throws, which main
    // turns into exit code 2.
    Session(const Options& o, const fs::path& store) {
        ih::StartOptions s;
        s.headless = true;
        s.prefsFile = store;
        s.scene = o.scene;
        s.level = o.level;
        s.assetsDir = o.assets;
        app_ = std::make_unique<ih::App>(s, exePath());
        std::string error;
        if (!app_->start(error)) throw std::runtime_error("the game did not start: " + error);
        console_ = std::make_unique<ih::console::Console>(app_->world());
    }
    ~Session() {
        // The console was made over the app's world, so it goes before the app.
        console_.reset();
        app_.reset();
    }
    ih::World& world() { return app_->world(); }
    ih::console::Console& console() { return *console_; }

private:
    static fs::path exePath() {
        std::error_code ec;
        auto self = fs::read_symlink("/proc/self/exe", ec);
        // An empty path stands for a link that could not be read.
        return ec ? fs::path() : self;
    }
    std::unique_ptr<ih::App> app_;
    std::unique_ptr<ih::console::Console> console_;
};

// --- what must hold -------------------------------------------------------------------------

/// Whether something the game shows on purpose holds time at 0.
bool timeHeld(ih::World& world) {
    // Looks through the active objects for one reason that is enough: a manager that is paused or
    // whose outcome is no longer Open, its rate panel, one of its gameplay panels, or a tutorial
    // object on show. Once held is set, the remaining objects are passed over quickly.
    bool held = false;
    // An empty reference counts as not shown, and so does a panel that is itself active under an
    // inactive parent.
    auto shown = [](const ih::Ref<ih::SceneObject>& r) {
        const ih::SceneObject* o = r.get();
        return o && o->activeInHierarchy();
    };
    world.forEachObject([&](ih::SceneObject& o) {
        if (held || o.destroyed() || !o.activeInHierarchy()) return;
        for (const auto& c : o.components()) {
            if (auto* m = dynamic_cast<game::SceneManager*>(c.get())) {
                if (m->paused() || m->outcome() != game::Outcome::Open || shown(m->rateuspanel))
                    held = true;
                for (int i = 0; i < m->gameplaypanel.size(); ++i)
                    if (shown(m->gameplaypanel[i])) held = true;
            } else if (auto* t = dynamic_cast<game::TutorialTrafficManager*>(c.get())) {
                if (shown(t->Tutorial1) || shown(t->Tutorial2)) held = true;
            }
        }
    });
    return held;
}

/// What broke, or empty. `appPaused`: the application is in the background.
std::string checkPlay(ih::World& world, bool appPaused) {
    // The checks run in a fixed order, stored counts, time scale, then log, and the first one that
    // breaks is the one reported.
    ih::Prefs& prefs = world.prefs();
    for (const auto& c : game::progress::storedCounts()) {
        const int v = prefs.getInt(c.key);
        if (v < c.min || v > c.max)
            return "stored \"" + std::string(c.key) + "\" is " + std::to_string(v) + ", outside " +
                   std::to_string(c.min) + ".." + std::to_string(c.max);
    }
    const float scale = world.time().timeScale;
    // Written as a negated comparison so that NaN is caught too: NaN >= 0 is false, so the test
    // reports it, where scale < 0 would let it through. Infinity passes the first half and is
    // stopped by isfinite.
    if (!(scale >= 0.f) || !std::isfinite(scale))
        return "the time scale is " + std::to_string(scale);
    // The walk over the scene in timeHeld comes last in the condition, so it only runs in the rare
    // case of a scale of 0 in the foreground.
    if (scale == 0.f && !appPaused && !timeHeld(world))
        return "the time scale is 0 with no panel holding it in " + world.scenes().current();
    // take empties the log, so each step is judged by the lines logged since the step before it.
    for (const ih::LogLine& line : ih::Log::take())
        if (line.level == ih::LogLevel::Error) return "error in the log: " + line.text;
    return {};
}

std::string checkConsoleAnswer(const std::optional<Json>& answer) {
    // A line that yields no answer passes.
    if (!answer) return {};
    // Answers are objects, and "help" a list; either way one line of JSON.
    if (!answer->is_object() && !answer->is_array())
        return "the answer is not a JSON object or list: " + answer->dump();
    // The replace handler matters because the fuzzer sends bytes that are not UTF-8 and an answer
    // may echo them; the default handler would throw on such a string. An indent of -1 asks for
    // the compact form on one line.
    const std::string text = answer->dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.find('\n') != std::string::npos) return "the answer is not one line: " + text;
    return {};
}

// --- the players ----------------------------------------------------------------------------

class Player {
public:
    // All random choices come from this one generator, so a seed repeats a run only as long as the
    // game reacts the same way and the draws keep their order. Adding or removing a single draw
    // changes the lines that follow for every old seed; the written command list does not depend
    // on this.
    Player(Session& s, uint64_t seed) : s_(&s), rng_(seed) {}
    /// A new run of the game after the last one quit.
    void restarted(Session& s) {
        // The remembered holds and the pause belong to the game that quit. The generator is left
        // alone, so the run carries on with its sequence instead of repeating the lines from the
        // start.
        s_ = &s;
        held_.clear();
        appPaused_ = false;
    }

    // Uniform over 0 to n - 1, so pick(4) gives 0, 1, 2 or 3. n must be at least 1, as an empty
    // range is not allowed for the distribution; callers check for empty lists first where these
    // can occur.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // The draw lies in [0, 1), so chance(0.03) is true about 3 times in 100.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <class T>
    const T& pickOf(const std::vector<T>& v) {
        // v must not be empty. The result refers into v, so it must be copied before v goes away.
        return v[static_cast<size_t>(pick(static_cast<int>(v.size())))];
    }

    /// The monkey's next line: what a player's hands could do now.
    std::string playLine() {
        ih::World& w = s_->world();
        std::vector<std::string> buttons, sliders;
        // Gathered anew for each line, since the line before may have changed the scene or what
        // accepts input.
        w.forEachObject([&](ih::SceneObject& o) {
            if (o.destroyed() || !o.activeInHierarchy()) return;
            if (auto* b = o.getComponent<ih::Button>(); b && b->acceptsInput())
                buttons.push_back(o.path());
            if (auto* sl = o.getComponent<ih::Slider>(); sl && sl->interactable)
                sliders.push_back(o.path());
        });
        // One roll is tested against rising limits, so each share is the gap between two of them:
        // 0 to 29 gives frames, 30 to 54 a click, 55 to 61 a press. A branch whose list is empty
        // lets the roll fall on to the next that can serve it: a 40 with no buttons and nothing
        // held becomes a slide if there is a slider, otherwise an axis move.
        const int roll = pick(100);
        if (roll < 30) return "frames " + std::to_string(1 + pick(40));
        if (roll < 55 && !buttons.empty()) return "click " + pickOf(buttons);
        if (roll < 62 && !buttons.empty()) {
            const std::string b = pickOf(buttons);
            // Kept by path, so the release can come many steps later, even when the button no
            // longer accepts input. A button pressed twice is listed twice.
            held_.push_back(b);
            return "press " + b;
        }
        if (roll < 68 && !held_.empty()) {
            const size_t i = static_cast<size_t>(pick(static_cast<int>(held_.size())));
            const std::string b = held_[i];
            // Removes this one entry; a second press of the same button still waits for its own
            // release.
            held_.erase(held_.begin() + static_cast<long>(i));
            return "release " + b;
        }
        if (roll < 76 && !sliders.empty()) {
            std::ostringstream v;
            // Goes past 0 and 1 by 0.2 at both ends, so out-of-range positions are tried too.
            v << std::uniform_real_distribution<double>(-0.2, 1.2)(rng_);
            return "slide " + pickOf(sliders) + " " + v.str();
        }
        if (roll < 84) {
            static const std::vector<std::string> axes{"Horizontal", "Vertical", "Mouse X",
                                                       "Mouse Y", "Mouse ScrollWheel"};
            std::ostringstream v;
            v << std::uniform_real_distribution<double>(-1.5, 1.5)(rng_);
            return "axis " + pickOf(axes) + " " + v.str();
        }
        if (roll < 90) {
            static const std::vector<std::string> keys{
                "w", "a", "s", "d", "space", "escape", "return", "up", "down", "left", "right"};
            // Down and up are drawn independently: a key may stay down for many steps, or go up
            // without having been down.
            return "key " + pickOf(keys) + (chance(0.5) ? " down" : " up");
        }
        if (roll < 94) {
            // A toggle, so pauses and resumes alternate, starting with a pause. checkPlay is given
            // this flag to excuse a time scale of 0.
            appPaused_ = !appPaused_;
            return appPaused_ ? "app pause" : "app resume";
        }
        // Rolls of 94 and above, and those no other branch took, run up to 120 frames, against 40
        // for the first branch, so that slower events in the game get time to happen.
        return "frames " + std::to_string(1 + pick(120));
    }

    /// The fuzzer's next line: a command from the table with arguments drawn
    /// from the live scene, the type registry and a pool of awkward values.
    std::string consoleLine() {
        // Values that parsers tend to stumble over: both ends of a 32-bit int and the number just
        // past the upper one, 1e309 beyond the range of a double, 1e-45 at the very bottom of a
        // float, half-formed object ids, JSON of the wrong kind or deeply nested, and bytes that
        // are not valid UTF-8.
        static const std::vector<std::string> awkward{"",
                                                      "0",
                                                      "-1",
                                                      "1",
                                                      "2147483647",
                                                      "-2147483648",
                                                      "2147483648",
                                                      "99999999999",
                                                      "1e309",
                                                      "-1e309",
                                                      "nan",
                                                      "inf",
                                                      "0.5",
                                                      "-0.0",
                                                      "1e-45",
                                                      "x",
                                                      "#",
                                                      "#-1",
                                                      "#99",
                                                      "==",
                                                      "\"\"",
                                                      "{}",
                                                      "[]",
                                                      "null",
                                                      "true",
                                                      "[1,2,3]",
                                                      "{\"a\":1}",
                                                      "\"text\"",
                                                      "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]",
                                                      "/",
                                                      "//",
                                                      "/..",
                                                      "\xff\xfe",
                                                      "é"};
        const auto commands = ih::console::Console::commands();
        std::string name;
        do {
            name = std::string(
                commands[static_cast<size_t>(pick(static_cast<int>(commands.size())))].name);
        } while (name == "quit");  // ends the run; the console tests cover it
        // Comes after the loop, so the odd name replaces a real one. It matches none of the
        // branches below and gets the last one's zero to two awkward arguments.
        if (chance(0.03)) name = pickOf(awkward);
        std::vector<std::string> args;
        // Unlike playLine, this offers inactive objects as well, since a console line may name
        // them. One path in ten is swapped for an awkward value, and so is every path when the
        // scene is empty.
        auto path = [&]() -> std::string {
            std::vector<std::string> paths;
            s_->world().forEachObject([&](ih::SceneObject& o) {
                if (!o.destroyed()) paths.push_back(o.path());
            });
            return paths.empty() || chance(0.1) ? pickOf(awkward) : pickOf(paths);
        };
        const auto types = ih::Registry::all();
        auto type = [&]() -> const ih::TypeInfo* {
            return types[static_cast<size_t>(pick(static_cast<int>(types.size())))];
        };
        // One time in five an awkward value, otherwise a number between lo and hi.
        auto number = [&](double lo, double hi) {
            if (chance(0.2)) return pickOf(awkward);
            std::ostringstream v;
            v << std::uniform_real_distribution<double>(lo, hi)(rng_);
            return v.str();
        };
        // Run lengths stay small: a valid "frames 9000000" is a long wait, not a fault.
        if (name == "frames") {
            args.push_back(chance(0.8) ? std::to_string(pick(30)) : pickOf(awkward));
            // Digits alone, and more than four of them, mean a valid but very long run:
            // "2147483647" becomes "3". Values such as "-1" or "1e309" contain other characters
            // and stay as they are.
            if (args.back().size() > 4 &&
                args.back().find_first_not_of("0123456789") == std::string::npos)
                args.back() = "3";
        } else if (name == "seconds") {
            args.push_back(number(-0.5, 1.0));
        } else if (name == "dt") {
            args.push_back(chance(0.8) ? number(0.005, 0.4) : pickOf(awkward));
        } else if (name == "scene") {
            const auto& order = game::sceneBuildOrder();
            // Seven in ten are real scene names. The rest is split evenly between an index from
            // "#-1" to "#6" and an awkward value, so numbers below the first scene are tried too.
            args.push_back(chance(0.7)
                               ? order[static_cast<size_t>(pick(static_cast<int>(order.size())))]
                           : chance(0.5) ? "#" + std::to_string(pick(8) - 1)
                                         : pickOf(awkward));
        } else if (name == "get" || name == "set") {
            args.push_back(path());
            // Drawn without regard to the object just named, so a line may well ask for a
            // component that the object lacks.
            const ih::TypeInfo* t = type();
            std::string field =
                t->fields.empty()
                    ? "x"
                    : t->fields[static_cast<size_t>(pick(static_cast<int>(t->fields.size())))].name;
            // One field in five gets an index from -1 to 3, whether or not it is a list.
            if (chance(0.2)) field += "[" + std::to_string(pick(5) - 1) + "]";
            // set needs a field to write to and so always names one; get leaves it out three times
            // in ten.
            if (name == "set" || chance(0.7)) args.push_back(t->name + "." + field);
            if (name == "set") args.push_back(chance(0.5) ? number(-100, 100) : pickOf(awkward));
        } else if (name == "call") {
            args.push_back(path());
            const ih::TypeInfo* t = type();
            args.push_back(t->name);
            // The empty case is tested first because pick(0) is not allowed; the fields above and
            // the statics below are guarded in the same way.
            args.push_back(
                t->methods.empty()
                    ? pickOf(awkward)
                    : t->methods[static_cast<size_t>(pick(static_cast<int>(t->methods.size())))]
                          .name);
            if (chance(0.5)) args.push_back(chance(0.5) ? number(-5, 20) : pickOf(awkward));
        } else if (name == "find") {
            args.push_back(chance(0.9) ? type()->name : pickOf(awkward));
        } else if (name == "move") {
            args.push_back(path());
            for (int i = 0; i < 3; ++i) args.push_back(number(-500, 500));
        } else if (name == "click" || name == "press" || name == "release") {
            args.push_back(path());
        } else if (name == "slide") {
            args.push_back(path());
            args.push_back(number(-1, 2));
        } else if (name == "pref") {
            // Keys of the game's own, a plain short one, and one of 257 characters.
            static const std::vector<std::string> keys{
                "Cashscore", "Unlocklevels",       "currentlevel", "Trainnum",
                "k",         std::string(257, 'k')};
            args.push_back(chance(0.8) ? pickOf(keys) : pickOf(awkward));
            if (chance(0.5)) args.push_back(number(-10, 20000));
        } else if (name == "static") {
            const ih::TypeInfo* t = type();
            args.push_back(
                t->name + "." +
                (t->statics.empty()
                     ? pickOf(awkward)
                     : t->statics[static_cast<size_t>(pick(static_cast<int>(t->statics.size())))]
                           .name));
            if (chance(0.5)) args.push_back(number(-5, 20));
        } else if (name == "app") {
            args.push_back(chance(0.9) ? (chance(0.5) ? "pause" : "resume") : pickOf(awkward));
        } else if (name == "axis") {
            args.push_back(chance(0.8) ? "Horizontal" : pickOf(awkward));
            args.push_back(number(-2, 2));
        } else if (name == "key") {
            args.push_back(chance(0.8) ? "space" : pickOf(awkward));
            args.push_back(chance(0.8) ? (chance(0.5) ? "down" : "up") : pickOf(awkward));
        } else if (name == "device") {
            static const std::vector<std::string> settings{"memory", "screen", "platform",
                                                           "network"};
            args.push_back(chance(0.9) ? pickOf(settings) : pickOf(awkward));
            // The loop includes 0, so pick(3) leads to one, two or three numbers; the loop in the
            // last branch stops before 0 and adds none, one or two values.
            for (int n = pick(3); n >= 0; --n) args.push_back(number(-10, 5000));
        } else if (name == "assert") {
            // The second choice holds a space and so becomes two words in the finished line.
            args.push_back(chance(0.5) ? "time" : "pref Cashscore");
            args.push_back("==");
            args.push_back(pickOf(awkward));
        } else {
            for (int n = pick(3); n > 0; --n) args.push_back(pickOf(awkward));
        }
        std::string line = name;
        for (const std::string& a : args) line += " " + a;
        return line;
    }

    bool appPaused() const { return appPaused_; }
    // For replays, where playLine never runs and main follows the pauses from the lines instead.
    void setAppPaused(bool p) { appPaused_ = p; }

private:
    Session* s_;
    std::mt19937_64 rng_;
    std::vector<std::string> held_;
    bool appPaused_ = false;
};

std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Prints the report for a broken run and returns the exit status, 1, for main to keep. In a replay
// it names the replayed list, since no new one is written then.
int fail(const Options& o, const std::string& what, const std::vector<std::string>& history,
         const fs::path& commands) {
    std::cerr << "ih_monkey " << o.mode << ": FAILED after " << history.size() << " commands ("
              << (o.replay ? "replay of " + o.replay->string() : "seed " + std::to_string(o.seed))
              << "): " << what << "\n";
    // With 75 commands the print starts at index 15; with 60 or fewer, at the first.
    const size_t from = history.size() > 60 ? history.size() - 60 : 0;
    std::cerr << "--- the commands" << (from ? " (the last 60)" : "") << ":\n";
    for (size_t i = from; i < history.size(); ++i) std::cerr << history[i] << "\n";
    const fs::path& list = o.replay ? *o.replay : commands;
    std::cerr << "--- all of them are in " << list.string() << "; run them again with\n"
              << "  ih_monkey " << o.mode << (o.scene.empty() ? "" : " --scene " + o.scene)
              << (o.level ? " --level " + std::to_string(*o.level) : "") << " --replay "
              << list.string() << "\n";
    // Shows the lines still in the log; those a check took while looking for errors are already
    // gone.
    for (const ih::LogLine& l : ih::Log::take())
        std::cerr << "log " << ih::logLevelName(l.level) << ": " << l.text << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::cerr << kUsage;
        return 2;
    }
    // Made up here, before the default file name and the printed messages use it.
    if (!o.seedGiven) o.seed = std::random_device{}() ^ static_cast<uint64_t>(std::time(nullptr));
    const fs::path commands =
        o.commands ? *o.commands
                   : fs::path("monkey-" + o.mode + "-" + std::to_string(o.seed) + ".txt");
    ih::Log::setEcho(false);

    std::error_code ec;
    // The process id gives each of several monkeys running at once a store of its own.
    const fs::path work = fs::temp_directory_path(ec) / ("ih-monkey-" + std::to_string(::getpid()));
    fs::create_directories(work, ec);
    int status = 0;
    try {
        auto session = std::make_unique<Session>(o, work / "prefs.json");
        // Start-up lines are dropped, so the first step is not blamed for them. The same is done
        // after each restart.
        ih::Log::take();
        Player player(*session, o.seed);
        std::vector<std::string> history;
        std::vector<std::string> replay;
        if (o.replay) replay = readLines(*o.replay);
        std::ofstream out;
        // Opening empties the file, so a replay must not do it: the list being replayed may have
        // this very name.
        if (!o.replay) out.open(commands);
        if (o.replay)
            std::cout << "ih_monkey " << o.mode << ": replaying " << o.replay->string()
                      << std::endl;
        else
            std::cout << "ih_monkey " << o.mode << ": seed " << o.seed << ", commands in "
                      << commands.string() << std::endl;

        bool pendingRestart = false;
        std::set<std::string> visited;
        // Frames of the sessions that have ended; the summary adds the count of the one still
        // running.
        long long frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long long step = 0;; ++step) {
            if (o.replay) {
                // A replay runs its list to the end, whatever --steps and --seconds say.
                if (static_cast<size_t>(step) >= replay.size()) break;
            } else {
                if (o.steps >= 0 && step >= o.steps) break;
                const std::chrono::duration<double> spent =
                    std::chrono::steady_clock::now() - start;
                // Looked at between steps only, so a slow last step can take the run past its
                // time.
                if (o.steps < 0 && spent.count() >= o.seconds) break;
            }
            const std::string line = o.replay              ? replay[static_cast<size_t>(step)]
                                     : pendingRestart      ? std::string(kRestart)
                                     : o.mode == "console" ? player.consoleLine()
                                                           : player.playLine();
            history.push_back(line);
            // endl flushes before the line runs; with a plain newline the last lines could still
            // sit in the stream's buffer when the process dies.
            if (out.is_open()) out << line << std::endl;
            pendingRestart = false;
            if (line == kRestart) {
                // Must be read before the old session goes, as each session counts from its own
                // start.
                frames += session->world().time().frameCount;
                // The game quit (a quit button): a new run on the same store.
                session.reset();
                // The old session is destroyed first, because both use the same store file; a
                // direct assignment would build the new game while the old one was still alive.
                session = std::make_unique<Session>(o, work / "prefs.json");
                ih::Log::take();
                player.restarted(*session);
                // The marker itself is not sent to the console, and no check runs for it.
                continue;
            }
            if (o.replay && o.mode == "play") {
                // Without this, a replay would report a time scale of 0 in the background as a
                // fault that the recorded run had accepted.
                if (line == "app pause") player.setAppPaused(true);
                if (line == "app resume") player.setAppPaused(false);
            }
            std::optional<Json> answer;
            try {
                answer = session->console().answer(line);
            } catch (const std::exception& e) {
                // An exception here is a failure in both modes, unlike an error that the console
                // puts into its answer.
                status = fail(o, std::string("an exception left the console: ") + e.what(), history,
                              commands);
                break;
            }
            const std::string broke = o.mode == "console"
                                          ? checkConsoleAnswer(answer)
                                          : checkPlay(session->world(), player.appPaused());
            if (!broke.empty()) {
                status = fail(o, broke, history, commands);
                break;
            }
            // In play mode checkPlay has already emptied the log, and there an error line is a
            // failure.
            if (o.mode == "console") ih::Log::take();  // faults in calls are the console's answer
            visited.insert(session->world().scenes().current());
            // The marker becomes the next step's line and so lands in the list. A replay ignores
            // the quit itself and restarts where its list holds the marker, which keeps the two in
            // step.
            if (session->console().quitRequested() && !o.replay) pendingRestart = true;
        }
        if (status == 0) {
            std::cout << "ih_monkey " << o.mode << ": " << history.size() << " commands, "
                      << frames + session->world().time().frameCount << " frames, no fault (seed "
                      << o.seed << "); scenes:";
            for (const std::string& v : visited) std::cout << " " << v;
            std::cout << std::endl;
        }
    } catch (const std::exception& e) {
        std::cerr << "ih_monkey: " << e.what() << " (seed " << o.seed << ")\n";
        // 2 means the run could not be carried out, such as a game that did not start; 1 is kept
        // for a check that failed.
        status = 2;
    }
    // The session ended with the try block, so the store is no longer in use. A failed removal
    // goes into ec and leaves the status as it is.
    fs::remove_all(work, ec);
    return status;
}
