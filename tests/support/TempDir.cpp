/*
 * Makes a uniquely named folder for one test, fills it on request and deletes the whole tree with
 * the object.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace ih::test {

TempDir::TempDir(const std::string& tag) {
    // mkdtemp names the folder uniquely across the test processes ctest runs at once.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("ih-" + tag + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder like " + pattern);
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code, a failed removal cannot throw from the destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::filesystem::path& relative, const std::string& text) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace ih::test
