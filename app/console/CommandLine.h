#pragma once
// Splitting one console line into its words.
//
// A word is a run of non-blank characters or a double-quoted string with JSON
// escapes ("Main Panel", "say \"hi\""). A comment starts at a '#' that begins
// the line or a word, unless the '#' is followed by a digit ("scene #2" names a
// build index); '#' inside quotes is text. Commands that take JSON or free text
// read the rest of the line raw.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ih::console {

/// A line the console cannot carry out; the text names what is wrong.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The line without its comment and surrounding blanks.
std::string stripComment(std::string_view line);

class CommandLine {
public:
    explicit CommandLine(std::string_view text) : text_(text) {}

    bool atEnd();
    /// The next word, unquoted; nullopt at the end. Throws CommandError on an
    /// unterminated quote.
    std::optional<std::string> word();
    /// The next word, or a CommandError saying `what` is missing.
    std::string need(std::string_view what);
    /// The rest of the line, blanks trimmed; the line is used up.
    std::string rest();
    /// Throws a CommandError when anything is left after `command`'s arguments.
    void finish(std::string_view command);

private:
    void skipBlanks();
    std::string_view text_;
    size_t pos_ = 0;
};

/// Whole-text number parsing with the console's error messages.
int parseInt(std::string_view text, std::string_view what);
double parseNumber(std::string_view text, std::string_view what);

}  // namespace ih::console
