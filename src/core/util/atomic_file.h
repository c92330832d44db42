#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace varnisto {

// Whether a replaced file must also survive a power cut right after the save.
enum class Durability {
    Flushed,     // flushed to disk before the rename: what the user typed
    Rebuildable  // left to the system's write-back: derived files made again on every use (swapped
                 // with the old file where the system can, which writes nothing out at once)
};

// Replaces `path` with `data` so that readers see either the old file whole or the new one:
// writes a temporary file beside it (flushed to disk when `durability` asks for it), then
// renames it over the target. Throws VarnistoError naming the file when any step fails; the
// old file is then untouched.
// What the user set on the file stays: the new file gets the old one's permission bits, and
// where `path` is a symbolic link the file it points to is replaced, the link stays. The
// temporary is held under an advisory lock while it is written; temporaries of the same file
// that no running save holds (left by a save that was killed) are removed after the rename.
// A target that exists and is not a regular file (a folder, a device, a named pipe, a
// socket) is refused: the rename would replace it by a plain file.
void write_file_atomic(const std::filesystem::path& path, std::string_view data,
                       Durability durability = Durability::Flushed);

// What a save of a file that is read back must also respect.
struct SaveLimits {
    // The largest file its reader takes: a larger result is refused before anything is written,
    // since the file could not be opened again.
    std::uintmax_t max_size = std::numeric_limits<std::uintmax_t>::max();
    // The configuration folder the file belongs to, when it belongs to one: a target whose
    // links (its own or its folders') end outside it is refused by name. Empty: links are
    // followed wherever they end (the settings file, in the user's own folder).
    std::filesystem::path folder;
};

// write_file_atomic with the limits of the file's reader and of its configuration folder.
void write_file_atomic(const std::filesystem::path& path, std::string_view data, Durability durability,
                       const SaveLimits& limits);

// The limits of a project file: read again by read_file, and kept in its own folder.
SaveLimits project_file_limits(const std::filesystem::path& file);

// Why a save of `size` bytes to `path` must not be made (the message names the file); empty
// when it may. `target` is where its chain of links ends.
std::string save_refusal(const std::filesystem::path& path, const std::filesystem::path& target,
                         std::uintmax_t size, const SaveLimits& limits);
// save_refusal where the kind of file the target is, followed through links, is known.
std::string save_refusal(const std::filesystem::path& path, const std::filesystem::path& target,
                         std::filesystem::file_type type, std::uintmax_t size, const SaveLimits& limits);

// The step that flushes the written temporary file `fd` to disk before it is renamed over
// `target`; returns 0 or an errno value. fsync unless a test has installed its own to see
// which saves are flushed.
using SyncStep = std::function<int(int fd, const std::filesystem::path& target)>;
// Installs `step` (an empty one restores fsync) and returns the step it replaces.
SyncStep set_sync_step(SyncStep step);

// The largest file read_file takes (32 MiB): a project file at its tables' full size is below
// 1 MiB, and one with 100,000 rows (which the readers must still take, to report the surplus)
// about 24 MiB. A file refused here costs no memory; one just below it some 10 times its size
// once parsed.
inline constexpr std::uintmax_t Max_Read_Size = std::uintmax_t{32} << 20;

// The memory read_file_into reads into.
class ReadBuffer {
public:
    // Room for `size` bytes whose first `kept` are those of the room given before.
    virtual char* room(std::size_t size, std::size_t kept) = 0;

protected:
    ~ReadBuffer() = default;
};

// read_file into `buffer`, with the same refusals; returns how many bytes were read.
std::size_t read_file_into(const std::filesystem::path& path, ReadBuffer& buffer,
                           std::uintmax_t limit = Max_Read_Size);

// Reads a whole regular file of at most `limit` bytes. Throws VarnistoError naming the file
// when it cannot be read, is not a regular file (a folder, a named pipe, a device; a link is
// followed) or is larger than `limit`. Never waits for a writer: a named pipe is refused at once.
std::string read_file(const std::filesystem::path& path, std::uintmax_t limit = Max_Read_Size);

// Why read_file refuses `path`, which is there but is not a regular file or is too large (the
// message names the file); empty when it is missing or can be read. Never waits on a pipe.
std::string read_refusal(const std::filesystem::path& path, std::uintmax_t limit = Max_Read_Size);

}  // namespace varnisto
