#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

namespace varnisto {

// Whether a replaced file must also survive a power cut right after the save.
enum class Durability {
    Flushed,     // flushed to disk before the rename: what the user typed
    Rebuildable  // left to the system's write-back: derived files made again on every use
};

// Replaces `path` with `data` so that readers see either the old file whole or the new one:
// writes a temporary file beside it (flushed to disk when `durability` asks for it), then
// renames it over the target. Throws VarnistoError naming the file when any step fails; the
// old file is then untouched.
void write_file_atomic(const std::filesystem::path& path, std::string_view data,
                       Durability durability = Durability::Flushed);

// The step that flushes the written temporary file `fd` to disk before it is renamed over
// `target`; returns 0 or an errno value. fsync unless a test has installed its own to see
// which saves are flushed.
using SyncStep = std::function<int(int fd, const std::filesystem::path& target)>;
// Installs `step` (an empty one restores fsync) and returns the step it replaces.
SyncStep set_sync_step(SyncStep step);

// Reads a whole file; throws VarnistoError naming the file when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace varnisto
