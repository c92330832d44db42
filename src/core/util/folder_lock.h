#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "util/errors.h"

namespace varnisto {

// How long a writer waits for another one to finish with a configuration folder before it
// gives up: long enough for a full build or import, short enough that a hung holder is named.
inline constexpr std::chrono::milliseconds Folder_Lock_Wait{30000};

// Another writer held the folder for longer than the wait.
class FolderBusy : public VarnistoError {
public:
    FolderBusy(const std::string& text, std::filesystem::path folder)
        : VarnistoError(text), folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// An advisory lock on a configuration folder, held by a writer for the whole of its
// read-modify-write so that two writers (two varnisto-cli runs, a dialog and a command) take
// turns instead of one overwriting what the other has just written. Readers take none. The
// lock goes with the object, or with the process if it dies.
class FolderLock {
public:
    // Takes the lock on `folder`, waiting at most `wait` for another holder. Throws FolderBusy
    // when it is held longer, VarnistoError when it cannot be taken (no folder); both name it.
    explicit FolderLock(const std::filesystem::path& folder,
                        std::chrono::milliseconds wait = Folder_Lock_Wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    // A descriptor of the folder (POSIX) or of its lock file (Windows).
    long long handle_ = -1;
};

}  // namespace varnisto
