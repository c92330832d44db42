#include "util/atomic_file.h"

#include <iterator>
#include <string>
#include <system_error>

// POSIX: the Windows build has its own part.
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#endif

#include "util/errors.h"
#include "util/path_text.h"

namespace varnisto {

namespace {

// What an existing target is when it is not a regular file; empty for a regular one.
std::string odd_kind(std::filesystem::file_type t) {
    namespace fs = std::filesystem;
    switch (t) {
        case fs::file_type::not_found:
        case fs::file_type::none:
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "an odd kind of file";
    }
}

// Whether `inner` lies in `folder`, both resolved.
bool lies_in(const std::filesystem::path& inner, const std::filesystem::path& folder) {
    const std::filesystem::path rel = inner.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// Whether `target` is named below `folder` by plain names through folders that are no links,
// and is no link itself: then it lies in the folder wherever the folder leads, which is told
// without resolving either (the usual save, a file of the configuration or of its bin folder).
// Not on Windows, where a link's own kind is not told apart from its target's here.
bool plainly_in(const std::filesystem::path& target, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
#ifdef _WIN32
    (void)target;
    (void)folder;
    return false;
#else
    auto t = target.begin();
    for (const fs::path& part : folder) {
        if (part.empty()) continue;  // the end of "folder/"
        if (t == target.end() || *t != part) return false;
        ++t;
    }
    if (t == target.end()) return false;
    fs::path at = folder;
    for (; t != target.end(); ++t) {
        if (t->empty() || *t == "." || *t == "..") return false;
        at /= *t;
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(at, ec).type();
        const bool last = std::next(t) == target.end();
        if (last ? type == fs::file_type::symlink || type == fs::file_type::none
                 : type != fs::file_type::directory)
            return false;
    }
    return true;
#endif
}

}  // namespace

SaveLimits project_file_limits(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    return {Max_Read_Size, (ec ? file : full).parent_path()};
}

std::string save_refusal(const std::filesystem::path& path, const std::filesystem::path& target,
                         std::uintmax_t size, const SaveLimits& limits) {
    std::error_code ec;
    return save_refusal(path, target, std::filesystem::status(target, ec).type(), size, limits);
}

std::string save_refusal(const std::filesystem::path& path, const std::filesystem::path& target,
                         std::filesystem::file_type type, std::uintmax_t size, const SaveLimits& limits) {
    const std::string name = "Cannot write \"" + utf8_text(path) + "\": ";
    if (!limits.folder.empty() && !plainly_in(target, limits.folder)) {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::weakly_canonical(limits.folder, ec);
        std::error_code ec2;
        const std::filesystem::path end = std::filesystem::weakly_canonical(target, ec2);
        // A received configuration must not make a save replace a file elsewhere.
        if (ec || ec2 || !lies_in(end, folder))
            return name + "it leads to \"" + utf8_text(ec2 ? target : end) +
                   "\", outside the configuration folder \"" + utf8_text(limits.folder) + "\"";
    }
    if (const std::string kind = odd_kind(type); !kind.empty())
        return name + "it is " + kind + ", not a regular file";
    if (size > limits.max_size)
        return name + "it would be " + std::to_string(size) + " bytes long, more than the " +
               std::to_string(limits.max_size) + " bytes it may have to be read again; nothing was written";
    return {};
}

std::string read_file(const std::filesystem::path& path, std::uintmax_t limit) {
    struct StringBuffer final : ReadBuffer {
        std::string text;
        char* room(std::size_t size, std::size_t) override {
            text.resize(size);
            return text.data();
        }
    } buffer;
    buffer.text.resize(read_file_into(path, buffer, limit));
    return std::move(buffer.text);
}

#ifndef _WIN32

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, const std::string& what, int err) {
    throw VarnistoError("Cannot write \"" + path.string() + "\": " + what + " (" + std::strerror(err) + ")");
}

[[noreturn]] void cannot_read(const fs::path& path, const std::string& why) {
    throw VarnistoError("Cannot read \"" + path.string() + "\"" + (why.empty() ? std::string() : ": " + why));
}

// Temporaries are "<file name>.tmp<pid>.<16 hex digits>"; the pid only makes names of
// different programs differ, the lock says whether the temporary is still being written.
constexpr std::string_view Temp_Mark = ".tmp";

std::string temp_suffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::ostringstream os;
    os << Temp_Mark << ::getpid() << "." << std::hex << rng();
    return os.str();
}

// Whether `name` is a temporary of a save of `file_name`, as temp_suffix makes them.
bool is_temporary_of(std::string_view name, std::string_view file_name) {
    if (name.size() <= file_name.size() + Temp_Mark.size() || name.substr(0, file_name.size()) != file_name)
        return false;
    std::string_view rest = name.substr(file_name.size());
    if (rest.substr(0, Temp_Mark.size()) != Temp_Mark) return false;
    rest.remove_prefix(Temp_Mark.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return false;
    for (char c : rest.substr(0, dot))
        if (c < '0' || c > '9') return false;
    for (char c : rest.substr(dot + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

SyncStep& sync_step() {
    static SyncStep step;
    return step;
}

int sync_file(int fd, const fs::path& target) {
    const SyncStep& step = sync_step();
    if (step) return step(fd, target);
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The file a save replaces: `path`, or where its chain of symbolic links ends (which need
// not exist yet). A loop of links is left to the rename to report.
fs::path replaced_file(const fs::path& path) {
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        fs::path link = fs::read_symlink(p, ec);
        if (ec) return p;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return path;
}

// Removes the temporaries of `target` that no save holds: a save holds its temporary's lock
// until the rename, and a killed one loses it with its process. Best effort: what cannot be
// looked at or removed stays.
void remove_stale_temporaries(const fs::path& target) {
    const std::string file_name = target.filename().string();
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // readdir: fewer calls than a directory_iterator, and no path made for the other names.
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    while (const dirent* e = ::readdir(listing)) {
        if (!is_temporary_of(e->d_name, file_name)) continue;
        const fs::path entry = dir / e->d_name;
        int fd = ::open(entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // Only a plain file still under that name, and only while we hold its lock.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(entry.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            ::unlink(entry.c_str());
        }
        ::close(fd);
    }
    ::closedir(listing);
}

// The kind of file a mode tells, as std::filesystem names it.
fs::file_type file_type_of(mode_t m) {
    return S_ISREG(m)    ? fs::file_type::regular
           : S_ISDIR(m)  ? fs::file_type::directory
           : S_ISFIFO(m) ? fs::file_type::fifo
           : S_ISCHR(m)  ? fs::file_type::character
           : S_ISBLK(m)  ? fs::file_type::block
           : S_ISSOCK(m) ? fs::file_type::socket
           : S_ISLNK(m)  ? fs::file_type::symlink
                         : fs::file_type::unknown;
}

// Creates and locks a new temporary beside `target` with `mode`; returns its descriptor and,
// in `made`, the mode it was given.
int create_temporary(const fs::path& path, const fs::path& target, mode_t mode, fs::path& tmp, mode_t& made) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmp = target;
        tmp += temp_suffix();
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) fail(path, "cannot create a temporary file", errno);
        // Waits only while another save's cleaner looks at it. Where the file system has no
        // flock, no cleaner can take the lock either, so the temporary is safe without it.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // A cleaner may have taken it between the open and the lock: then it is gone (no
        // links left) and a new one is made.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            made = st.st_mode;
            return fd;
        }
        ::close(fd);
    }
    fail(path, "cannot create a temporary file", EAGAIN);
}

// Swaps the written temporary with the file it replaces, then removes the old file from under
// the temporary's name: as atomic as a rename over it, for the readers of `target`. A rename
// over an existing file makes ext4 write the new file's data out first, which a file that is
// made again on every use need not wait for. False where the swap is not offered (another
// file system, an older kernel): the caller renames instead.
bool exchanged(const fs::path& tmp, const fs::path& target) {
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) return false;
    ::unlink(tmp.c_str());  // if this fails, the cleaner removes it: no save holds its lock
    return true;
#else
    (void)tmp;
    (void)target;
    return false;
#endif
}

}  // namespace

SyncStep set_sync_step(SyncStep step) { return std::exchange(sync_step(), std::move(step)); }

void write_file_atomic(const fs::path& path, std::string_view data, Durability durability) {
    write_file_atomic(path, data, durability, SaveLimits{});
}

void write_file_atomic(const fs::path& path, std::string_view data, Durability durability,
                       const SaveLimits& limits) {
    const fs::path target = replaced_file(path);
    // One look at the target serves the refusals and the mode it keeps.
    struct stat old {};
    const bool seen = ::stat(target.c_str(), &old) == 0;
    const fs::file_type type = seen                                  ? file_type_of(old.st_mode)
                               : errno == ENOENT || errno == ENOTDIR ? fs::file_type::not_found
                                                                     : fs::file_type::none;
    if (std::string why = save_refusal(path, target, type, data.size(), limits); !why.empty())
        throw VarnistoError(why);
    const bool replacing = seen && S_ISREG(old.st_mode);
    // A new file gets the usual mode under the user's umask; a replaced one keeps its own.
    const mode_t mode = replacing ? (old.st_mode & 0777) : 0666;
    fs::path tmp;
    mode_t made = 0;
    int fd = create_temporary(path, target, mode, tmp, made);
    auto give_up = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(path, what, err);
    };
    // The umask must not narrow a mode the user chose (the temporary holds nothing yet).
    if (replacing && (made & 0777) != mode && ::fchmod(fd, mode) != 0)
        give_up("cannot set the file's permissions", errno);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            give_up("write failed", errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (durability == Durability::Flushed) {
        if (int err = sync_file(fd, path); err != 0) give_up("flush failed", err);
    }
    if (!(durability == Durability::Rebuildable && replacing && exchanged(tmp, target)) &&
        ::rename(tmp.c_str(), target.c_str()) != 0)
        give_up("cannot replace the file", errno);
    // Closing drops the lock; the name is the target's by now.
    if (::close(fd) != 0) {
        const int err = errno;
        remove_stale_temporaries(target);
        fail(path, "close failed", err);
    }
    remove_stale_temporaries(target);
}

std::size_t read_file_into(const fs::path& path, ReadBuffer& buffer, std::uintmax_t limit) {
    // Not blocking: a named pipe without a writer would otherwise wait for ever on open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) cannot_read(path, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) cannot_read(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
        const char* kind = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a named pipe"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "an odd kind of file";
        cannot_read(path, std::string("it is ") + kind + ", not a regular file");
    }
    const auto too_large = [&](std::uintmax_t size) {
        cannot_read(path, "it is " + std::to_string(size) + " bytes long, more than the " +
                              std::to_string(limit) + " bytes a configuration file may have");
    };
    if (static_cast<std::uintmax_t>(st.st_size) > limit) too_large(static_cast<std::uintmax_t>(st.st_size));
    // One byte more than the file holds: the read that finds its end then needs no larger buffer.
    std::size_t size = static_cast<std::size_t>(st.st_size) + 1;
    char* data = buffer.room(size, 0);
    std::size_t have = 0;
    for (;;) {
        // A file that grows while it is read is read on, to the limit and no further.
        if (have == size) {
            if (have > limit) too_large(have);
            size = have + 4096;
            data = buffer.room(size, have);
        }
        const ssize_t n = ::read(fd, data + have, size - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            cannot_read(path, std::strerror(errno));
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > limit) too_large(have);
    return have;
}

#endif  // !_WIN32
}  // namespace varnisto
