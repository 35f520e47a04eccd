#pragma once
// The crash reporter: a dependency check, fatal reports of errors nobody caught,
// and non-fatal reports of errors the game caught and recorded.
//
// Reports hold the error's text and the time, nothing else: no environment, no
// store contents, no paths of the player's. Fatal reports are files
//   <directory>/crash-YYYYMMDD-HHMMSS-<n>.txt   (UTC time, n counts up)
// with the directory $XDG_DATA_HOME/ironhorse/crashes/ (falling back to
// ~/.local/share/ironhorse/crashes/) unless one is given. File names never come
// from outside input.
//
// THREADS. The dependency check answers on the reporter's worker thread; the
// report calls are safe from any thread.

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/ads/ServiceWorker.h"

namespace ih {

enum class DependencyStatus { Available, Unavailable };

const char* dependencyStatusName(DependencyStatus status);

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    /// From now on an uncaught error ends the process with a fatal report.
    virtual void setReportUncaughtExceptionsAsFatal(bool on) = 0;
    /// Records an error that was caught (the game goes on).
    virtual void recordNonFatal(const std::string& error) = 0;
    /// Writes a fatal report for an error that nobody caught.
    virtual void reportFatal(const std::string& error) = 0;
};

struct FileCrashReporterConfig {
    DependencyStatus dependencies = DependencyStatus::Available;
    double delaySeconds = 0.1;
    /// Empty: the user's data directory (above).
    std::filesystem::path directory;
};

class FileCrashReporter : public CrashReporter {
public:
    explicit FileCrashReporter(FileCrashReporterConfig config = {});
    ~FileCrashReporter() override;

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void setReportUncaughtExceptionsAsFatal(bool on) override;
    void recordNonFatal(const std::string& error) override;
    void reportFatal(const std::string& error) override;

    /// The report for an error that escaped to the top of the program (the app's
    /// main calls it from its last catch); false when the switch is off.
    bool reportUncaught(std::exception_ptr error);

    /// What the next dependency check answers (tests and the console).
    void setDependencies(DependencyStatus status);
    bool fatalReportsOn() const { return fatalOn_.load(); }
    std::vector<std::string> nonFatalReports() const;
    /// The files written so far in this run.
    std::vector<std::filesystem::path> fatalReportFiles() const;
    const std::filesystem::path& directory() const { return directory_; }
    void waitIdle() { worker_.waitIdle(); }

    /// $XDG_DATA_HOME/ironhorse/crashes (an absolute XDG_DATA_HOME only), else
    /// $HOME/.local/share/ironhorse/crashes, else a relative "crashes".
    static std::filesystem::path defaultDirectory();

private:
    FileCrashReporterConfig config_;
    std::filesystem::path directory_;
    std::atomic<bool> fatalOn_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> nonFatal_;
    std::vector<std::filesystem::path> files_;
    int sequence_ = 0;
    ServiceWorker worker_;  // last: stopped first
};

}  // namespace ih
