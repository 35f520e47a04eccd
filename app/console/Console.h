#pragma once
// The line-based console through which tests, tools and level designers drive
// the game: one command a line, one JSON answer a line. docs/console.md lists
// every command and its answer; keep them backward compatible.
//
// Commands run between frames. Those that run frames (scene, frames, seconds)
// call World::frame with the console's frame time (dt, 1/60 s unless set).
//
// Every command is one row of Console::commands() (Console.cpp): its name, how
// it is written, what it does, and its handler. The dispatch, `help`, the
// program's --help and the summary table of docs/console.md all come from it
// (tests/app checks the page against it).

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/console/CommandLine.h"

namespace ih {
class World;
class SceneObject;
class Component;
}  // namespace ih

namespace ih::console {

// Answers keep their keys in the order written ("path" before "name" ...).
using Json = nlohmann::ordered_json;

class Console {
public:
    using Handler = Json (Console::*)(CommandLine&);
    struct Command {
        std::string_view name;
        std::string_view usage;  // the words after the name, as --help shows them
        std::string_view does;   // one line
        Handler run;
    };
    /// Every command, in the order docs/console.md lists them.
    static std::span<const Command> commands();

    explicit Console(World& world);

    /// The answer to one line: {"ok": true}, a query's JSON, or {"error": "..."};
    /// nullopt for a blank or comment line.
    std::optional<Json> answer(std::string_view line);

    /// Answers every line of `in` on `out`, one JSON line each, until the input
    /// ends or the game quits. With `strict` the first error ends the run.
    /// Returns the exit status: 0, or 2 after an error in strict mode.
    int run(std::istream& in, std::ostream& out, bool strict);

    float frameTime() const { return dt_; }
    bool quitRequested() const;

private:
    Json execute(CommandLine& line);

    Json sceneCommand(CommandLine& line);
    Json framesCommand(CommandLine& line);
    Json secondsCommand(CommandLine& line);
    Json dtCommand(CommandLine& line);
    Json clickCommand(CommandLine& line) { return buttonCommand("click", line); }
    Json pressCommand(CommandLine& line) { return buttonCommand("press", line); }
    Json releaseCommand(CommandLine& line) { return buttonCommand("release", line); }
    Json buttonCommand(const std::string& command, CommandLine& line);
    Json slideCommand(CommandLine& line);
    Json callCommand(CommandLine& line);
    Json getCommand(CommandLine& line);
    Json setCommand(CommandLine& line);
    Json moveCommand(CommandLine& line);
    Json findCommand(CommandLine& line);
    Json findtagCommand(CommandLine& line);
    Json prefCommand(CommandLine& line);
    Json prefsCommand(CommandLine& line);
    Json staticCommand(CommandLine& line);
    Json timeCommand(CommandLine& line);
    Json logCommand(CommandLine& line);
    Json appCommand(CommandLine& line);
    Json axisCommand(CommandLine& line);
    Json keyCommand(CommandLine& line);
    Json deviceCommand(CommandLine& line);
    Json quitCommand(CommandLine& line);
    Json assertCommand(CommandLine& line);
    Json helpCommand(CommandLine& line);

    SceneObject& object(const std::string& path) const;
    Component& component(SceneObject& object, const std::string& typeName) const;
    void runFrames(long long count);

    World& world_;
    float dt_ = 1.f / 60.f;
    bool quit_ = false;
};

/// The commands for --help: one "  NAME USAGE  does" line each.
std::string commandSummaryText();
/// The summary table of docs/console.md, between its markers, as Markdown.
std::string commandSummaryMarkdown();

/// Whether a console answer matches what an `assert` expects: objects match
/// when every expected key matches (extra keys are fine), arrays element by
/// element, numbers within 1e-4 (relative above 1), an "error" text when the
/// expected text is part of it, everything else by equality.
bool matches(const Json& actual, const Json& expected);

/// Numbers that are exactly a float written the short way (0.1, not
/// 0.10000000149011612), so answers read as the values were typed.
Json tidy(Json value);

}  // namespace ih::console
