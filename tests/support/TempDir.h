#pragma once
// A folder of the test's own under the system's temporary directory, made
// empty and removed with the object; tests that write files (stores, assets,
// screenshots, crash reports) put them here.

#include <filesystem>
#include <string>

namespace ih::test {

class TempDir {
public:
    /// `tag` goes into the folder's name, to tell the programs' folders apart.
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return path_ / relative;
    }
    /// Writes `text` to `relative` (its folders are made).
    void write(const std::filesystem::path& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

}  // namespace ih::test
