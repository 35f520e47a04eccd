// Splitting console lines into words, and the JSON helpers the console answers with.

#include <gtest/gtest.h>

#include "app/console/CommandLine.h"
#include "app/console/Console.h"

namespace ih::console {
namespace {

// Exercises the console's text handling with no scene or world: stripComment cuts a line down,
// CommandLine hands out its words one at a time, parseInt and parseNumber turn words into numbers,
// and matches and tidy work on the Json of answers. Each word() call moves the same CommandLine
// forward, so the order of calls inside a test matters. Malformed text throws CommandError, while
// a line that has merely run out gives nullopt.
TEST(CommandLine, StripsCommentsButKeepsIndexesAndQuotedHashes) {
    struct Case {
        const char* line;
        const char* kept;
    } cases[] = {
        {"# a whole comment", ""},
        {"   # indented comment", ""},
        {"#frames 3", ""},
        {"frames 3   # run a little", "frames 3"},
        {"frames 3 #note", "frames 3"},
        {"scene #2", "scene #2"},
        {"scene #2 # the cargo scene", "scene #2"},
        {"call /A P Say \"a # b\" # c", "call /A P Say \"a # b\""},
        {"get /A#B", "get /A#B"},
        {"  get /A  \r", "get /A"},
        {"", ""},
    };
    // The rows together fix when '#' opens a comment: at the start of a word, outside quotes and
    // with no digit after it. So "frames 3 #note" loses its tail, while "scene #2" and "/A#B" stay
    // whole.
    for (const auto& c : cases) EXPECT_EQ(stripComment(c.line), c.kept) << c.line;
}

TEST(CommandLine, SplitsWordsWithQuotesAndEscapes) {
    CommandLine line("get \"/Canvas/Main Panel\" Label.text \"say \\\"hi\\\"\"");
    EXPECT_EQ(line.word(), "get");
    EXPECT_EQ(line.word(), "/Canvas/Main Panel");
    EXPECT_EQ(line.word(), "Label.text");
    EXPECT_EQ(line.word(), "say \"hi\"");
    EXPECT_EQ(line.word(), std::nullopt);
    EXPECT_TRUE(line.atEnd());
}

TEST(CommandLine, RestKeepsTheRawTextAndFinishRefusesLeftovers) {
    CommandLine line("set /A P.numbers [1, 2,  3]  ");
    line.word();
    line.word();
    line.word();
    // The double space inside the array survives because rest() does not split into words; only
    // the outer blanks go. It also uses up the line, so finish() has nothing left to refuse.
    EXPECT_EQ(line.rest(), "[1, 2,  3]");
    EXPECT_NO_THROW(line.finish("set"));

    CommandLine extra("time now");
    extra.word();
    EXPECT_THROW(extra.finish("time"), CommandError);
}

TEST(CommandLine, UnterminatedQuoteIsAnError) {
    CommandLine line("get \"/Canvas");
    line.word();
    EXPECT_THROW(line.word(), CommandError);
}

TEST(CommandLine, NumbersAreParsedWhole) {
    EXPECT_EQ(parseInt("-12", "n"), -12);
    EXPECT_EQ(parseNumber("0.25", "n"), 0.25);
    EXPECT_EQ(parseNumber("3", "n"), 3.0);
    for (const char* bad : {"", "1.5", "12x", "abc", "+"})
        EXPECT_THROW(parseInt(bad, "n"), CommandError) << bad;
    // "1e999" has the form of a number but overflows a double, and "1.5.2" begins with a valid
    // one; both must be refused.
    for (const char* bad : {"", "x", "1e999", "nan", "1.5.2"})
        EXPECT_THROW(parseNumber(bad, "n"), CommandError) << bad;
    try {
        parseInt("99999999999", "pref value");
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_NE(std::string(e.what()).find("outside 32-bit range"), std::string::npos);
    }
}

TEST(ConsoleMatch, ComparesLikeAnAssertShould) {
    struct Case {
        const char* actual;
        const char* expected;
        bool match;
    } cases[] = {
        {R"({"value":5,"present":true})", R"({"present":true})", true},  // subset of keys
        {R"({"value":5})", R"({"value":6})", false},
        {R"([1,2,3])", R"([1,2,3])", true},
        {R"([1,2,3])", R"([1,2])", false},           // arrays match whole
        {R"(0.30000001192092896)", R"(0.3)", true},  // float noise
        {R"(1000.5)", R"(1000)", false},
        {R"("a")", R"("a")", true},
        {R"("ab")", R"("a")", false},  // plain text matches whole
        {R"({"error":"click refused: /A is not interactable"})", R"({"error":"not interactable"})",
         true},
        {R"({"ok":true})", R"({"error":"x"})", false},
        {R"(null)", R"(null)", true},
        {R"(1)", R"(true)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(Json::parse(c.actual), Json::parse(c.expected)), c.match)
            << c.actual << " vs " << c.expected;
}

TEST(ConsoleMatch, TidyWritesFloatsTheShortWay) {
    // 0.1f widened to double is 0.10000000149011612, which dump() would otherwise print in full.
    EXPECT_EQ(tidy(Json(0.1f)).dump(), "0.1");
    EXPECT_EQ(tidy(Json::array({0.25f, 1})).dump(), "[0.25,1]");
    // A double that is no float stays as it is.
    EXPECT_EQ(tidy(Json(1.0 / 3.0)).get<double>(), 1.0 / 3.0);
}

}  // namespace
}  // namespace ih::console
