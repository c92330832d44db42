#include "util/file_fingerprint.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

#include "util/atomic_file.h"

namespace varnisto {

namespace fs = std::filesystem;

std::uint64_t fnv1a_64(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

FileFingerprint file_fingerprint(const fs::path& file) {
    FileFingerprint f;
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) return f;
    f.modified = fs::last_write_time(file, ec);
    if (ec) f.modified = {};
    if (!fs::is_regular_file(st)) {
        f.kind = FileFingerprint::Kind::Other;
        return f;
    }
    f.kind = FileFingerprint::Kind::Regular;
    f.size = fs::file_size(file, ec);
    if (ec) f.size = 0;
    try {
        // The readers take no more than this either; size and time still tell a larger one.
        f.hash = fnv1a_64(read_file(file, Max_Read_Size));
        f.content_read = true;
    } catch (const std::exception&) {
        f.hash = 0;
    }
    return f;
}

void FilesAsRead::remember(const std::vector<fs::path>& files) {
    seen_.clear();
    for (const fs::path& file : files) seen_.emplace_back(file, file_fingerprint(file));
}

std::vector<fs::path> FilesAsRead::changed(const std::vector<fs::path>& files) const {
    std::vector<fs::path> out;
    for (const fs::path& file : files) {
        const auto it =
            std::find_if(seen_.begin(), seen_.end(), [&](const auto& s) { return s.first == file; });
        if (it == seen_.end() || file_fingerprint(file) != it->second) out.push_back(file);
    }
    return out;
}

}  // namespace varnisto
