#include "app/workflow.h"

#include <system_error>
#if defined(_WIN32)
#include <fstream>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "app/version.h"
#include "util/path_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

// True when a file can be made in `folder`: the only sure test, whoever runs the program.
bool can_write_in(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    const std::filesystem::path probe = folder / ".varnisto-write-test";
#if defined(_WIN32)
    std::ofstream f(probe, std::ios::binary);  // a path, so UTF-16 names work on Windows too
    if (!f) return false;
    f.close();
#else
    // A plain open: a file stream's first use sets up its locale, a third of this at every start.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    ::close(fd);
#endif
    std::filesystem::remove(probe, ec);
    return true;
}

}  // namespace

std::filesystem::path create_program_folders(const SharedState& state) {
    std::filesystem::path refused;
    // An installed copy's folders may lie some levels down a fresh home; a program folder's
    // own are made one level each, beside a program folder that exists.
    const std::filesystem::path settings_folder = state.Settings_File.parent_path();
    if (state.Installed && !settings_folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(settings_folder, ec);
        if (!can_write_in(settings_folder)) refused = settings_folder;
    }
    for (const auto* folder : {&state.Master_Path, &state.Projects_Path, &state.Language_Path}) {
        std::error_code ec;
        if (state.Installed) {
            std::filesystem::create_directories(*folder, ec);
        } else {
            std::filesystem::create_directory(*folder, ec);
        }
        if (refused.empty() && !can_write_in(*folder)) refused = *folder;
    }
    if (!state.Installed && !state.App_Path.empty() && !can_write_in(state.App_Path))
        refused = state.App_Path;
    return refused;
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
    const std::string title =
        std::string(Maker_Name) + " - Configurator " + state.SW_Code + " - DALI / Modbus Master ";
    if (!state.has_configuration()) return title;
    return trim(title) + " - " + state.Conf_Name;
}

std::string program_title() { return trim(main_window_title(SharedState{})); }

}  // namespace varnisto
