#include "app/workflow.h"

#include <system_error>

#include "app/version.h"
#include "util/path_text.h"
#include "util/text.h"

namespace varnisto {

void create_program_folders(const SharedState& state) {
    for (const auto* folder : {&state.Master_Path, &state.Projects_Path, &state.Language_Path}) {
        std::error_code ec;
        std::filesystem::create_directory(*folder, ec);
    }
}

void Restore_Last_Configuration(SharedState& state) {
    state.Conf_Path.clear();
    // A remembered name is outside input: never let it lead out of PROJECTS.
    if (!is_plain_name(state.Conf_Name)) return;
    std::filesystem::path folder = state.Projects_Path / utf8_path(state.Conf_Name);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) state.Conf_Path = folder;
}

std::pair<std::string, std::string> configuration_lines(const SharedState& state, const StringTable& texts) {
    if (state.has_configuration()) return {texts[11], state.Conf_Name};
    return {texts[9], texts[10]};
}

std::string main_window_title(const SharedState& state) {
    return std::string(Maker_Name) + " - Configurator " + state.SW_Code + " - DALI / Modbus Master ";
}

std::string program_title() { return trim(main_window_title(SharedState{})); }

}  // namespace varnisto
