#include "util/atomic_file.h"

#ifndef _WIN32  // the Windows replace is in atomic_replace_win.cpp
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "util/errors.h"

namespace varnisto {

#ifndef _WIN32
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what, int err) {
    throw VarnistoError("Cannot write \"" + path.string() + "\": " + what + " (" + std::strerror(err) + ")");
}

std::string temp_suffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::ostringstream os;
    os << ".tmp" << ::getpid() << "." << std::hex << rng();
    return os.str();
}

}  // namespace

void write_file_atomic(const std::filesystem::path& path, std::string_view data, Durability durability) {
    std::filesystem::path tmp = path;
    tmp += temp_suffix();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(path, "cannot create a temporary file", errno);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            fail(path, "write failed", err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (durability == Durability::Flushed && ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(path, "flush failed", err);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(path, "close failed", err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(path, "cannot replace the file", err);
    }
}
#endif

std::string read_file(const std::filesystem::path& path) {
    // A folder opens as an empty stream here: it is not a file that can be read.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw VarnistoError("Cannot read \"" + path.string() + "\"");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw VarnistoError("Cannot read \"" + path.string() + "\"");
    std::ostringstream os;
    os << in.rdbuf();
    if (in.bad()) throw VarnistoError("Cannot read \"" + path.string() + "\"");
    return os.str();
}

}  // namespace varnisto
