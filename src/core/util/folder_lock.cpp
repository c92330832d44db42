#include "util/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "util/errors.h"
#include "util/path_text.h"

namespace varnisto {

namespace {

[[noreturn]] void cannot_lock(const std::filesystem::path& folder, const std::string& why) {
    throw VarnistoError("Cannot lock the configuration \"" + utf8_text(folder) + "\" for writing: " + why);
}

[[noreturn]] void busy(const std::filesystem::path& folder) {
    throw FolderBusy("Cannot lock the configuration \"" + utf8_text(folder) +
                         "\" for writing: another program is writing it",
                     folder);
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
    // The folder itself carries the lock: no file is added to the configuration.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) cannot_lock(folder, std::strerror(errno));
    const auto give_up = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK && err != EINTR) {
            ::close(fd);
            cannot_lock(folder, std::strerror(err));
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            ::close(fd);
            busy(folder);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    handle_ = fd;
}

FolderLock::~FolderLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing releases the lock
}

}  // namespace varnisto
