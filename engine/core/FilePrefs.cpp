#include "engine/core/FilePrefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

/// Code points in `s`, or -1 when it is not well-formed UTF-8 (RFC 3629: no
/// overlong forms, no surrogates, nothing above U+10FFFF). The JSON writer
/// refuses anything else, so such a key could never be saved.
long utf8Length(std::string_view s) {
    long count = 0;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b < 0x80) {
            extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return -1;
        }
        if (i + extra >= s.size()) return -1;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (c < l || c > h) return -1;
        }
        i += extra + 1;
        ++count;
    }
    return count;
}

/// The key as it can go into a log line: bytes that are not UTF-8 escaped,
/// very long keys shortened.
std::string shownKey(std::string_view key) {
    constexpr size_t kShown = 300;
    std::string out;
    const bool utf8 = utf8Length(key) >= 0;
    for (size_t i = 0; i < key.size() && i < kShown; ++i) {
        const auto b = static_cast<unsigned char>(key[i]);
        if (!utf8 && b >= 0x80) out += fmt::format("\\x{:02x}", b);
        else out += key[i];
    }
    if (key.size() > kShown) {
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        out += fmt::format("... ({} bytes)", key.size());
    }
    return out;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

/// Removes the temp file unless the save got as far as renaming it.
struct TempFile {
    std::string path;
    ~TempFile() {
        if (!path.empty()) ::unlink(path.c_str());
    }
};

}  // namespace

FilePrefs::FilePrefs(fs::path file) {
    std::error_code ec;
    path_ = fs::absolute(file, ec);
    if (ec) path_ = std::move(file);
    removeStaleTemps();
    load();
}

FilePrefs::~FilePrefs() {
    try {
        flush();
    } catch (...) {
        // Nothing more can be done this late; flush has logged what it could.
    }
}

fs::path FilePrefs::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "ironhorse" / "prefs.json";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) return fs::path("ironhorse") / "prefs.json";
    return fs::path(home) / ".local" / "share" / "ironhorse" / "prefs.json";
}

std::string FilePrefs::keyProblem(std::string_view key) {
    const long n = utf8Length(key);
    if (n < 0) return "the key is not valid UTF-8";
    if (n == 0) return "the key is empty";
    if (static_cast<size_t>(n) > kMaxKeyLength)
        return fmt::format("the key has {} characters, more than {}", n, kMaxKeyLength);
    return {};
}

// --- reading ------------------------------------------------------------------------------

namespace {

/// How deep arrays and objects nest in `text`, counted without parsing it, so
/// that no recursive step (the parser, a printed value) ever sees a deep file.
int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

/// A stored value as a warning shows it: numbers and short texts as written,
/// containers by their kind only (they may be large or deep).
std::string shownValue(const nlohmann::json& value) {
    if (value.is_array()) return fmt::format("an array of {}", value.size());
    if (value.is_object()) return fmt::format("an object of {}", value.size());
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return text;
}

}  // namespace

void FilePrefs::load() {
    const std::string file = path_.string();
    // O_NONBLOCK: a FIFO at the store's name must not hold the start. O_NOCTTY:
    // nor may a terminal become ours.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return;  // a fresh install
        // Lack of permission or an I/O fault says nothing about the contents.
        runReadOnly("cannot open it: " + errnoText(err));
        return;
    }
    std::string text;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::string readError;
    if (regular) {
        char buf[8192];
        for (;;) {
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got > 0) {
                text.append(buf, static_cast<size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                readError = "cannot read it: " + errnoText(errno);
                break;
            }
        }
    }
    ::close(fd);
    if (!regular) {
        // Not ours to read, move aside or replace.
        runReadOnly("it is not a regular file");
        return;
    }
    if (!readError.empty()) {
        runReadOnly(readError);
        return;
    }

    if (const int depth = nestingDepth(text); depth > kMaxDepth) {
        keepBadFile(fmt::format("its values nest {} deep, more than {}", depth, kMaxDepth));
        return;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        keepBadFile(text.empty() ? "it is empty" : "it is not valid JSON");
        return;
    }
    if (!j.is_object()) {
        keepBadFile("it holds a JSON " + std::string(j.type_name()) + ", not an object");
        return;
    }
    for (const auto& [key, value] : j.items()) {
        if (std::string why = keyProblem(key); !why.empty()) {
            logWarning("prefs: {}: key \"{}\" dropped: {}", file, shownKey(key), why);
            keepBeforeSave_ = true;
            continue;
        }
        bool inRange = false;
        if (value.is_number_unsigned()) {
            inRange =
                value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
        } else if (value.is_number_integer()) {
            const auto v = value.get<int64_t>();
            inRange = v >= std::numeric_limits<int32_t>::min() &&
                      v <= std::numeric_limits<int32_t>::max();
        } else {
            logWarning("prefs: {}: key \"{}\" dropped: its value {} is not an integer", file,
                       shownKey(key), shownValue(value));
            keepBeforeSave_ = true;
            continue;
        }
        if (!inRange) {
            logWarning("prefs: {}: key \"{}\" dropped: its value {} is outside the 32-bit range",
                       file, shownKey(key), shownValue(value));
            keepBeforeSave_ = true;
            continue;
        }
        values_[key] = static_cast<int>(value.get<int64_t>());
    }
}

void FilePrefs::runReadOnly(const std::string& why) {
    readOnly_ = fmt::format("{} could not be read ({})", path_.string(), why);
    logError(
        "prefs: {}; playing on an empty store that is not saved, and the file is left as it is",
        readOnly_);
}

std::string FilePrefs::keepCopy(std::string& error) {
    const std::string file = path_.string();
    const std::string base = file + ".corrupt-" + utcStamp();
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        // link() never replaces an existing name, so an earlier kept copy is safe.
        if (::link(file.c_str(), candidate.c_str()) == 0) return candidate;
        if (errno == EEXIST) continue;
        // A file system without hard links: copy, never over an existing name.
        std::error_code ec;
        if (fs::copy_file(file, candidate, fs::copy_options::none, ec)) return candidate;
        if (ec == std::errc::file_exists) continue;
        error = ec.message();
        return {};
    }
    error = "no free name";
    return {};
}

void FilePrefs::keepBadFile(const std::string& why) {
    const std::string file = path_.string();
    std::string keepError;
    const std::string kept = keepCopy(keepError);
    if (!kept.empty()) {
        ::unlink(file.c_str());
        logWarning(
            "prefs: {} could not be used ({}); starting with an empty store; the old file is kept as {}",
            file, why, kept);
        return;
    }
    // What cannot be kept is never replaced.
    logWarning("prefs: {} could not be used ({}) and could not be kept aside ({})", file, why,
               keepError);
    runReadOnly("it is damaged and could not be kept aside");
}

void FilePrefs::removeStaleTemps() {
    // Left by a save that was cut short (a crash, a power cut); never the store.
    const std::string prefix = path_.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(path_.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && it->is_regular_file(ec)) fs::remove(it->path(), ec);
    }
}

// --- values -------------------------------------------------------------------------------

int FilePrefs::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void FilePrefs::setInt(std::string_view key, int value) {
    if (std::string why = keyProblem(key); !why.empty()) {
        logWarning("prefs: key \"{}\" refused: {}", shownKey(key), why);
        return;
    }
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (it->second == value) {
        return;
    } else {
        it->second = value;
    }
    dirty_ = true;
}

bool FilePrefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::map<std::string, int, std::less<>> FilePrefs::all() const { return values_; }

// --- saving -------------------------------------------------------------------------------

std::string FilePrefs::savingProblem() const {
    if (!readOnly_.empty()) return readOnly_;
    if (failures_ > 0) return "could not save " + path_.string() + ": " + lastError_;
    return {};
}

namespace {
std::function<void(const fs::path&)>& afterSaveHook() {
    static std::function<void(const fs::path&)> hook;
    return hook;
}
}  // namespace

void FilePrefs::setAfterSave(std::function<void(const fs::path&)> hook) {
    afterSaveHook() = std::move(hook);
}

void FilePrefs::flush() {
    if (!dirty_) return;
    if (!readOnly_.empty()) {
        if (!readOnlyTold_) logError("prefs: progress is not being saved: {}", readOnly_);
        readOnlyTold_ = true;
        return;
    }
    std::string error;
    bool ok = false;
    try {
        ok = save(error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (ok) {
        if (failures_ > 0)
            logWarning("prefs: {} saved after {} failed attempts", path_.string(), failures_);
        dirty_ = false;
        failures_ = 0;
        lastError_.clear();
        if (afterSaveHook()) afterSaveHook()(path_);
        return;
    }
    ++failures_;
    // Retried every frame: say it once per distinct cause, not sixty times a second.
    if (failures_ == 1 || error != lastError_) {
        logError("prefs: could not save {}: {}; the values are kept and saving is retried",
                 path_.string(), error);
    }
    lastError_ = error;
}

bool FilePrefs::save(std::string& error) {
    const fs::path dir = path_.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = fmt::format("cannot create the directory {}: {}", dir.string(), ec.message());
        return false;
    }
    const std::string text = nlohmann::json(values_).dump(2) + "\n";

    std::string pattern = (dir / (path_.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create a temp file in " + dir.string() + ": " + errnoText(errno);
        return false;
    }
    TempFile temp{name.data()};
    std::FILE* out = ::fdopen(fd, "w");
    if (!out) {
        error = "cannot open a temp file in " + dir.string() + ": " + errnoText(errno);
        ::close(fd);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    int err = errno;
    const bool flushed = written && std::fflush(out) == 0;
    if (written && !flushed) err = errno;
    const bool synced = flushed && ::fsync(::fileno(out)) == 0;
    if (flushed && !synced) err = errno;
    const bool closed = std::fclose(out) == 0;
    if (synced && !closed) err = errno;
    if (!(written && flushed && synced && closed)) {
        error = "cannot write a temp file in " + dir.string() + ": " + errnoText(err);
        return false;
    }

    if (keepBeforeSave_) {
        // The store held entries this save leaves out: keep what it held first.
        std::string keepError;
        const std::string kept = keepCopy(keepError);
        if (kept.empty() && fs::exists(path_, ec)) {
            error = "cannot keep the old file, which held dropped entries, aside: " + keepError;
            return false;
        }
        keepBeforeSave_ = false;
        if (!kept.empty())
            logWarning("prefs: {} held entries that were dropped; the old file is kept as {}",
                       path_.string(), kept);
    }

    if (beforeRename_) beforeRename_(fs::path(temp.path));

    if (::rename(temp.path.c_str(), path_.c_str()) != 0) {
        // The temp name is left out so that a repeated failure reads the same.
        error = "cannot move the temp file over it: " + errnoText(errno);
        return false;
    }
    temp.path.clear();

    // The rename itself is durable only once the directory is synced.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = "cannot open the directory " + dir.string() + " to sync it: " + errnoText(errno);
        return false;
    }
    // EINVAL: a file system that cannot sync directories; the rename is as durable as it gets.
    const bool dirSynced = ::fsync(dirFd) == 0 || errno == EINVAL;
    err = errno;
    ::close(dirFd);
    if (!dirSynced) {
        error = "cannot sync the directory " + dir.string() + ": " + errnoText(err);
        return false;
    }
    return true;
}

}  // namespace ih
