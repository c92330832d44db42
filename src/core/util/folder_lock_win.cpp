#include <windows.h>

#include <string>
#include <thread>

#include "util/errors.h"
#include "util/folder_lock.h"
#include "util/path_text.h"
#include "util/win_text.h"

namespace varnisto {

namespace {

// A folder cannot be locked on Windows, so a hidden file in it is opened without sharing;
// it is removed when the last handle closes, so a configuration keeps no trace of it.
constexpr wchar_t Lock_File_Name[] = L".varnisto-lock";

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
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) cannot_lock(folder, "it is not a folder");
    const std::wstring path = (folder / Lock_File_Name).wstring();
    const auto give_up = std::chrono::steady_clock::now() + wait;
    for (;;) {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<long long>(h);
            return;
        }
        const DWORD err = ::GetLastError();
        // Held by another writer, or being removed as its holder closes it.
        if (err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED)
            cannot_lock(folder, win::error_text(err));
        if (std::chrono::steady_clock::now() >= give_up) busy(folder);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FolderLock::~FolderLock() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace varnisto
