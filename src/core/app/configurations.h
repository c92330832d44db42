#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/shared_state.h"

namespace varnisto {

// String-table entries of the three refusals of a new configuration name, tested in this order.
inline constexpr int Entry_Name_Empty = 107;
inline constexpr int Entry_Name_Exists = 106;
inline constexpr int Entry_Name_Not_Created = 105;

// Creates `projects_path`/`name` (one level, the name exactly as typed) with an empty `bin`
// sub-folder. Returns 0 when created, else the entry of the first refusal: 107 empty name,
// 106 the folder exists, 105 it cannot be created (also for a name that would reach another
// folder: a separator, "." or "..", an absolute path; and for a name starting with ".", a
// hidden folder that the list of configurations never shows).
int Create_Configuration(const std::filesystem::path& projects_path, const std::string& name);

// Makes `name` (a folder under Projects_Path) the active configuration and sets the file
// paths; an empty name, or one that is not a plain folder name, leaves none active.
void Activate_Configuration(SharedState& state, const std::string& name);

// Names of the configuration folders under `projects_path`, sorted by name without regard
// to letter case; files and hidden folders are left out. A missing folder gives an empty list.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_path);

// Position of the entry of `SL` equal to `name`, else of the first one equal ignoring the
// case of a-z, else -1.
int Search_Open_Conf(const std::vector<std::string>& SL, const std::string& name);

// Name of the active configuration as read from Conf_Path; empty when none is active.
std::string active_configuration_name(const SharedState& state);

}  // namespace varnisto
