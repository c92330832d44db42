#include "util/staged_folder.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/errors.h"
#include "util/path_text.h"
#include "util/staged_folder_steps.h"

// POSIX: the Windows build has its own steps.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif

namespace varnisto {

namespace {

namespace fs = std::filesystem;
using Native = fs::path::string_type;
using Char = Native::value_type;

constexpr std::string_view Mark = ".unpack-";

// How much of the target's name the hidden name repeats: enough to tell whose it is, short
// enough that the whole name stays within the file systems' 255.
constexpr std::size_t Name_Kept = 120;

Native widen(std::string_view ascii) { return Native(ascii.begin(), ascii.end()); }

// The first `n` units of `name`, cut before a character that would be split.
Native name_part(const Native& name) {
    if (name.size() <= Name_Kept) return name;
    std::size_t n = Name_Kept;
    const auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(name[i]) & 0xFFFFu; };
    if constexpr (sizeof(Char) == 1) {
        while (n > 0 && (unit(n) & 0xC0) == 0x80) --n;  // a UTF-8 continuation byte
    } else {
        if (unit(n) >= 0xDC00 && unit(n) <= 0xDFFF) --n;  // the second half of a surrogate pair
    }
    return name.substr(0, n);
}

bool all_of(const Native& s, std::size_t from, std::size_t to, bool (*ok)(Char)) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!ok(s[i])) return false;
    return true;
}

bool is_digit(Char c) { return c >= '0' && c <= '9'; }
bool is_hex(Char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

// The process id in a hidden folder's name, when it is one.
std::optional<unsigned long long> staged_pid(const fs::path& name) {
    const Native& s = name.native();
    const Native mark = widen(Mark);
    if (s.size() < 2 || s.front() != '.') return std::nullopt;
    const std::size_t at = s.rfind(mark);
    if (at == Native::npos || at == 0) return std::nullopt;
    const std::size_t pid_from = at + mark.size();
    const std::size_t dash = s.find('-', pid_from);
    if (dash == Native::npos || dash - pid_from > 19 || !all_of(s, pid_from, dash, is_digit) ||
        s.size() - dash - 1 != 16 || !all_of(s, dash + 1, s.size(), is_hex))
        return std::nullopt;
    unsigned long long pid = 0;
    for (std::size_t i = pid_from; i < dash; ++i) pid = pid * 10 + static_cast<unsigned>(s[i] - '0');
    return pid;
}

std::string random_hex() {
    static std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::uint64_t v = rng();
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

// The target as a full path without a trailing separator, so that its name and parent are
// those of the folder itself.
fs::path full_target(const fs::path& target) {
    std::error_code ec;
    fs::path p = fs::absolute(target, ec);
    if (ec) p = target;
    p = p.lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

std::string holds_files_text(const fs::path& target) {
    std::string text = "\"";
    text += utf8_text(target);
    text += "\" already holds files; nothing was written";
    return text;
}

[[noreturn]] void holds_files(const fs::path& target) { throw VarnistoError(holds_files_text(target)); }

}  // namespace

bool is_staged_folder_name(const fs::path& name) { return staged_pid(name).has_value(); }

StagedFolder::StagedFolder(const fs::path& target) : shown_(target), target_(full_target(target)) {
    const fs::path parent = target_.parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) throw VarnistoError("Cannot make the folder \"" + utf8_text(parent) + "\": " + ec.message());

    // The leftovers of unpacks that were killed; a running one holds its lock.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<unsigned long long> pid = staged_pid(it->path().filename());
        if (pid && staged_steps::process_is_gone(*pid)) staged_steps::remove_if_unlocked(it->path());
    }

    Native base(1, '.');
    base.append(name_part(target_.filename().native()));
    base.append(widen(Mark));
    base.append(widen(std::to_string(staged_steps::process_id())));
    base.push_back('-');
    for (int attempt = 0;; ++attempt) {
        Native name = base;
        name.append(widen(random_hex()));
        path_ = parent / name;
        // create_directory answers false, without error, for a name that exists: another try.
        if (fs::create_directory(path_, ec)) break;
        if (ec || attempt == 8)
            throw VarnistoError("Cannot make a folder beside \"" + utf8_text(shown_) +
                                "\": " + (ec ? ec.message() : std::string("the names are taken")));
    }
    try {
        lock_.emplace(path_);
    } catch (...) {
        fs::remove_all(path_, ec);
        throw;
    }
}

StagedFolder::~StagedFolder() {
    if (placed_) return;
    // Unlocked first: on Windows the lock is a file in the folder, which cannot go while open.
    lock_.reset();
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void StagedFolder::put_in_place() {
    // A new configuration's folder may be there already, empty or with its empty bin.
    std::error_code ec;
    std::vector<fs::path> emptied;
    const fs::file_type type = fs::symlink_status(target_, ec).type();
    if (type == fs::file_type::directory) {
        for (fs::directory_iterator it(target_, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            if (it->is_symlink(ec2) || !it->is_directory(ec2) || !fs::is_empty(it->path(), ec2) || ec2)
                holds_files(shown_);
            emptied.push_back(it->path());
        }
        if (ec) holds_files(shown_);
    } else if (type != fs::file_type::not_found) {
        holds_files(shown_);
    }

    staged_steps::flush_tree(path_);

    // Only what is still empty goes: removing a folder that is not fails.
    auto restore = [&] {
        std::error_code ignored;
        for (const fs::path& p : emptied) fs::create_directory(p, ignored);
    };
    for (std::size_t i = 0; i < emptied.size(); ++i) {
        if (!fs::remove(emptied[i], ec) || ec) {
            emptied.resize(i);
            restore();
            holds_files(shown_);
        }
    }
    try {
        staged_steps::rename_onto(path_, target_, lock_, holds_files_text(shown_));
    } catch (...) {
        restore();
        throw;
    }
    placed_ = true;
}

#ifndef _WIN32

namespace staged_steps {

unsigned long long process_id() { return static_cast<unsigned long long>(::getpid()); }

bool process_is_gone(unsigned long long pid) {
    if (pid == 0 || pid > static_cast<unsigned long long>(INT32_MAX)) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void remove_if_unlocked(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {};
    struct stat named {};
    // Only while we hold its lock, and only the folder still under that name.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(folder.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    ::close(fd);
}

namespace {

[[noreturn]] void cannot_flush(const fs::path& p, int err) {
    throw VarnistoError("Cannot write \"" + utf8_text(p) + "\": flush failed (" + std::strerror(err) + ")");
}

void flush_one(const fs::path& p, bool folder) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) cannot_flush(p, errno);
    // Some file systems cannot flush a folder; its entries are then as safe as they get.
    if (::fsync(fd) != 0 && !(folder && errno == EINVAL)) {
        const int err = errno;
        ::close(fd);
        cannot_flush(p, err);
    }
    ::close(fd);
}

}  // namespace

void flush_tree(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        const fs::file_type t = it->symlink_status(ec2).type();
        if (t == fs::file_type::regular || t == fs::file_type::directory)
            flush_one(it->path(), t == fs::file_type::directory);
    }
    if (ec) throw VarnistoError("Cannot read the folder \"" + utf8_text(folder) + "\": " + ec.message());
    flush_one(folder, true);
}

// The lock is on the folder itself, which keeps it under its new name.
void rename_onto(const fs::path& from, const fs::path& to, [[maybe_unused]] std::optional<FolderLock>& lock,
                 const std::string& target_holds_files) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int err = errno;
        if (err == ENOTEMPTY || err == EEXIST || err == ENOTDIR) throw VarnistoError(target_holds_files);
        throw VarnistoError("Cannot put \"" + utf8_text(to) + "\" in place: " + std::strerror(err) +
                            "; nothing was written");
    }
    // The folder is in place whatever this answers: a failure here is not the caller's.
    try {
        flush_one(to.parent_path(), true);
    } catch (const VarnistoError&) {
    }
}

}  // namespace staged_steps

#endif  // !_WIN32
}  // namespace varnisto
