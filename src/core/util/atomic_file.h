#pragma once
#include <filesystem>
#include <string_view>

namespace varnisto {

// Replaces `path` with `data` so that readers see either the old file whole or the new one:
// writes a temporary file beside it, flushes it to disk, then renames it over the target.
// Throws VarnistoError naming the file when any step fails; the old file is then untouched.
void write_file_atomic(const std::filesystem::path& path, std::string_view data);

// Reads a whole file; throws VarnistoError naming the file when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace varnisto
