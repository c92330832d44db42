#include "util/names.h"

#include <filesystem>

namespace varnisto {

bool is_plain_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    return !std::filesystem::path(name).is_absolute();
}

}  // namespace varnisto
