#include <system_error>

#include "util/atomic_file.h"
#include "util/errors.h"

namespace varnisto {

std::string read_refusal(const std::filesystem::path& path, std::uintmax_t limit) {
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return {};
    if (!std::filesystem::exists(path, ec)) return {};  // a link to nothing counts as missing
    try {
        read_file(path, limit);  // non-blocking: a pipe or a device is refused at once
    } catch (const VarnistoError& e) {
        return e.what();
    }
    return {};
}

}  // namespace varnisto
