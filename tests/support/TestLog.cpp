/*
 * Answers questions about the captured log by walking its lines once per call. Helpers built on
 * Log::peek can be combined freely in a test, while the order of those built on Log::take matters.
 */
#include "tests/support/TestLog.h"

#include "engine/core/Log.h"

namespace ih::test {

std::vector<std::string> logTexts() {
    std::vector<std::string> out;
    for (const LogLine& l : Log::peek()) out.push_back(l.text);
    return out;
}

bool logHas(std::string_view part) {
    for (const LogLine& l : Log::peek())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

bool logged(std::string_view text) {
    for (const LogLine& l : Log::peek())
        if (l.text == text) return true;
    return false;
}

std::vector<std::string> takeErrors() {
    std::vector<std::string> out;
    // take hands over lines of every level, so the ones that are not errors are lost to later
    // checks as well.
    for (const LogLine& l : Log::take())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

std::vector<std::string> takeFaults() {
    std::vector<std::string> out;
    // Chosen by wording, not by level.
    for (const LogLine& l : Log::take())
        if (l.text.find(" failed: ") != std::string::npos) out.push_back(l.text);
    return out;
}

::testing::AssertionResult noErrorLogged() {
    std::string errors;
    for (const LogLine& l : Log::peek())
        if (l.level == LogLevel::Error) errors += "\n  " + l.text;
    if (errors.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "errors logged:" << errors;
}

}  // namespace ih::test
