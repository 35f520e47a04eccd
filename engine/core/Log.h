#pragma once
// The engine log: debug, warning and error lines, written to stderr and kept in a
// capture buffer that the console ("log") and the tests read. The game's own texts
// go through here exactly as written, with no prefix added to the captured text.

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <vector>

namespace ih {

enum class LogLevel { Debug, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void write(LogLevel level, std::string text);

    /// Lines captured since the last take, oldest first; the buffer is emptied.
    static std::vector<LogLine> take();
    /// Lines captured since the last take, without emptying the buffer.
    static std::vector<LogLine> peek();
    static void clear();

    /// Whether lines also go to stderr (tests and benchmarks turn it off).
    static void setEcho(bool echo);
    static void setEchoLevel(LogLevel minimum);

private:
    static std::mutex mutex_;
    static std::vector<LogLine> lines_;
    static bool echo_;
    static LogLevel echoLevel_;
};

template <class... Args>
void logDebug(fmt::format_string<Args...> f, Args&&... args) {
    Log::write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void logWarning(fmt::format_string<Args...> f, Args&&... args) {
    Log::write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void logError(fmt::format_string<Args...> f, Args&&... args) {
    Log::write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace ih
