#pragma once
#include <filesystem>
#include <optional>

#include "util/folder_lock.h"

namespace varnisto {

// A new folder put in place whole: it is filled under a hidden name beside its target (same
// parent, so one file system), flushed, and renamed onto the target in one step. A process
// killed at any moment leaves the target as it was (missing, or the empty folder that was
// there) or complete, never half written.
//
// The hidden folder is ".<target name>.unpack-<pid>-<16 hex digits>"; the configuration list
// skips hidden folders, so one left by a killed process is never taken for a configuration.
// Each new staged folder removes such leftovers beside it: those whose process is gone and
// whose lock no one holds.
//
// The staged folder is held under FolderLock from its making until the object goes: a folder
// that does not exist yet cannot be locked, and once renamed the locked folder is the target
// itself, so a writer that starts on the target as soon as it appears waits until the caller
// is done with it.
class StagedFolder {
public:
    // Makes and locks the hidden folder beside `target`, making the target's parent folders
    // when missing. Throws VarnistoError when it cannot.
    explicit StagedFolder(const std::filesystem::path& target);
    // Removes the hidden folder and what it holds unless it was put in place.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Where the contents are written until put_in_place.
    const std::filesystem::path& path() const { return path_; }

    // Flushes what the folder holds and renames it onto the target, which must be missing or
    // an empty folder, or hold nothing but empty folders (a new configuration's bin). Throws
    // VarnistoError, leaving the target as it was, when the target holds anything else or the
    // rename fails. The lock is held on the target afterwards, until the object goes.
    void put_in_place();

private:
    std::filesystem::path shown_;   // the target as given, for messages
    std::filesystem::path target_;  // full, without a trailing separator
    std::filesystem::path path_;
    std::optional<FolderLock> lock_;
    bool placed_ = false;
};

// Whether `name` is the name of a hidden folder a StagedFolder makes (of any target).
bool is_staged_folder_name(const std::filesystem::path& name);

}  // namespace varnisto
