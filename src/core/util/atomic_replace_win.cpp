#include <windows.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/path_text.h"
#include "util/win_text.h"

namespace varnisto {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what, DWORD err) {
    throw VarnistoError("Cannot write \"" + utf8_text(path) + "\": " + what + " (" + win::error_text(err) +
                        ")");
}

SyncStep& sync_step() {
    static SyncStep step;
    return step;
}

std::wstring temp_suffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::wostringstream os;
    os << L".tmp" << ::GetCurrentProcessId() << L"." << std::hex << rng();
    return os.str();
}

}  // namespace

void write_file_atomic(const std::filesystem::path& path, std::string_view data, Durability durability) {
    write_file_atomic(path, data, durability, SaveLimits{});
}

void write_file_atomic(const std::filesystem::path& path, std::string_view data, Durability durability,
                       const SaveLimits& limits) {
    // The rename replaces a link itself, never what it points to: the target is the path.
    if (std::string why = save_refusal(path, path, data.size(), limits); !why.empty())
        throw VarnistoError(why);
    std::filesystem::path tmp = path;
    tmp += temp_suffix();
    // Not shared while it is written; CREATE_NEW never takes over a file that exists.
    HANDLE file =
        ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail(path, "cannot create a temporary file", ::GetLastError());
    auto give_up = [&](const std::string& what) {
        const DWORD err = ::GetLastError();
        ::CloseHandle(file);
        ::DeleteFileW(tmp.c_str());
        fail(path, what, err);
    };
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, p, chunk, &written, nullptr) || written == 0) give_up("write failed");
        p += written;
        left -= written;
    }
    if (durability == Durability::Flushed) {
        // A test's step sees which saves are flushed; it gets no POSIX descriptor here.
        if (const SyncStep& step = sync_step()) {
            if (int err = step(-1, path); err != 0) {
                ::SetLastError(static_cast<DWORD>(ERROR_WRITE_FAULT));
                give_up("flush failed");
            }
        } else if (!::FlushFileBuffers(file)) {
            give_up("flush failed");
        }
    }
    if (!::CloseHandle(file)) {
        const DWORD err = ::GetLastError();
        ::DeleteFileW(tmp.c_str());
        fail(path, "close failed", err);
    }
    // One rename within the folder: readers see the old file or the new one. It fails, and
    // the old file stays, when the target is a folder, read-only or held open by a program
    // that did not allow deleting it.
    if (!::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD err = ::GetLastError();
        ::DeleteFileW(tmp.c_str());
        fail(path, "cannot replace the file", err);
    }
}

SyncStep set_sync_step(SyncStep step) { return std::exchange(sync_step(), std::move(step)); }

std::size_t read_file_into(const std::filesystem::path& path, ReadBuffer& buffer, std::uintmax_t limit) {
    namespace fs = std::filesystem;
    // The same refusals, in the same words, as the POSIX reader.
    auto refuse = [&](const std::string& why) {
        throw VarnistoError("Cannot read \"" + utf8_text(path) + "\"" +
                            (why.empty() ? std::string() : ": " + why));
    };
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) refuse("no such file");
    if (ec) refuse(ec.message());
    if (st.type() != fs::file_type::regular) {
        const fs::file_type t = st.type();
        const char* kind = t == fs::file_type::directory                                ? "a folder"
                           : t == fs::file_type::fifo                                   ? "a named pipe"
                           : t == fs::file_type::character || t == fs::file_type::block ? "a device"
                           : t == fs::file_type::socket                                 ? "a socket"
                                                        : "an odd kind of file";
        refuse(std::string("it is ") + kind + ", not a regular file");
    }
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) refuse(win::error_text(::GetLastError()));
    auto give_up = [&](const std::string& why) {
        ::CloseHandle(file);
        refuse(why);
    };
    // What was opened is checked too: the name may have changed since the look above.
    if (::GetFileType(file) != FILE_TYPE_DISK) give_up("it is a device, not a regular file");
    const auto too_large = [&](std::uintmax_t size) {
        give_up("it is " + std::to_string(size) + " bytes long, more than the " + std::to_string(limit) +
                " bytes a configuration file may have");
    };
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) give_up(win::error_text(::GetLastError()));
    if (static_cast<std::uintmax_t>(size.QuadPart) > limit)
        too_large(static_cast<std::uintmax_t>(size.QuadPart));
    // One byte more than the file holds: the read that finds its end then needs no larger buffer.
    std::size_t room = static_cast<std::size_t>(size.QuadPart) + 1;
    char* data = nullptr;
    try {
        data = buffer.room(room, 0);
    } catch (...) {
        ::CloseHandle(file);
        throw;
    }
    std::size_t have = 0;
    for (;;) {
        // A file that grows while it is read is read on, to the limit and no further.
        if (have == room) {
            if (have > limit) too_large(have);
            room = have + 4096;
            try {
                data = buffer.room(room, have);
            } catch (...) {
                ::CloseHandle(file);
                throw;
            }
        }
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(room - have, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(file, data + have, chunk, &n, nullptr)) give_up(win::error_text(::GetLastError()));
        if (n == 0) break;
        have += n;
    }
    if (have > limit) too_large(have);
    ::CloseHandle(file);
    return have;
}

}  // namespace varnisto
