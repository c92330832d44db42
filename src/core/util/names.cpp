#include "util/names.h"

#include <filesystem>

#include "util/path_text.h"

namespace varnisto {

bool is_plain_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
#ifdef _WIN32
    // Windows drops a final blank or dot from a folder's name: the folder made would not be
    // the one named, and nothing could be found inside it by that name. A colon names a drive
    // or a file's data stream there, never part of a folder's name.
    if (name.back() == ' ' || name.back() == '.' || name.find(':') != std::string::npos) return false;
#endif
    // "C:x" has no separator but names another drive on Windows.
    const std::filesystem::path p = utf8_path(name);
    return !p.is_absolute() && !p.has_root_name();
}

}  // namespace varnisto
