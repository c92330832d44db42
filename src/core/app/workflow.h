#pragma once
#include <filesystem>
#include <string>
#include <utility>

#include "app/shared_state.h"
#include "lang/string_table.h"

namespace varnisto {

// First wait of the update check after start, in milliseconds.
inline constexpr int Update_Check_First_Interval_ms = 60000;
// Wait between two later update checks (two hours), in milliseconds.
inline constexpr int Update_Check_Interval_ms = 7200000;

// Creates MASTER, PROJECTS and LANGUAGE when missing: beside the program one level each, for
// an installed copy with their parents and the settings folder. Returns a folder the program
// cannot write in (the program folder itself before the others, as the settings live there),
// empty when every one can be written; the start-up says so once.
std::filesystem::path create_program_folders(const SharedState& state);

// Makes the remembered configuration active when Conf_Name is a plain name whose folder
// exists under PROJECTS; otherwise none is active. Conf_Name itself is kept either way.
void Restore_Last_Configuration(SharedState& state);

// The two configuration lines of the main window for the current state.
std::pair<std::string, std::string> configuration_lines(const SharedState& state, const StringTable& texts);

// The main window's title: maker, "Configurator", product code and "DALI / Modbus Master ";
// with a configuration active, its name follows after " - " (in place of the trailing blank),
// so that the window is told apart in the task bar.
std::string main_window_title(const SharedState& state);

// The program's title for the message boxes: the main window's title without its trailing
// blank, for the product this program is built for.
std::string program_title();

// True when the periodic update check may run (both internet flags set).
inline bool update_check_enabled(const SharedState& state) {
    return state.enable_internet && state.enable_update;
}

}  // namespace varnisto
