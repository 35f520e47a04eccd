/*
 * Writes fatal errors to text files and can take over the process's terminate handler to catch
 * uncaught exceptions. One reporter at a time owns that handler through gFatalReporter;
 * onTerminate passes it the current exception, reportUncaught turns that into text and reportFatal
 * writes it to a new file. Non-fatal errors are only kept in memory. The dependency check is
 * separate and answers from the worker after a delay.
 */
#include "engine/services/ads/CrashReporter.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"

namespace ih {

namespace {

// The reporter that owns the terminate handler, if any.
std::atomic<FileCrashReporter*> gFatalReporter{nullptr};
// The handler that was in place before ours, put back when the owning reporter switches off.
std::terminate_handler gPreviousHandler = nullptr;

// An exception_ptr cannot be inspected directly, so it is rethrown here to reach what(). Null
// means terminate was called with no exception in flight.
std::string describe(std::exception_ptr error) {
    if (!error) return "terminate called without an active exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// A terminate handler must not return, so this aborts whether or not a report was made.
[[noreturn]] void onTerminate() {
    if (FileCrashReporter* r = gFatalReporter.load()) r->reportUncaught(std::current_exception());
    std::abort();
}

}  // namespace

const char* dependencyStatusName(DependencyStatus status) {
    return status == DependencyStatus::Available ? "Available" : "Unavailable";
}

std::filesystem::path FileCrashReporter::defaultDirectory() {
    // Unset, empty or relative values are passed over: XDG_DATA_HOME falls back to HOME, and HOME
    // to "crashes" under the working directory. A HOME of /home/u gives
    // /home/u/.local/share/ironhorse/crashes.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "ironhorse" / "crashes";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::filesystem::path base(home);
        if (base.is_absolute()) return base / ".local" / "share" / "ironhorse" / "crashes";
    }
    return "crashes";
}

FileCrashReporter::FileCrashReporter(FileCrashReporterConfig config)
    : config_(std::move(config)),
      directory_(config_.directory.empty() ? defaultDirectory() : config_.directory) {}

// Gives up the terminate handler first, so that gFatalReporter does not keep pointing at a
// destroyed reporter.
FileCrashReporter::~FileCrashReporter() {
    setReportUncaughtExceptionsAsFatal(false);
    worker_.stop();
}

void FileCrashReporter::setDependencies(DependencyStatus status) {
    std::lock_guard lock(mutex_);
    config_.dependencies = status;
}

void FileCrashReporter::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // The status is copied when the check is asked for; a setDependencies during the delay does
    // not change the answer.
    DependencyStatus status;
    {
        std::lock_guard lock(mutex_);
        status = config_.dependencies;
    }
    worker_.post(config_.delaySeconds, [status, done = std::move(done)] {
        if (done) done(status);
    });
}

void FileCrashReporter::setReportUncaughtExceptionsAsFatal(bool on) {
    fatalOn_.store(on);
    if (on) {
        FileCrashReporter* expected = nullptr;
        // Succeeds only when no reporter owns the handler. A second reporter leaves it alone, yet
        // its own fatalOn_ is set, so calling its reportUncaught directly still writes a report.
        if (gFatalReporter.compare_exchange_strong(expected, this))
            gPreviousHandler = std::set_terminate(onTerminate);
    } else {
        FileCrashReporter* expected = this;
        // Only the owner restores the old handler; for any other reporter, or when already off,
        // this does nothing.
        if (gFatalReporter.compare_exchange_strong(expected, nullptr))
            std::set_terminate(gPreviousHandler);
    }
}

void FileCrashReporter::recordNonFatal(const std::string& error) {
    std::lock_guard lock(mutex_);
    nonFatal_.push_back(error);
}

bool FileCrashReporter::reportUncaught(std::exception_ptr error) {
    if (!fatalOn_.load()) return false;
    reportFatal(describe(error));
    return true;
}

void FileCrashReporter::reportFatal(const std::string& error) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        logError("crash report not written: cannot create {}: {}", directory_.string(),
                 ec.message());
        return;
    }
    // Limits the directory to its owner. The result in ec is not checked, so a failure here does
    // not stop the report.
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, ec);

    const std::time_t now = std::time(nullptr);
    // UTC, to match the Z at the end of the time written in the report.
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    char iso[32];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &utc);

    const std::string body =
        fmt::format("ironhorse fatal error\ntime: {}\nerror: {}\n", iso, error);
    // O_EXCL|O_NOFOLLOW: never follow or overwrite something planted under our name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The stamp has a resolution of one second, so the sequence number tells reports within it
        // apart. It moves on with every attempt: if the name ending in 7 exists, the next try ends
        // in 8.
        const auto file = directory_ / fmt::format("crash-{}-{}.txt", stamp, sequence_++);
        const int fd =
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a name clash is worth another try; other errors would most likely repeat, so
            // they end the report.
            if (errno == EEXIST) continue;
            logError("crash report not written to {}", file.string());
            return;
        }
        size_t written = 0;
        while (written < body.size()) {
            // write() may take fewer bytes than offered. If 50 of 80 are taken, the next pass
            // offers the remaining 30 from offset 50.
            const ssize_t n = ::write(fd, body.data() + written, body.size() - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        ::close(fd);
        files_.push_back(file);
        return;
    }
}

std::vector<std::string> FileCrashReporter::nonFatalReports() const {
    std::lock_guard lock(mutex_);
    return nonFatal_;
}

std::vector<std::filesystem::path> FileCrashReporter::fatalReportFiles() const {
    std::lock_guard lock(mutex_);
    return files_;
}

}  // namespace ih
