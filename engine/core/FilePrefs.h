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
//   - malformed (not a JSON object, or values nested deeper than kMaxDepth): the
//     store starts empty and the bad file is kept beside it as
//     "<name>.corrupt-<UTC time>[-N]", with a warning naming both;
//   - entries with a key outside 1..256 characters or a value that is not an
//     integer in signed 32-bit range are dropped with a warning naming the key;
//     the original file is kept aside the same way before the first save that
//     would write the store without them;
//   - a file that cannot be opened or read (permission, I/O error) or is not a
//     regular file (a FIFO, a device, a folder) is not damage: the store runs in
//     memory, says so, and never saves over what it could not read. Only
//     regular files are opened, and without blocking.
// A failed save is logged as an error, the values stay in memory and the next
// flush tries again. savingProblem() says why nothing is being saved.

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
    /// The store is flat; a file nesting deeper than this is damaged.
    static constexpr int kMaxDepth = 64;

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
    /// Whether the last save attempt failed (it is retried at the next flush), or
    /// saving is off because the file could not be read.
    bool failing() const { return failures_ > 0 || !readOnly_.empty(); }
    std::string savingProblem() const override;

    /// Tests only: runs after the temp file is written and synced, just before it
    /// is renamed over the store. Lets a test simulate a crash at that point.
    void setBeforeRename(std::function<void(const std::filesystem::path& temp)> hook) {
        beforeRename_ = std::move(hook);
    }

    /// Runs after every successful save of any store, with the store's path: where
    /// the file system needs telling that a file is final (the browser's, whose
    /// files reach its database only when synced). Set once at start-up.
    static void setAfterSave(std::function<void(const std::filesystem::path&)> hook);

    /// Why `key` cannot be a key, or empty when it can.
    static std::string keyProblem(std::string_view key);

private:
    void load();
    void keepBadFile(const std::string& why);
    /// Links (or copies) the store to a free "<name>.corrupt-..." name, leaving the
    /// store itself in place; the kept name, or empty with `error` set.
    std::string keepCopy(std::string& error);
    /// Saving is off for good: `why` names what could not be read.
    void runReadOnly(const std::string& why);
    void removeStaleTemps();
    /// Writes the store; on failure returns false and fills `error`.
    bool save(std::string& error);

    std::filesystem::path path_;
    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;
    int failures_ = 0;             // consecutive failed saves
    std::string readOnly_;         // why saving is off, empty while it is on
    bool readOnlyTold_ = false;    // the first refused save has been logged
    bool keepBeforeSave_ = false;  // the file held entries the next save drops
    std::string lastError_;
    std::function<void(const std::filesystem::path&)> beforeRename_;
};

}  // namespace ih
