#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "util/path_text.h"

namespace varnisto::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / utf8_path(name); }

private:
    std::filesystem::path path_;
};

// Writes `data` to `path`, creating parent folders.
void write_text(const std::filesystem::path& path, std::string_view data);
// Reads a whole file (empty text when it cannot be read).
std::string read_text(const std::filesystem::path& path);
// The text of the VarnistoError `f` throws; "(no error)" when it throws none.
std::string error_of(const std::function<void()>& f);

// Folder of the hand-written fixtures (tests/fixtures).
std::filesystem::path fixtures_dir();

}  // namespace varnisto::test
