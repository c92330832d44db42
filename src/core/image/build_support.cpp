#include "image/build_support.h"

#include <system_error>

namespace varnisto::image::build {

namespace fs = std::filesystem;

bool present(const fs::path& file) {
    std::error_code ec;
    return fs::status(file, ec).type() != fs::file_type::not_found;
}

[[noreturn]] void stop(const RowPlace& at, const std::string& what) {
    throw VarnistoError(quoted(at.file) + ": " + at.section + " row " + std::to_string(at.row) + ": " + what);
}

[[noreturn]] void missing_element(const std::string& file, const char* name, const char* parent) {
    std::string where = parent ? std::string(" in ") + quoted(parent) : std::string(" at the top level");
    throw VarnistoError(quoted(file) + ": the element " + quoted(name) + " is missing" + where);
}

std::string left_out(const std::string& file, std::size_t wanted, const char* what, std::size_t room,
                     const char* table) {
    return quoted(file) + ": " + std::to_string(wanted) + " " + what + " but the " + table + " holds " +
           std::to_string(room) + "; the last " + std::to_string(wanted - room) + " were left out";
}

}  // namespace varnisto::image::build
