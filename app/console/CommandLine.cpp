/*
 * Cleans and splits console lines, and parses their numbers. stripComment() removes a trailing
 * comment; a CommandLine then moves one position through the text as word(), need() and rest()
 * consume it, and finish() rejects leftovers. Bad input is thrown as CommandError. CommandLine
 * holds a view, so the text it was given must outlive it.
 */
#include "app/console/CommandLine.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Charconv.h"

namespace ih::console {

namespace {
// '\r' counts as blank so that scripts with Windows line endings leave nothing on the last word.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// Index just past the closing quote of the string starting at `open`, or npos.
size_t closingQuote(std::string_view s, size_t open) {
    for (size_t i = open + 1; i < s.size(); ++i) {
        // Skips the escaped character, so in "a\"b" the inner quote does not close the string.
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}
}  // namespace

std::string stripComment(std::string_view line) {
    size_t end = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // A quote opens a string even in mid-word, which protects a '#' inside raw JSON. Stepping
        // to close - 1 lets the loop's increment land just past the quote.
        if (c == '"') {
            size_t close = closingQuote(line, i);
            if (close == std::string_view::npos) break;  // CommandLine reports it
            i = close - 1;
        } else if (c == '#' && (i == 0 || blank(line[i - 1]))) {
            bool firstWord = line.find_first_not_of(" \t", 0) == i;
            bool index =
                i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]));
            // "scene #2 # go" becomes "scene #2": the first '#' precedes a digit, the second does
            // not. "#2 go" is dropped whole, because a '#' in first place starts a comment even
            // before a digit.
            if (firstWord || !index) {
                end = i;
                break;
            }
        }
    }
    std::string_view kept = line.substr(0, end);
    size_t b = 0;
    while (b < kept.size() && blank(kept[b])) ++b;
    size_t e = kept.size();
    while (e > b && blank(kept[e - 1])) --e;
    return std::string(kept.substr(b, e - b));
}

void CommandLine::skipBlanks() {
    while (pos_ < text_.size() && blank(text_[pos_])) ++pos_;
}

bool CommandLine::atEnd() {
    skipBlanks();
    return pos_ >= text_.size();
}

// A quoted "" gives an empty word, distinct from nullopt at the end. The closing quote ends the
// word even without a blank after it, so "a"b reads as two words.
std::optional<std::string> CommandLine::word() {
    if (atEnd()) return std::nullopt;
    if (text_[pos_] == '"') {
        size_t close = closingQuote(text_, pos_);
        if (close == std::string_view::npos) throw CommandError("unterminated quote");
        std::string_view quoted = text_.substr(pos_, close - pos_);
        pos_ = close;
        try {
            // The quotes are kept in the slice, making it a complete JSON string whose escapes the
            // parser resolves.
            return nlohmann::json::parse(quoted).get<std::string>();
        } catch (const nlohmann::json::exception&) {
            throw CommandError("bad escape in " + std::string(quoted));
        }
    }
    size_t start = pos_;
    while (pos_ < text_.size() && !blank(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
}

std::string CommandLine::need(std::string_view what) {
    auto w = word();
    if (!w) throw CommandError("missing " + std::string(what));
    return *w;
}

// Quotes and escapes stay as typed, since the caller may parse the text as JSON.
std::string CommandLine::rest() {
    skipBlanks();
    std::string_view r = text_.substr(pos_);
    pos_ = text_.size();
    while (!r.empty() && blank(r.back())) r.remove_suffix(1);
    return std::string(r);
}

void CommandLine::finish(std::string_view command) {
    if (!atEnd()) throw CommandError("unexpected '" + rest() + "' after " + std::string(command));
}

int parseInt(std::string_view text, std::string_view what) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested first so that 99999999999 is reported as too large rather than as not an integer.
    if (ec == std::errc::result_out_of_range)
        throw CommandError(std::string(what) + " " + std::string(text) +
                           " is outside 32-bit range");
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw CommandError(std::string(what) + " must be an integer, got '" + std::string(text) +
                           "'");
    return value;
}

double parseNumber(std::string_view text, std::string_view what) {
    double value = 0;
    auto [end, ec] = ih::fromChars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
        !std::isfinite(value))
        throw CommandError(std::string(what) + " must be a number, got '" + std::string(text) +
                           "'");
    return value;
}

}  // namespace ih::console
