/*
 * Drives a World from lines of text and gives one JSON answer for each command. run reads the
 * lines, answer strips comments and turns exceptions into an "error" object, and execute uses the
 * first word to pick a row of the command table and call its handler. Handlers take the remaining
 * words from the same CommandLine in order, act on world_, and report failure by throwing
 * CommandError. Successful answers pass through tidy before they leave answer, and assertCommand
 * calls answer again for the command it checks. Between lines the console itself keeps only the
 * frame length dt_ and the flag quit_.
 */
#include "app/console/Console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <variant>

#include "engine/audio/AudioListener.h"
#include "engine/core/Charconv.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/services/Device.h"
#include "engine/services/ads/NetworkStatus.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Slider.h"

namespace ih::console {

namespace {

// The single pair in double braces makes nlohmann build an object, not an array. Handlers with
// nothing to report return a copy of this.
const Json kOk = {{"ok", true}};

// Long runs ("frames 100000000") would look like a hang; nothing a script
// needs comes near this.
constexpr long long kMaxFrames = 10'000'000;

// Joins names for the hints in error messages. An empty list gives "none", so a message never ends
// in empty brackets.
std::string joinNames(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string out;
    for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string fieldNames(const TypeInfo& t) {
    std::vector<std::string> n;
    for (auto& f : t.fields) n.push_back(f.name);
    return joinNames(n);
}

std::string methodNames(const TypeInfo& t) {
    std::vector<std::string> n;
    for (auto& m : t.methods) n.push_back(m.name);
    return joinNames(n);
}

Json vec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

/// "Comp.field[2].name" split into the component, the field and the steps below it.
struct FieldPath {
    std::string component;
    std::string field;
    // Steps in the order they are applied to the field's value: a size_t picks an array element, a
    // string picks an object member.
    std::vector<std::variant<size_t, std::string>> steps;
};

// Splits at the first dot, then walks the rest one step at a time. "Comp.field[2].name" has its
// dot at 4 and the next separator at 10, giving component "Comp" and field "field"; the bracket
// closes at 12 and yields index 2, and the dot at 13 starts the member "name", which runs to the
// end. Malformed text throws CommandError, so no caller sees a path without a component and a
// field.
FieldPath parseFieldPath(const std::string& text) {
    FieldPath p;
    size_t dot = text.find('.');
    // Refuses text with no dot, with nothing before it (".field") or with nothing after it
    // ("Comp.").
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        throw CommandError("expected COMPONENT.FIELD, got '" + text + "'");
    p.component = text.substr(0, dot);
    size_t i = dot + 1;
    size_t end = text.find_first_of(".[", i);
    p.field = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    // Catches a separator straight after the dot, as in "Comp.[2]", which the check above lets
    // through.
    if (p.field.empty()) throw CommandError("expected COMPONENT.FIELD, got '" + text + "'");
    i = end;
    // npos stands for "no further separator", so a path with no steps, or one whose last member
    // ran to the end of the text, stops here.
    while (i != std::string::npos && i < text.size()) {
        if (text[i] == '[') {
            size_t close = text.find(']', i);
            if (close == std::string::npos) throw CommandError("missing ']' in '" + text + "'");
            // Parsed as a signed int so that a negative index can be refused by name; cast to
            // size_t directly, -1 would become a huge index.
            int index = parseInt(std::string_view(text).substr(i + 1, close - i - 1), "index");
            if (index < 0)
                throw CommandError("index " + std::to_string(index) + " is negative in '" + text +
                                   "'");
            p.steps.emplace_back(static_cast<size_t>(index));
            i = close + 1;
        } else {
            size_t next = text.find_first_of(".[", i + 1);
            std::string name =
                text.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
            if (name.empty()) throw CommandError("empty member name in '" + text + "'");
            p.steps.emplace_back(std::move(name));
            i = next;
        }
    }
    return p;
}

/// "==" standing as its own word outside quotes, or npos.
size_t findEquals(std::string_view s) {
    // Scans left to right and returns the first match, so the text before the result holds no
    // separator of its own. An unclosed quote hides everything after it and the result is npos.
    bool quoted = false;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            // Skips the escaped character, so that \" inside a string does not count as its end.
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') {
            // Blanks are required on both sides, so "a==b" and "===" do not match. The i > 0 test
            // guards the look at the previous character and also means an "==" at the very start
            // is not found. An "==" that ends the text does match, and leaves an empty right-hand
            // side for the caller to refuse.
            quoted = true;
        } else if (c == '=' && s[i + 1] == '=' && i > 0 && (s[i - 1] == ' ' || s[i - 1] == '\t') &&
                   (i + 2 == s.size() || s[i + 2] == ' ' || s[i + 2] == '\t')) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Keeps failure messages readable: a dump above 200 bytes becomes its first 197 plus "...", 200 in
// all. The cut counts bytes, so it can fall inside a multi-byte character.
std::string shortDump(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 200) s = s.substr(0, 197) + "...";
    return s;
}

// The word given as `on` maps to true, so the argument order at the call decides the meaning;
// deviceCommand passes "android" first and gets true for Android. Matching is exact, including
// case, and any other word throws with both choices named.
bool onOff(const std::string& word, const char* on, const char* off, const std::string& what) {
    if (word == on) return true;
    if (word == off) return false;
    throw CommandError(what + " must be " + on + " or " + off + ", got '" + word + "'");
}

}  // namespace

// --- matching and tidying -------------------------------------------------------------

bool matches(const Json& actual, const Json& expected) {
    // The expected side leads: its keys are looked up in the answer and extra keys there are
    // ignored. An expected {} therefore matches any object.
    if (expected.is_object()) {
        if (!actual.is_object()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            auto a = actual.find(it.key());
            if (a == actual.end()) return false;
            // Error texts are compared by substring so a script need not repeat a whole message:
            // expecting "unknown path" matches "unknown path /Foo". The rule holds for a key
            // "error" at any depth, and only when both sides are strings.
            if (it.key() == "error" && it.value().is_string() && a->is_string()) {
                if (a->get<std::string>().find(it.value().get<std::string>()) == std::string::npos)
                    return false;
                continue;
            }
            if (!matches(*a, it.value())) return false;
        }
        return true;
    }
    if (expected.is_array()) {
        // Unlike objects, arrays must agree in length and order; an extra element is a mismatch.
        if (!actual.is_array() || actual.size() != expected.size()) return false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!matches(actual[i], expected[i])) return false;
        return true;
    }
    if (expected.is_number()) {
        if (!actual.is_number()) return false;
        // Both sides are compared as doubles, so 1 matches 1.0. The tolerance is 1e-4 * max(1,
        // |e|): an expected 0.5 allows 0.0001 of difference, an expected 1000 allows 0.1.
        double a = actual.get<double>(), e = expected.get<double>();
        return std::fabs(a - e) <= 1e-4 * std::max(1.0, std::fabs(e));
    }
    return actual == expected;
}

// Rebuilds floats depth first through arrays and objects, and leaves integers, strings, booleans
// and null alone. A double such as 0.10000000149011612 survives the trip through float unchanged,
// so it came from a float and is written as 0.1. The double 0.1 does not survive that trip and is
// returned as it is.
Json tidy(Json value) {
    if (value.is_number_float()) {
        double d = value.get<double>();
        float f = static_cast<float>(d);
        if (d == 0) return 0.0;  // no "-0.0" from a rotation
        // The round trip is the test for "was a float". Infinities and NaN fail it and keep their
        // value.
        if (std::isfinite(d) && static_cast<double>(f) == d) {
            return ih::shortestDecimal(f);
        }
        return value;
    }
    if (value.is_array() || value.is_object()) {
        for (auto& v : value) v = tidy(std::move(v));
    }
    return value;
}

// --- running ------------------------------------------------------------------------------

Console::Console(World& world) : world_(world) {}

// Either side can end the run: quit_ is set by the quit command, while the world's own flag can
// also be raised by the game during a frame.
bool Console::quitRequested() const { return quit_ || world_.quitRequested(); }

// Runs one command and converts what it throws into an answer, so one failed command does not stop
// the lines after it. Error objects skip tidy, since they hold only text. assertCommand comes
// through here too, which is how an expected failure can be compared like any other answer.
std::optional<Json> Console::answer(std::string_view text) {
    std::string line = stripComment(text);
    if (line.empty()) return std::nullopt;
    CommandLine cl(line);
    try {
        return tidy(execute(cl));
    } catch (const CommandError& e) {
        return Json{{"error", e.what()}};
    } catch (const std::exception& e) {
        return Json{{"error", e.what()}};
    } catch (...) {
        return Json{{"error", "unknown failure running '" + line + "'"}};
    }
}

// The quit test comes before the read, so lines after a quit stay unread in the stream. Blank and
// comment lines produce no output, which means replies pair with commands and not with input
// lines.
int Console::run(std::istream& in, std::ostream& out, bool strict) {
    std::string line;
    while (!quitRequested() && std::getline(in, line)) {
        auto reply = answer(line);
        if (!reply) continue;
        // Without the replace handler nlohmann's dump throws on invalid UTF-8, and this call
        // stands outside the try in answer. Text cut by shortDump or echoed from the input may
        // contain such bytes.
        out << reply->dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        // Flushed after each reply, so a program driving the console through a pipe can read the
        // answer before it sends the next command.
        out.flush();
        // Tested after the write, so the error that ends a strict run is still printed.
        if (strict && reply->is_object() && reply->contains("error")) return 2;
    }
    return 0;
}

// The table is a function-local static, so the returned span stays valid for the whole program.
// The usage text is for display only and nothing parses by it; when a handler's words change, its
// row must be changed by hand.
std::span<const Console::Command> Console::commands() {
    // The one list of commands. docs/console.md's summary is made from it (a
    // test fails when they differ); its sections say more about each.
    static const Command table[] = {
        // Scenes and time
        {"scene", "NAME|#INDEX", "loads a scene by name or build index and runs that frame",
         &Console::sceneCommand},
        {"frames", "N", "runs N frames", &Console::framesCommand},
        {"seconds", "S", "runs frames until S seconds of unscaled time have passed",
         &Console::secondsCommand},
        {"dt", "S", "sets the length of the frames to come", &Console::dtCommand},
        {"time", "", "the clock, the scene and its build index, the listener volume",
         &Console::timeCommand},
        // Objects and components
        {"get", "PATH [COMPONENT.FIELD[I].MEMBER]",
         "an object's summary, or a field read through reflection", &Console::getCommand},
        {"set", "PATH COMPONENT.FIELD JSON", "writes a field", &Console::setCommand},
        {"move", "PATH X Y Z", "sets an object's world position", &Console::moveCommand},
        {"find", "COMPONENT", "every object carrying the component", &Console::findCommand},
        {"findtag", "TAG", "every object with the tag", &Console::findtagCommand},
        {"call", "PATH COMPONENT METHOD [ARG]", "calls a registered method", &Console::callCommand},
        // Playing
        {"click", "PATH", "the player's tap on a Button", &Console::clickCommand},
        {"press", "PATH", "a finger goes down on a Button", &Console::pressCommand},
        {"release", "PATH", "the finger comes up from a Button", &Console::releaseCommand},
        {"slide", "PATH VALUE", "the player's drag of a Slider", &Console::slideCommand},
        {"axis", "NAME VALUE", "holds a virtual axis at VALUE", &Console::axisCommand},
        {"key", "NAME down|up", "presses or lets go of a key", &Console::keyCommand},
        {"app", "pause|resume", "the application goes to the background or comes back",
         &Console::appCommand},
        // Device
        {"device", "SETTING VALUE...",
         "sets what the simulated device reports: memory MB, screen W H, platform "
         "desktop|android, network on|off",
         &Console::deviceCommand},
        // Store and statics
        {"pref", "KEY [N]", "reads or writes a stored integer", &Console::prefCommand},
        {"prefs", "", "every stored key", &Console::prefsCommand},
        {"static", "CLASS.FIELD [JSON]", "reads or writes a process-wide static field",
         &Console::staticCommand},
        // The console itself
        {"log", "", "the log lines captured since the last log", &Console::logCommand},
        {"assert", "COMMAND... == JSON", "runs COMMAND and compares its answer with JSON",
         &Console::assertCommand},
        {"help", "", "every command and how it is written", &Console::helpCommand},
        {"quit", "", "ends the run", &Console::quitCommand},
    };
    return table;
}

// Takes the first word off the line, so the handler finds the line positioned at its own
// arguments. The search is linear and exact; the first row with the name wins.
Json Console::execute(CommandLine& line) {
    std::string command = line.need("command");
    for (const Command& c : commands())
        if (c.name == command) return (this->*c.run)(line);
    throw CommandError("unknown command '" + command + "'");
}

namespace {

// The command as a user types it, or the bare name when it takes no arguments. Both summaries and
// the help command use it, so they show the same wording.
std::string written(const Console::Command& c) {
    std::string text(c.name);
    if (!c.usage.empty()) text += " " + std::string(c.usage);
    return text;
}

}  // namespace

std::string commandSummaryText() {
    // A first pass finds the longest command text, so the descriptions line up in one column. The
    // longest is the 36 characters of the get row; "quit" with 4 is then followed by 36 - 4 + 2 =
    // 34 blanks, and the longest itself still gets two.
    size_t width = 0;
    for (const Console::Command& c : Console::commands())
        width = std::max(width, written(c).size());
    std::string out;
    for (const Console::Command& c : Console::commands()) {
        std::string w = written(c);
        out += "  " + w + std::string(width - w.size() + 2, ' ') + std::string(c.does) + "\n";
    }
    return out;
}

std::string commandSummaryMarkdown() {
    // A '|' inside a table cell is written "\|".
    auto cell = [](std::string_view text) {
        std::string out;
        for (char ch : text) {
            // Usage texts such as "down|up" contain the character that separates Markdown columns
            // and would split the row if left bare.
            if (ch == '|') out += '\\';
            out += ch;
        }
        return out;
    };
    std::string out = "| command | does |\n| --- | --- |\n";
    for (const Console::Command& c : Console::commands())
        out += "| `" + cell(written(c)) + "` | " + cell(c.does) + " |\n";
    return out;
}

Json Console::helpCommand(CommandLine& line) {
    line.finish("help");
    Json list = Json::array();
    for (const Command& c : commands()) list.push_back({{"command", written(c)}, {"does", c.does}});
    return {{"commands", list}};
}

// Resolves a path or throws, so callers can use the reference without a null check. The leading
// slash is tested first to give a clearer message than "unknown path".
SceneObject& Console::object(const std::string& path) const {
    if (path.empty() || path[0] != '/')
        throw CommandError("object paths start with '/', got '" + path + "'");
    SceneObject* o = world_.findPath(path);
    if (!o) throw CommandError("unknown path " + path);
    return *o;
}

Component& Console::component(SceneObject& o, const std::string& typeName) const {
    // Asked before the object is searched, so a misspelled type is reported as unknown and not as
    // missing from this object.
    if (!Registry::find(typeName)) throw CommandError("unknown component " + typeName);
    Component* c = o.getComponent(typeName);
    if (!c) throw CommandError(o.path() + " has no component " + typeName);
    return *c;
}

void Console::runFrames(long long count) {
    // Stops early when a frame makes the world quit. The caller still answers ok, so fewer frames
    // than asked may have run.
    for (long long i = 0; i < count && !world_.quitRequested(); ++i) world_.frame(dt_);
}

// --- time and scenes -------------------------------------------------------------------------

Json Console::sceneCommand(CommandLine& line) {
    std::string which = line.need("scene name or #index");
    line.finish("scene");
    std::string name = which;
    // "#2" selects by build index. A lone "#" is too short for that and is treated as a scene
    // name.
    if (which.size() > 1 && which[0] == '#') {
        int index = parseInt(std::string_view(which).substr(1), "scene index");
        name = world_.scenes().nameAt(index);
        if (name.empty())
            throw CommandError("no scene at build index " + std::to_string(index) +
                               " (the build has " +
                               std::to_string(world_.scenes().buildOrder().size()) + ")");
    }
    if (!world_.scenes().exists(name)) throw CommandError("unknown scene '" + name + "'");
    // Three separate checks give three separate messages: the name must exist, the world must
    // accept the request, and after one frame the current scene must be the one asked for. The
    // last can only be tested once the frame has run.
    if (!world_.loadScene(name)) throw CommandError("scene '" + name + "' was refused");
    world_.frame(dt_);
    if (world_.scenes().current() != name)
        throw CommandError("scene '" + name + "' did not load (see log)");
    return kOk;
}

Json Console::framesCommand(CommandLine& line) {
    int n = parseInt(line.need("frame count"), "frame count");
    line.finish("frames");
    // Zero is allowed and runs nothing. The bound is inclusive.
    if (n < 0 || n > kMaxFrames)
        throw CommandError("frame count must be 0.." + std::to_string(kMaxFrames));
    runFrames(n);
    return kOk;
}

// Steps the world until its unscaled clock reaches the target, so the number of frames follows
// from what each frame really adds. The 1e-9 taken off the target keeps a sum that falls short by
// a rounding error from costing an extra frame; it also makes "seconds 0" run none.
Json Console::secondsCommand(CommandLine& line) {
    double s = parseNumber(line.need("seconds"), "seconds");
    line.finish("seconds");
    if (s < 0) throw CommandError("seconds must not be negative");
    // Counted in the unscaled time the frames really advanced (the engine caps a
    // frame at time().maximumDeltaTime).
    const double target = world_.time().unscaledTime + s - 1e-9;
    // The cost is estimated before the first frame runs, with the smaller of dt_ and the engine's
    // cap, because a capped frame advances less than dt_. With the default dt and no lower cap,
    // the limit of 10,000,000 frames is reached at about 166,667 seconds.
    const double step = std::min<double>(dt_, world_.time().maximumDeltaTime);
    if (s / step > static_cast<double>(kMaxFrames))
        throw CommandError("seconds " + std::to_string(s) + " would run more than " +
                           std::to_string(kMaxFrames) + " frames");
    while (world_.time().unscaledTime < target && !world_.quitRequested()) world_.frame(dt_);
    return kOk;
}

Json Console::dtCommand(CommandLine& line) {
    double s = parseNumber(line.need("frame time"), "frame time");
    line.finish("dt");
    // Written as !(s > 0) so that NaN is refused as well; s <= 0 would let it through.
    if (!(s > 0) || s > 10) throw CommandError("frame time must be above 0 and at most 10 seconds");
    dt_ = static_cast<float>(s);
    return kOk;
}

// --- widgets --------------------------------------------------------------------------------

Json Console::buttonCommand(const std::string& command, CommandLine& line) {
    std::string path = line.need("object path");
    line.finish(command);
    SceneObject& o = object(path);
    auto* button = o.getComponent<Button>();
    if (!button) throw CommandError(o.path() + " has no component Button");
    // Handled ahead of the acceptsInput test on purpose: behind it, a button hidden while held
    // could not be let go.
    if (command == "release") {
        // A release ends a hold even on a button hidden since the press.
        if (!button->release()) throw CommandError("release refused: " + o.path() + " is not held");
        return kOk;
    }
    // Finds the reason for a refusal, from the widest cause to the narrowest: the object is
    // inactive, the button is not interactable, and otherwise the component itself is disabled.
    if (!button->acceptsInput()) {
        if (!o.activeInHierarchy())
            throw CommandError(command + " refused: " + o.path() + " is inactive in hierarchy");
        if (!button->interactable)
            throw CommandError(command + " refused: " + o.path() + " is not interactable");
        throw CommandError(command + " refused: the Button of " + o.path() + " is disabled");
    }
    // The button may still say no after passing the checks above, so its own result decides the
    // answer.
    if (!(command == "click" ? button->click() : button->press()))
        throw CommandError(command + " refused by " + o.path());
    return kOk;
}

Json Console::slideCommand(CommandLine& line) {
    std::string path = line.need("object path");
    double v = parseNumber(line.need("slider value"), "slider value");
    line.finish("slide");
    SceneObject& o = object(path);
    auto* slider = o.getComponent<Slider>();
    if (!slider) throw CommandError(o.path() + " has no component Slider");
    // As the player's drag: refused where a finger could not move it.
    if (!slider->slide(static_cast<float>(v))) {
        if (!o.activeInHierarchy())
            throw CommandError("slide refused: " + o.path() + " is inactive in hierarchy");
        if (!slider->interactable)
            throw CommandError("slide refused: " + o.path() + " is not interactable");
        throw CommandError("slide refused: the Slider of " + o.path() + " is disabled");
    }
    return kOk;
}

// --- reflection -------------------------------------------------------------------------------

Json Console::callCommand(CommandLine& line) {
    std::string path = line.need("object path");
    std::string typeName = line.need("component");
    std::string methodName = line.need("method");
    std::string argText = line.rest();
    SceneObject& o = object(path);
    Component& c = component(o, typeName);
    const MethodInfo* m = c.type().method(methodName);
    if (!m)
        throw CommandError(typeName + " has no method " + methodName +
                           " (methods: " + methodNames(c.type()) + ")");

    const std::string what = typeName + "." + methodName;
    Json value;  // what parseArg reads for the method's kind
    // An argument given to a method without one is an error and is not silently dropped.
    if (m->arg == ArgKind::None) {
        if (!argText.empty())
            throw CommandError(what + " takes no argument, got '" + argText + "'");
    } else {
        if (argText.empty())
            throw CommandError(what + " needs an argument of type " + argKindName(m->arg));
        // The argument text gets a CommandLine of its own, so it follows the same quoting rules
        // and arg.finish below can refuse leftover words.
        CommandLine arg(argText);
        switch (m->arg) {
            case ArgKind::Int: value = parseInt(arg.need("argument"), what + " argument"); break;
            case ArgKind::Float: {
                double v = parseNumber(arg.need("argument"), what + " argument");
                // Caught here while the value is still a double: 1e39 is a valid double but above
                // the largest float, about 3.4e38.
                if (std::fabs(v) > std::numeric_limits<float>::max())
                    throw CommandError(what + " argument " + std::to_string(v) +
                                       " is outside float range");
                value = v;
                break;
            }
            case ArgKind::Bool:
                value = onOff(arg.need("argument"), "true", "false", what + " argument");
                break;
            case ArgKind::String:
                // A quoted string, or the rest of the line as typed.
                value = argText.front() == '"' ? arg.need("argument") : arg.rest();
                break;
            case ArgKind::Object: {
                std::string p = arg.need("argument");
                // The word null leaves value as JSON null, which stands for "no object". Any other
                // word must resolve now; object is called only for the error it throws, and the
                // path itself is passed on to parseArg.
                if (p == "null") break;
                object(p);
                value = p;
                break;
            }
            case ArgKind::None: break;
        }
        arg.finish(what + " argument");
    }
    Arg parsed;
    try {
        parsed = parseArg(m->arg, ih::Json(value), world_);
    } catch (const FieldError& e) {
        throw CommandError("bad argument for " + what + ": " + e.what());
    }
    try {
        m->call(c, parsed);
    } catch (const std::exception& e) {
        // The fault is reported to the world as well as answered, so it is recorded there even
        // when the script ignores the answer.
        world_.reportFault(c, m->name.c_str(), e.what());
        throw CommandError(what + " on " + o.path() + " failed: " + e.what());
    }
    return kOk;
}

// With a path alone it answers a summary of the object. With a field it reads the whole field as
// JSON through reflection, then narrows that value one step at a time.
Json Console::getCommand(CommandLine& line) {
    std::string path = line.need("object path");
    auto fieldText = line.word();
    line.finish("get");
    SceneObject& o = object(path);
    if (!fieldText) {
        Json comps = Json::array();
        // Destroyed components can still be in the list, so they are filtered out here.
        for (auto& c : o.components())
            if (!c->destroyed()) comps.push_back(c->typeName());
        return {{"path", o.path()},
                {"name", o.name()},
                {"tag", o.tag()},
                {"activeSelf", o.activeSelf()},
                {"activeInHierarchy", o.activeInHierarchy()},
                {"position", vec3(o.position())},
                {"rotation", vec3(o.eulerAngles())},
                {"components", comps}};
    }
    FieldPath fp = parseFieldPath(*fieldText);
    Component& c = component(o, fp.component);
    const FieldInfo* f = c.type().field(fp.field);
    if (!f)
        throw CommandError(fp.component + " has no field " + fp.field +
                           " (fields: " + fieldNames(c.type()) + ")");
    Json value = f->get(c, world_.writeContext());
    // Grows with each step, so an error names the exact place reached. For items[3] on a
    // three-element array the message is "index 3 outside Comp.items (3 elements)".
    std::string where = fp.component + "." + fp.field;
    for (auto& step : fp.steps) {
        if (auto* index = std::get_if<size_t>(&step)) {
            if (!value.is_array()) throw CommandError(where + " is not an array");
            if (*index >= value.size())
                throw CommandError("index " + std::to_string(*index) + " outside " + where + " (" +
                                   std::to_string(value.size()) + " elements)");
            // The element lives inside value, so it is copied out before the assignment replaces
            // its owner.
            value = Json(value[*index]);
            where += "[" + std::to_string(*index) + "]";
        } else {
            const std::string& name = std::get<std::string>(step);
            if (!value.is_object()) throw CommandError(where + " is not a record");
            auto it = value.find(name);
            if (it == value.end()) throw CommandError(where + " has no field " + name);
            value = Json(*it);
            where += "." + name;
        }
    }
    return {{"value", value}};
}

Json Console::setCommand(CommandLine& line) {
    std::string path = line.need("object path");
    std::string fieldText = line.need("COMPONENT.FIELD");
    std::string jsonText = line.rest();
    if (jsonText.empty()) throw CommandError("set needs a JSON value");
    SceneObject& o = object(path);
    FieldPath fp = parseFieldPath(fieldText);
    // Steps are for reading only: a single element or member cannot be written, so a script has to
    // send the whole field.
    if (!fp.steps.empty()) throw CommandError("set takes a whole field, got '" + fieldText + "'");
    Component& c = component(o, fp.component);
    const FieldInfo* f = c.type().field(fp.field);
    if (!f)
        throw CommandError(fp.component + " has no field " + fp.field +
                           " (fields: " + fieldNames(c.type()) + ")");
    // With exceptions turned off a parse error yields a discarded value, which is turned into a
    // message quoting the input. Text values therefore need their JSON quotes.
    ih::Json value = ih::Json::parse(jsonText, nullptr, false);
    if (value.is_discarded()) throw CommandError("not JSON: " + jsonText);
    ReadContext ctx = world_.readContext();
    try {
        f->set(c, value, ctx);
    } catch (const FieldError& e) {
        throw CommandError("bad value for " + fp.component + "." + fp.field + " (" + f->kind +
                           "): " + e.what());
    }
    return kOk;
}

Json Console::moveCommand(CommandLine& line) {
    std::string path = line.need("object path");
    float x = static_cast<float>(parseNumber(line.need("x"), "x"));
    float y = static_cast<float>(parseNumber(line.need("y"), "y"));
    float z = static_cast<float>(parseNumber(line.need("z"), "z"));
    line.finish("move");
    // Reached only after all three numbers have parsed and the line has ended, so a bad z leaves
    // the object where it was.
    object(path).setPosition(Vec3(x, y, z));
    return kOk;
}

Json Console::findCommand(CommandLine& line) {
    std::string typeName = line.need("component");
    line.finish("find");
    const TypeInfo* type = Registry::find(typeName);
    if (!type) throw CommandError("unknown component " + typeName);
    Json paths = Json::array();
    const SceneObject* last = nullptr;
    for (Component* c : world_.findObjectsOfType(*type, true)) {
        // An object with several matching components is listed once. This compares with the
        // previous entry only, so it relies on components of one object arriving next to each
        // other.
        if (&c->object() == last || c->object().destroyed()) continue;
        last = &c->object();
        paths.push_back(last->path());
    }
    return {{"paths", paths}};
}

Json Console::findtagCommand(CommandLine& line) {
    std::string tag = line.need("tag");
    line.finish("findtag");
    Json paths = Json::array();
    // Tags are compared exactly. No match gives an empty list, not an error.
    world_.forEachObject([&](SceneObject& o) {
        if (!o.destroyed() && o.tag() == tag) paths.push_back(o.path());
    });
    return {{"paths", paths}};
}

Json Console::prefCommand(CommandLine& line) {
    std::string key = line.need("pref key");
    auto valueText = line.word();
    line.finish("pref");
    if (key.empty() || key.size() > 256) throw CommandError("pref keys are 1..256 characters");
    Prefs& prefs = world_.prefs();
    // "present" lets a script tell a key that was never stored from one that was, which the value
    // alone does not show.
    if (!valueText) return {{"value", prefs.getInt(key)}, {"present", prefs.hasKey(key)}};
    prefs.setInt(key, parseInt(*valueText, "pref value"));
    if (!prefs.hasKey(key)) throw CommandError("the store refused key '" + key + "' (see log)");
    // Between frames no frame end would make it durable; a killed run keeps it.
    prefs.flush();
    return kOk;
}

Json Console::prefsCommand(CommandLine& line) {
    line.finish("prefs");
    // The keys come sorted and unique: appended as they are, since the ordered
    // object's own insert looks each key up first (quadratic over a big store).
    Json all = Json::object();
    // get_ref needs a value that already holds an object and throws otherwise, so all starts as
    // Json::object() and not as null.
    auto& entries = all.get_ref<Json::object_t&>();
    const auto stored = world_.prefs().all();
    entries.reserve(stored.size());
    // Naming Container reaches the vector underneath the ordered map and skips its key lookup.
    // Nothing here would remove a duplicate, so the uniqueness of the stored keys matters.
    for (const auto& [k, v] : stored) entries.Container::emplace_back(k, Json(v));
    Json answer = Json::object();
    // Moves the whole list instead of copying it. entries refers into all and must not be used
    // after this.
    answer.get_ref<Json::object_t&>().Container::emplace_back("prefs", std::move(all));
    return answer;
}

Json Console::staticCommand(CommandLine& line) {
    std::string text = line.need("CLASS.FIELD");
    std::string valueText = line.rest();
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        throw CommandError("expected CLASS.FIELD, got '" + text + "'");
    // Splits at the first dot and takes everything after it as the field name: "Game.score" gives
    // class "Game" and field "score".
    std::string cls = text.substr(0, dot), name = text.substr(dot + 1);
    const TypeInfo* type = Registry::find(cls);
    if (!type) throw CommandError("unknown class " + cls);
    const StaticFieldInfo* s = type->staticField(name);
    if (!s) {
        std::vector<std::string> names;
        for (auto& st : type->statics) names.push_back(st.name);
        throw CommandError(cls + " has no static field " + name + " (statics: " + joinNames(names) +
                           ")");
    }
    // No text after the name means a read; anything there is parsed as JSON and written.
    if (valueText.empty()) return {{"value", s->get()}};
    ih::Json value = ih::Json::parse(valueText, nullptr, false);
    if (value.is_discarded()) throw CommandError("not JSON: " + valueText);
    try {
        s->set(value);
    } catch (const FieldError& e) {
        throw CommandError("bad value for " + text + ": " + e.what());
    }
    return kOk;
}

Json Console::timeCommand(CommandLine& line) {
    line.finish("time");
    const Time& t = world_.time();
    Json volume = nullptr;
    volume = AudioListener::volume();
    // A negative index means the current scene has no place in the build order; it is answered as
    // null so that scripts do not mistake it for an index.
    int index = world_.scenes().currentIndex();
    return {{"timeScale", t.timeScale},
            {"time", t.time},
            {"unscaledTime", t.unscaledTime},
            {"frame", t.frameCount},
            {"scene", world_.scenes().current()},
            {"buildIndex", index < 0 ? Json(nullptr) : Json(index)},
            {"listenerVolume", volume}};
}

// Reading takes the lines out of the log, so a second log answers only what came after the first.
// The answer is an array, one object per line.
Json Console::logCommand(CommandLine& line) {
    line.finish("log");
    Json lines = Json::array();
    for (auto& l : Log::take())
        lines.push_back({{"level", logLevelName(l.level)}, {"text", l.text}});
    return lines;
}

// --- application, input, device ------------------------------------------------------------------

Json Console::appCommand(CommandLine& line) {
    std::string what = line.need("pause or resume");
    line.finish("app");
    // "pause" maps to true and "resume" to false.
    world_.applicationPause(onOff(what, "pause", "resume", "app"));
    return kOk;
}

Json Console::axisCommand(CommandLine& line) {
    std::string name = line.need("axis name");
    double v = parseNumber(line.need("axis value"), "axis value");
    line.finish("axis");
    auto* input = world_.findService<Input>();
    // A world may run without an input service; that is answered as an error and not ignored.
    if (!input) throw CommandError("axis: no input service in this world");
    input->setAxis(name, static_cast<float>(v));
    return kOk;
}

Json Console::keyCommand(CommandLine& line) {
    std::string name = line.need("key name");
    bool down = onOff(line.need("down or up"), "down", "up", "key");
    line.finish("key");
    auto* input = world_.findService<Input>();
    if (!input) throw CommandError("key: no input service in this world");
    input->setKey(name, down);
    return kOk;
}

// Each setting reads its own words, ends the line and checks ranges before it touches the device,
// so a rejected command changes nothing.
Json Console::deviceCommand(CommandLine& line) {
    std::string what = line.need("device setting");
    // The cast gives null both when the world has no Device service and when its device is of
    // another kind, so one test covers the two cases.
    auto* device = dynamic_cast<HeadlessDevice*>(world_.findService<Device>());
    if (!device) throw CommandError("device: this world's device cannot be set from the console");
    if (what == "memory") {
        int mb = parseInt(line.need("memory in MB"), "memory");
        line.finish("device memory");
        if (mb <= 0) throw CommandError("memory must be a positive number of MB");
        device->setMemoryMB(mb);
    } else if (what == "screen") {
        int w = parseInt(line.need("screen width"), "screen width");
        int h = parseInt(line.need("screen height"), "screen height");
        line.finish("device screen");
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
            throw CommandError("screen size must be 1..16384 each way");
        device->setScreen(w, h);
    } else if (what == "platform") {
        bool android = onOff(line.need("platform"), "android", "desktop", "platform");
        line.finish("device platform");
        device->setPlatform(android ? Platform::Android : Platform::Desktop);
    } else if (what == "network") {
        bool on = onOff(line.need("network state"), "on", "off", "network");
        line.finish("device network");
        device->setNetwork(on);
        // The platform services ask their own reachability; both tell the same.
        if (auto* net = world_.findService<SimulatedNetwork>()) net->setReachable(on);
    } else {
        throw CommandError("unknown device setting '" + what +
                           "' (memory, screen, platform, network)");
    }
    return kOk;
}

// Sets both flags: quit_ ends the loop in run, and world_.quit tells the game itself.
Json Console::quitCommand(CommandLine& line) {
    line.finish("quit");
    quit_ = true;
    world_.quit();
    return kOk;
}

// Runs the command for real, side effects included, and compares its answer. For "pref coins == 5"
// the separator is at 11; the answer is an object, which does not match the number 5, so its
// "value" is compared instead. A command that fails answers an "error" object, so expecting
// {"error": "..."} tests for a failure.
Json Console::assertCommand(CommandLine& line) {
    std::string text = line.rest();
    size_t eq = findEquals(text);
    if (eq == std::string::npos) throw CommandError("assert needs COMMAND... == JSON");
    std::string command = stripComment(text.substr(0, eq));
    std::string expectedText = text.substr(eq + 2);
    // answer returns nullopt for an empty line and its result is dereferenced below, so an empty
    // command must be refused first.
    if (command.empty()) throw CommandError("assert needs a command before ==");
    // Parsed before the command runs, so a typing mistake in the expected JSON does not leave the
    // command's effects behind.
    Json expected = Json::parse(expectedText, nullptr, false);
    if (expected.is_discarded()) throw CommandError("assert: not JSON after ==: " + expectedText);
    // The command part holds no "==" of its own, so an assert never nests.
    std::optional<Json> actual = answer(command);
    // The whole answer, or its "value" (get, pref, static) when that is what was meant.
    bool ok = matches(*actual, expected) || (actual->is_object() && actual->contains("value") &&
                                             matches((*actual)["value"], expected));
    if (!ok)
        throw CommandError("assert failed: " + command + " answered " + shortDump(*actual) +
                           ", expected " + shortDump(expected));
    return kOk;
}

}  // namespace ih::console
