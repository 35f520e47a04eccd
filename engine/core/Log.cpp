#include "engine/core/Log.h"

#include <cstdio>

namespace ih {

std::mutex Log::mutex_;
std::vector<LogLine> Log::lines_;
bool Log::echo_ = true;
LogLevel Log::echoLevel_ = LogLevel::Debug;

// The capture buffer is bounded so a game left running for hours cannot grow it
// without end; the console reads it often enough that this is never reached there.
static constexpr size_t kMaxCaptured = 20000;

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "debug";
}

void Log::write(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    if (echo_ && level >= echoLevel_) {
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), text.c_str());
    }
    if (lines_.size() >= kMaxCaptured)
        lines_.erase(lines_.begin(), lines_.begin() + kMaxCaptured / 2);
    // Room for a run's worth of lines at once: a short line logged in play (the text
    // in the string's own room) then costs no allocation.
    if (lines_.capacity() == 0) lines_.reserve(1024);
    lines_.push_back({level, std::move(text)});
}

std::vector<LogLine> Log::take() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
    out.swap(lines_);
    return out;
}

std::vector<LogLine> Log::peek() {
    std::lock_guard lock(mutex_);
    return lines_;
}

void Log::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void Log::setEcho(bool echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

void Log::setEchoLevel(LogLevel minimum) {
    std::lock_guard lock(mutex_);
    echoLevel_ = minimum;
}

}  // namespace ih
