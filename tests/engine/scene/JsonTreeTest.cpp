// The loader's document must hold exactly what nlohmann::json would: the same values
// of the same kinds (an unsigned integer stays unsigned, the last of repeated keys
// wins, members in key order), and a broken file must give the very same message.

#include "engine/scene/JsonTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/JsonText.h"

namespace ih {
namespace {

using nlohmann::json;

// Equal values and equal kinds all the way down: json's == calls 1 and 1u equal.
::testing::AssertionResult same(const json& got, const json& want, const std::string& at = "") {
    // Kinds are settled first, so the code below can treat both sides as the same sort of value.
    if (got.type() != want.type() || got.is_number_unsigned() != want.is_number_unsigned() ||
        got.is_number_integer() != want.is_number_integer())
        return ::testing::AssertionFailure()
               << "at '" << at << "': " << got.type_name() << " " << got.dump() << " vs "
               << want.type_name() << " " << want.dump();
    if (got.is_structured()) {
        // Once the sizes agree, neither the shared index nor the two iterators moved in step can
        // run past the end of the other side.
        if (got.size() != want.size())
            return ::testing::AssertionFailure() << "at '" << at << "': sizes differ";
        if (got.is_array()) {
            for (size_t i = 0; i < got.size(); ++i)
                if (auto r = same(got[i], want[i], at + "/" + std::to_string(i)); !r) return r;
        } else {
            // This json type keeps object members sorted by key, so both walks follow the same
            // order and a differing key means a different set of members, not a different order in
            // the text.
            auto g = got.begin();
            for (auto w = want.begin(); w != want.end(); ++w, ++g) {
                if (g.key() != w.key())
                    return ::testing::AssertionFailure()
                           << "at '" << at << "': key " << g.key() << " vs " << w.key();
                if (auto r = same(g.value(), w.value(), at + "/" + w.key()); !r) return r;
            }
        }
    } else if (got != want || got.dump() != want.dump()) {
        // The printed forms are compared as well as the values because == alone misses some
        // differences: 0.0 and -0.0 are equal but print differently.
        return ::testing::AssertionFailure()
               << "at '" << at << "': " << got.dump() << " vs " << want.dump();
    }
    return ::testing::AssertionSuccess();
}

// Binary mode keeps line endings as they are on disk, so the parsers see the file's own bytes. A
// file that can't be opened reads as an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Either leaves the choice of parser unchecked; the value read is still compared.
enum class Path { Fast, Nlohmann, Either };

struct ValueCase {
    const char* text;
    Path path;  // read by the document's own parser, or handed to nlohmann
};

TEST(JsonTree, HoldsWhatNlohmannHolds) {
    const ValueCase cases[] = {
        {R"({"name": "A", "children": [{"name": "B", "position": [1, -2, 3.5]}]})", Path::Fast},
        {R"({"z": 1, "a": 2, "m": {"y": true, "b": false}})", Path::Fast},  // members sorted
        {R"({"k": 1, "j": 0, "k": 2, "k": 3})", Path::Fast},                // the last "k" wins
        {R"({"": null, "a": {}, "b": [], "c": [[]], "d": [{}]})", Path::Fast},
        {R"(["a\"b", "\\", "\/", "\b\f\n\r\t", "tail\\"])", Path::Fast},
        {R"({"key \"q\"": "v", "key": "w"})", Path::Fast},
        {R"([0, -0, 7, -7, 18446744073709551615, -9223372036854775808])", Path::Fast},
        {R"([1.5, -0.25, 1e3, 1E+2, 2e-3, 0.1, 123456789.125, 5e-324])", Path::Fast},
        {" \t\r\n[true ,false, null ] \n", Path::Fast},
        {"42", Path::Fast},
        {R"("just text")", Path::Fast},
        // Left to nlohmann, read the same all the same.
        {R"(["\u00e9\u20ac", "\ud83d\ude00", "\u0041"])", Path::Nlohmann},
        {"[\"caf\xc3\xa9\", \"\xe2\x82\xac\"]", Path::Nlohmann},
        {"[18446744073709551616, -9223372036854775809]", Path::Nlohmann},  // become floats
        {"[1e-400]", Path::Either},  // from_chars leaves it to nlohmann, strtod reads it
        {"\xef\xbb\xbf{\"bom\": 1}", Path::Nlohmann},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto doc = JsonDocument::parse(c.text, "t.json", 256);
        if (c.path != Path::Either) {
            EXPECT_EQ(doc->fast(), c.path == Path::Fast);
        }
        EXPECT_TRUE(same(doc->root().toJson(), json::parse(c.text)));
    }
}

TEST(JsonTree, FindsMembersAndReadsValuesInPlace) {
    const auto doc = JsonDocument::parse(
        R"({"name": "Car", "n": 3, "u": -2, "f": 0.5, "on": true, "list": [1, 2], "name": "Cab"})",
        "t.json", 8);
    const JsonNode& root = doc->root();
    ASSERT_TRUE(root.isObject());
    // An ASSERT and not an EXPECT, since the next line dereferences the result and the test must
    // stop here if it is null.
    ASSERT_NE(root.find("name"), nullptr);
    EXPECT_EQ(root.find("name")->text(), "Cab");
    EXPECT_EQ(root.find("missing"), nullptr);
    // Seven members are written but "name" appears twice, so six remain, and the repeated one
    // holds the later "Cab".
    EXPECT_EQ(root.members().size(), 6u);
    // The three numbers are written as an unsigned integer, a negative integer and a fraction;
    // asFloat() has to convert from each of these kinds.
    EXPECT_FLOAT_EQ(root.find("n")->asFloat(), 3.f);
    EXPECT_FLOAT_EQ(root.find("u")->asFloat(), -2.f);
    EXPECT_FLOAT_EQ(root.find("f")->asFloat(), 0.5f);
    EXPECT_TRUE(root.find("on")->isBool() && root.find("on")->boolean());
    EXPECT_EQ(root.find("list")->items().size(), 2u);
    // Lookups on the wrong kind answer empty instead of reading the wrong union member.
    EXPECT_EQ(root.find("n")->find("x"), nullptr);
    EXPECT_TRUE(root.find("n")->items().empty());
    EXPECT_TRUE(root.find("list")->members().empty());
    EXPECT_EQ(root.find("on")->text(), "");
}

TEST(JsonTree, BrokenTextGetsParseJsonTextsMessage) {
    // Two sorts of deep text: 300 balanced brackets are well formed but exceed the limit of 256,
    // while 20 are within it and fail only at the stray brace. The message must match for the
    // limit as well as for the syntax.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string deepThenBroken = std::string(20, '[') + "}" + std::string(20, ']');
    const std::string cases[] = {
        "",
        "   ",
        "{",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({a: 1})",
        R"(["unterminated)",
        "[\"tab\there\"]",
        "[01]",
        "[1.]",
        "[-]",
        "[.5]",
        "[1e]",
        "[tru]",
        "[nul]",
        "[1] [2]",
        "[1e400]",
        R"(["\x"])",
        R"(["\u12"])",
        "[\"\xff\"]",
        "{\"a\": [1, 2}",
        deep,
        deepThenBroken,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Both stay empty unless the matching call throws, so an empty string means that the text
        // was accepted.
        std::string want, got;
        try {
            parseJsonText(text, "scenes/T.json", 256);
        } catch (const SceneError& e) {
            want = e.what();
        }
        try {
            JsonDocument::parse(text, "scenes/T.json", 256);
        } catch (const SceneError& e) {
            got = e.what();
        }
        // Without this check, text that both parsers accept would pass as two equal empty strings.
        // With it, the equality below also requires that JsonDocument refuses the text.
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(got, want);
    }
}

// The game's files must take the fast parser (or the load is slow again) and hold what
// nlohmann reads from them; the broken corpus must be read, or refused, the same way.
TEST(JsonTree, GameFilesAndTheCorpusReadAsNlohmannReadsThem) {
    size_t files = 0;
    for (const char* dir : {IH_ASSETS_DIR "/scenes", IH_ASSETS_DIR "/prefabs"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            SCOPED_TRACE(entry.path().string());
            const std::string text = readAll(entry.path());
            const auto doc = JsonDocument::parse(text, "f.json", 256);
            EXPECT_TRUE(doc->fast());
            EXPECT_TRUE(same(doc->root().toJson(), json::parse(text)));
            ++files;
        }
    }
    // Guards against a wrong or nearly empty directory, where the loop above would pass having
    // compared little or nothing.
    EXPECT_GT(files, 5u);
    for (const char* dir : {IH_CORPUS_DIR, IH_CORPUS_DIR "/assets/prefabs"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            SCOPED_TRACE(entry.path().string());
            const std::string text = readAll(entry.path());
            std::string want, got;
            json value;
            try {
                value = parseJsonText(text, "c.json", 256);
            } catch (const SceneError& e) {
                want = e.what();
            }
            try {
                const auto doc = JsonDocument::parse(text, "c.json", 256);
                // `value` holds a parsed result only if parseJsonText() did not throw, so the
                // trees are compared in that case alone.
                if (want.empty()) {
                    EXPECT_TRUE(same(doc->root().toJson(), value));
                }
            } catch (const SceneError& e) {
                got = e.what();
            }
            // Covers the mixed outcomes too: if one parser refuses a file that the other accepts,
            // one string is empty and the other is not. If both accept it, both are empty and the
            // tree comparison above has decided.
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
}  // namespace ih
