#pragma once
// Reading authored JSON safely: files only from inside the assets folder, with a
// size cap, and parsing with a nesting cap so no file can exhaust the stack.
// Syntax errors name the file, the line and the column.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ih {

/// A scene, prefab or catalog file that cannot be used; the text says where and why.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// True for names that can only ever mean one file in one folder: letters, digits,
/// '_', '-', ' ' and '.', never "..", never a leading '.', at most 128 characters.
bool isSafeAssetName(std::string_view name);

/// The text of `root`/`relative`. Refused (SceneError, naming `label`) when the file
/// is missing, not a regular file, larger than `maxBytes`, or resolves (through
/// links) to somewhere outside `root`.
std::string readAssetFile(const std::filesystem::path& root, const std::filesystem::path& relative,
                          const std::string& label, std::uintmax_t maxBytes);

/// Parses `text`; a syntax error becomes "label:LINE:COLUMN: message". Arrays and
/// objects nested deeper than `maxDepth` are refused before parsing.
nlohmann::json parseJsonText(std::string_view text, const std::string& label, int maxDepth);

/// Refuses (SceneError "label:LINE:COLUMN: nested deeper than N levels") text whose
/// arrays and objects nest deeper than `maxDepth`, counted before any syntax check.
void checkJsonDepth(std::string_view text, const std::string& label, int maxDepth);

/// 1-based line and column of byte offset `byte` (0-based) in `text`.
std::pair<int, int> lineColumnAt(std::string_view text, size_t byte);

}  // namespace ih
