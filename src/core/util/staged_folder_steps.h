#pragma once
// The platform's part of StagedFolder (staged_folder.cpp for POSIX, staged_folder_steps_win.cpp
// for Windows).
#include <filesystem>
#include <optional>

#include "util/folder_lock.h"

namespace varnisto::staged_steps {

// This process's id, as written in the hidden folder's name.
unsigned long long process_id();

// Whether no process of id `pid` runs any more; a process that cannot be looked at runs.
bool process_is_gone(unsigned long long pid);

// Removes the leftover hidden folder `folder` with what it holds, unless someone holds its
// lock. Best effort: what cannot be removed stays.
void remove_if_unlocked(const std::filesystem::path& folder);

// Flushes the files and folders under `folder`, and `folder` itself, to disk. Throws
// VarnistoError naming what could not be flushed.
void flush_tree(const std::filesystem::path& folder);

// Renames the folder `from`, held by `lock`, onto `to`, which is missing or an empty folder
// by now, and makes the rename last. Afterwards `lock` is held on `to`, or is empty when it
// could not be taken again. Throws VarnistoError (with `to` as it was) when the rename fails;
// `target_holds_files` is the text for a target that is not empty (any more).
void rename_onto(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::optional<FolderLock>& lock, const std::string& target_holds_files);

}  // namespace varnisto::staged_steps
