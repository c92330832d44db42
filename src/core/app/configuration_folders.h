#pragma once
#include <filesystem>
#include <string>

namespace varnisto {

// String-table entries of the failures of the three folder operations; the system's reason
// goes in `detail`.
inline constexpr int Entry_Copy_Failed = 241;
inline constexpr int Entry_Rename_Failed = 242;
inline constexpr int Entry_Trash_Failed = 243;

// Name of the folder under PROJECTS that Delete moves configurations into. Hidden, so the
// list of configurations never shows it.
inline constexpr const char* Trash_Folder_Name = ".trash";

// The refusals of a new configuration name, without making anything: 107 empty, 105 a name
// that would leave `projects_path` or is hidden, 106 the folder exists, 105 something else
// of that name is there. 0 when the name is free.
int Check_New_Configuration_Name(const std::filesystem::path& projects_path, const std::string& name);

// Copies the configuration `from` whole to the new configuration `to`. Every regular file is
// read and written anew, a link is read through and becomes a file or folder of its own, so
// the copy shares nothing with the original. Returns 0, a name refusal (as
// Check_New_Configuration_Name) or Entry_Copy_Failed with `detail`. The copy is made under a
// hidden name and renamed in place, so a failed or killed copy never shows under the new name.
int Duplicate_Configuration(const std::filesystem::path& projects_path, const std::string& from,
                            const std::string& to, std::string& detail);

// Renames the configuration `from` to `to` in one rename in `projects_path`. Returns 0, a name
// refusal or Entry_Rename_Failed with `detail`.
int Rename_Configuration(const std::filesystem::path& projects_path, const std::string& from,
                         const std::string& to, std::string& detail);

// Moves the configuration `name` to PROJECTS/.trash/<name>, or <name>-<n> with the first n
// free when that is taken, so it can be brought back by hand. Returns 0 and sets `moved_to`,
// or Entry_Trash_Failed with `detail`.
int Trash_Configuration(const std::filesystem::path& projects_path, const std::string& name,
                        std::filesystem::path& moved_to, std::string& detail);

}  // namespace varnisto
