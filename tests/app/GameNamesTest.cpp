// The app knows the game only through game/Game.h: no string in app/ may name
// a game component, method or static field, or one of the game's scenes. The
// names come from the registry itself (every type the game registers beyond
// the engine's and the console's), so a new game component is checked the day
// it is registered.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/Boot.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Game.h"
#include "tests/support/TestMain.h"

namespace ih::test {
namespace {

struct Literal {
    std::string text;
    int line;
};

/// The string literals of a C++ source, raw strings included, comments and
/// preprocessor lines (#include "...") left out.
std::vector<Literal> stringLiterals(const std::string& src) {
    std::vector<Literal> out;
    int line = 1;
    bool lineStart = true;
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            continue;
        }
        if (lineStart && c == '#') {
            while (i < src.size() && src[i] != '\n') ++i;
            --i;
            continue;
        }
        if (c != ' ' && c != '\t') lineStart = false;
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            --i;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            size_t end = src.find("*/", i + 2);
            for (size_t k = i; k < end && k < src.size(); ++k) line += src[k] == '\n';
            i = end == std::string::npos ? src.size() : end + 1;
        } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"') {
            size_t open = src.find('(', i + 2);
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open);
            out.push_back({src.substr(open + 1, end - open - 1), line});
            for (size_t k = i; k < end; ++k) line += src[k] == '\n';
            i = end + close.size() - 1;
        } else if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1]))) {
            // a digit separator (10'000)
        } else if (c == '"' || c == '\'') {
            std::string text;
            size_t k = i + 1;
            for (; k < src.size() && src[k] != c; ++k) {
                if (src[k] == '\\') ++k;
                text += src[k];
            }
            if (c == '"') out.push_back({text, line});
            i = k;
        }
    }
    return out;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

/// Whether `name` stands in `text` as a whole word.
bool hasWord(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const bool before = at == 0 || !isWordChar(text[at - 1]);
        const size_t after = at + name.size();
        if (before && (after == text.size() || !isWordChar(text[after]))) return true;
    }
    return false;
}

/// Type, method and static field names of every registered type.
std::set<std::string> namesOf(const std::vector<const TypeInfo*>& types) {
    std::set<std::string> names;
    for (const TypeInfo* t : types) {
        names.insert(t->name);
        for (const auto& m : t->methods) names.insert(m.name);
        for (const auto& s : t->statics) names.insert(s.name);
    }
    return names;
}

TEST(GameNames, TheLiteralScannerSeesEveryKindOfString) {
    const auto found = stringLiterals(
        "#include \"Hidden.h\"\n// \"comment\"\nf(\"plain \\\"q\\\"\", 'x', 10'000);\n"
        "/* \"block\" */ g(R\"x(raw \"text\")x\", \"last\");\n");
    std::vector<std::string> texts;
    for (const Literal& l : found) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"plain \"q\"", "raw \"text\"", "last"}));
    EXPECT_EQ(found.back().line, 4);
    EXPECT_TRUE(hasWord("the scene 'MainMenu' did", "MainMenu"));
    EXPECT_FALSE(hasWord("MainMenus", "MainMenu"));
}

TEST(GameNames, NoAppSourceNamesTheGame) {
    // The engine's names (registered before the game's, tests/support/TestMain.h):
    // those the game shares are the engine's words, not the game's.
    std::vector<const TypeInfo*> engineTypes;
    for (const std::string& name : engineTypeNames()) engineTypes.push_back(Registry::find(name));
    std::set<std::string> engine = namesOf(engineTypes);
    // The console's own answer words; a game method may share one (the cargo
    // briefing's `ok`) without the app knowing the game.
    for (const char* word : {"ok", "error", "value"}) engine.insert(word);
    registerAllTypes();  // the console's own types
    std::vector<const TypeInfo*> gameTypes;
    for (const TypeInfo* t : Registry::all()) {
        if (engine.count(t->name) || t->name.rfind("Console", 0) == 0 || t->name == "ErrorScreen")
            continue;
        gameTypes.push_back(t);
    }
    ASSERT_GT(gameTypes.size(), 20u) << "the game's types did not register";
    std::set<std::string> game;
    for (const std::string& name : namesOf(gameTypes))
        if (!engine.count(name)) game.insert(name);
    for (const std::string& scene : game::sceneBuildOrder()) game.insert(scene);
    ASSERT_TRUE(game.count("Menu"));
    ASSERT_TRUE(game.count("MainMenu"));

    size_t files = 0;
    const auto app = std::filesystem::path(IH_SOURCE_DIR) / "app";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const Literal& l : stringLiterals(text.str())) {
            for (const std::string& name : game) {
                EXPECT_FALSE(hasWord(l.text, name))
                    << std::filesystem::relative(entry.path(), IH_SOURCE_DIR).string() << ":"
                    << l.line << ": \"" << l.text.substr(0, 80) << "\" names the game's " << name;
            }
        }
    }
    EXPECT_GT(files, 30u);
}

}  // namespace
}  // namespace ih::test
