#pragma once
// The preferences store kept in a file: a JSON object {"key": int, ...}.
//
// Writes are made durable by flush(), which the world calls at the end of every
// frame, on application pause and on quit; a write is therefore on disk by the
// end of the frame that made it. A flush with nothing new does no I/O.
//
// The file is replaced atomically: the new contents go to a temp file in the
// same directory ("<name>.tmp-XXXXXX"), are synced, renamed over the store and
// the directory is synced. A crash at any point leaves either the old or the new
// store, never a torn one.
//
// Reading at start-up:
//   - no file: a fresh install, the store starts empty;
//   - unreadable or malformed (not a JSON object): the store starts empty and
//     the bad file is kept beside it as "<name>.corrupt-<UTC time>[-N]", with a
//     warning naming both;
//   - entries with a key outside 1..256 characters or a value that is not an
//     integer in signed 32-bit range are dropped with a warning naming the key.
// A failed save is logged as an error, the values stay in memory and the next
// flush tries again.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Prefs.h"

namespace ih {

class FilePrefs : public Prefs {
public:
    static constexpr size_t kMaxKeyLength = 256;

    /// Loads `file` (see above); its parent directories are made on the first save.
    explicit FilePrefs(std::filesystem::path file);
    /// Saves what is not saved yet.
    ~FilePrefs() override;
    FilePrefs(const FilePrefs&) = delete;
    FilePrefs& operator=(const FilePrefs&) = delete;

    /// $XDG_DATA_HOME/ironhorse/prefs.json, or ~/.local/share/ironhorse/prefs.json
    /// when XDG_DATA_HOME is unset, empty or relative.
    static std::filesystem::path defaultPath();

    int getInt(std::string_view key) const override;
    /// A key outside 1..256 characters (or not UTF-8) is refused with a warning.
    void setInt(std::string_view key, int value) override;
    bool hasKey(std::string_view key) const override;
    std::map<std::string, int, std::less<>> all() const override;
    void flush() override;

    const std::filesystem::path& path() const { return path_; }
    /// Writes made since the last successful save.
    bool dirty() const { return dirty_; }
    /// Whether the last save attempt failed (it is retried at the next flush).
    bool failing() const { return failures_ > 0; }

    /// Tests only: runs after the temp file is written and synced, just before it
    /// is renamed over the store. Lets a test simulate a crash at that point.
    void setBeforeRename(std::function<void(const std::filesystem::path& temp)> hook) {
        beforeRename_ = std::move(hook);
    }

    /// Why `key` cannot be a key, or empty when it can.
    static std::string keyProblem(std::string_view key);

private:
    void load();
    void keepBadFile(const std::string& why);
    void removeStaleTemps();
    /// Writes the store; on failure returns false and fills `error`.
    bool save(std::string& error);

    std::filesystem::path path_;
    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;
    int failures_ = 0;  // consecutive failed saves
    std::string lastError_;
    std::function<void(const std::filesystem::path&)> beforeRename_;
};

}  // namespace ih
