#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace varnisto {

// A path from UTF-8 text. Constructing a path from a plain std::string takes the bytes in the
// system's narrow encoding, which on Windows is not UTF-8: "Café" would name another folder.
inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// A path (or one of its parts) as UTF-8 text, whatever the system's narrow encoding.
inline std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

}  // namespace varnisto
