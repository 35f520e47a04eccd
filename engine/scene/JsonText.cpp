/*
 * Turns a path under a folder into text, and text into a parsed value, throwing SceneError that
 * starts with the caller's label when either fails. readAssetFile resolves links before it
 * compares paths and checks the size before it allocates. parseJsonText runs checkJsonDepth first
 * and only then lets nlohmann parse; both turn a byte offset into a line and column through
 * lineColumnAt. No state is kept between calls.
 */
#include "engine/scene/JsonText.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace ih {

namespace fs = std::filesystem;

bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    // An allow-list: '/', '\' and ':' fail, so a name cannot carry a folder or a drive. Plain
    // ranges, unlike isalnum, do not depend on the locale, and bytes above 0x7f fail too.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ' ' || c == '.';
        if (!ok) return false;
    }
    return true;
}

namespace {
// Compares whole path components, so /a/bc is not inside /a/b though the strings share a prefix.
// Both paths must already be resolved: a ".." is compared as plain text here.
bool isInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}
}  // namespace

std::string readAssetFile(const fs::path& root, const fs::path& relative, const std::string& label,
                          std::uintmax_t maxBytes) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec) throw SceneError(label + ": assets folder " + root.string() + " cannot be read");
    // An absolute `relative` replaces root in this join, and ".." or a link can lead out;
    // resolving first lets isInside judge the real target.
    const fs::path file = fs::weakly_canonical(root / relative, ec);
    if (ec || !isInside(file, base))
        throw SceneError(label + ": refused, it lies outside the assets folder");
    if (!fs::is_regular_file(file, ec)) throw SceneError(label + ": no such file");
    const auto size = fs::file_size(file, ec);
    if (ec) throw SceneError(label + ": cannot be read");
    if (size > maxBytes)
        throw SceneError(
            fmt::format("{}: {} bytes, more than the limit of {}", label, size, maxBytes));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(label + ": cannot be opened");
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since file_size; this drops the zero bytes that were not
    // overwritten.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::pair<int, int> lineColumnAt(std::string_view text, size_t byte) {
    if (byte > text.size()) byte = text.size();
    int line = 1;
    size_t lineStart = 0;
    // A newline at `byte` itself is not counted, so it belongs to the line it ends: in "a\nbc"
    // byte 1 is 1:2 and byte 3 is 2:2.
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, static_cast<int>(byte - lineStart) + 1};
}

void checkJsonDepth(std::string_view text, const std::string& label, int maxDepth) {
    // The parser itself is iterative, but copying and printing a document recurse:
    // a file of a million '[' would overflow the stack later, so it stops here.
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped unread, so \" does not end the string,
            // and in \\" the second backslash does not escape the quote.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                auto [line, col] = lineColumnAt(text, i);
                throw SceneError(fmt::format("{}:{}:{}: nested deeper than {} levels", label, line,
                                             col, maxDepth));
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

nlohmann::json parseJsonText(std::string_view text, const std::string& label, int maxDepth) {
    checkJsonDepth(text, label, maxDepth);
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts the bytes read, so the offending byte is the one before.
        auto [line, col] = lineColumnAt(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // Keep nlohmann's reason, drop its own prefix and position.
        if (auto p = what.find("column "); p != std::string::npos) {
            if (auto q = what.find(": ", p); q != std::string::npos) what = what.substr(q + 2);
        } else if (auto r = what.find("] "); r != std::string::npos) {
            what = what.substr(r + 2);
        }
        throw SceneError(fmt::format("{}:{}:{}: {}", label, line, col, what));
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        if (auto r = what.find("] "); r != std::string::npos) what = what.substr(r + 2);
        throw SceneError(label + ": " + what);
    }
}

}  // namespace ih
