#include <windows.h>

#include <string>
#include <system_error>

#include "util/errors.h"
#include "util/path_text.h"
#include "util/staged_folder_steps.h"
#include "util/win_text.h"

namespace varnisto::staged_steps {

namespace fs = std::filesystem;

unsigned long long process_id() { return ::GetCurrentProcessId(); }

bool process_is_gone(unsigned long long pid) {
    if (pid == 0 || pid > 0xFFFFFFFFull) return false;
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const bool ended = ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    ::CloseHandle(h);
    return ended;
}

void remove_if_unlocked(const fs::path& folder) {
    // Its process is gone (pids are the whole system's here), so no one writes it any more.
    std::error_code ec;
    if (fs::symlink_status(folder, ec).type() == fs::file_type::directory) fs::remove_all(folder, ec);
}

void flush_tree(const fs::path&) {
    // Each file was flushed as it was saved; the rename below writes through.
}

void rename_onto(const fs::path& from, const fs::path& to, std::optional<FolderLock>& lock,
                 const std::string& target_holds_files) {
    // A folder holding an open file cannot be renamed, and the lock is such a file: let go of
    // it for the rename and take the one of the folder in place.
    lock.reset();
    // MoveFileEx cannot replace a folder. Removing the empty one first is safe: removal fails
    // for a folder that is not empty, so nothing of anyone's is lost, and a kill between the
    // two steps leaves no folder, as before an unpack to a new name.
    bool removed = false;
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() == fs::file_type::directory) {
        if (!::RemoveDirectoryW(to.c_str())) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_DIR_NOT_EMPTY) throw VarnistoError(target_holds_files);
            throw VarnistoError("Cannot put \"" + utf8_text(to) + "\" in place: " + win::error_text(err) +
                                "; nothing was written");
        }
        removed = true;
    }
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD err = ::GetLastError();
        if (removed) ::CreateDirectoryW(to.c_str(), nullptr);
        if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) throw VarnistoError(target_holds_files);
        throw VarnistoError("Cannot put \"" + utf8_text(to) + "\" in place: " + win::error_text(err) +
                            "; nothing was written");
    }
    // The folder is in place; a writer that took it first is waited for, one that holds it
    // on leaves the caller's reading unlocked.
    try {
        lock.emplace(to);
    } catch (const VarnistoError&) {
    }
}

}  // namespace varnisto::staged_steps
