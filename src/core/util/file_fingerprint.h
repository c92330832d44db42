#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace varnisto {

// What a file was like at one moment: enough to tell that another program has changed,
// replaced, made or removed it since.
struct FileFingerprint {
    enum class Kind { Missing, Regular, Other };
    Kind kind = Kind::Missing;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    // FNV-1a 64 of the content; set only when the content could be read.
    std::uint64_t hash = 0;
    bool content_read = false;
    bool operator==(const FileFingerprint&) const = default;
};

// FNV-1a 64 of `bytes`.
std::uint64_t fnv1a_64(std::string_view bytes);

// The fingerprint of `file` now (a link is followed). Never throws and never waits: a
// folder, pipe or device is only told apart by its kind, and content that cannot be read (or
// is larger than a project file may be) is left out.
FileFingerprint file_fingerprint(const std::filesystem::path& file);

// The files a window read, as they were when it read them.
class FilesAsRead {
public:
    // Forgets what was remembered and remembers `files` as they are now. Called before they
    // are read, so that a change made during the reading counts as a change.
    void remember(const std::vector<std::filesystem::path>& files);
    // The files of `files` that differ on disk from when they were remembered (changed,
    // replaced, made or removed), in the order given; one that was never remembered counts too.
    std::vector<std::filesystem::path> changed(const std::vector<std::filesystem::path>& files) const;

private:
    std::vector<std::pair<std::filesystem::path, FileFingerprint>> seen_;
};

}  // namespace varnisto
