#include "app/shared_state.h"

#include "build_config.h"

namespace varnisto {

void SharedState::set_app_path(const std::filesystem::path& app_path) {
    set_program_folders(app_path, portable_folders(app_path));
}

void SharedState::set_program_folders(const std::filesystem::path& app_path, const ProgramFolders& folders) {
    App_Path = app_path;
    Installed = folders.installed;
    Settings_File = folders.settings_file;
    Master_Path = folders.master;
    Projects_Path = folders.projects;
    Language_Path = folders.language;
    Shipped_Language_Path = folders.shipped_language;
    Manual_Path = folders.manual;
    Updater_Path = folders.updater;
    if (Maker_Web_Address.empty()) Maker_Web_Address = build_config::maker_web_address;
}

std::vector<std::filesystem::path> SharedState::language_folders() const {
    std::vector<std::filesystem::path> folders{Language_Path};
    if (!Shipped_Language_Path.empty()) folders.push_back(Shipped_Language_Path);
    return folders;
}

void SharedState::Set_Files() {
    // With no active configuration the paths are rooted at the separator; the step buttons
    // refuse before any of them is used.
    std::filesystem::path base = Conf_Path.empty() ? std::filesystem::path("/") : Conf_Path;
    ProjectFiles f = ProjectFiles::in_folder(base);
    ParGen_File = std::move(f.ParGen_File);
    DALI_Access_File = std::move(f.DALI_Access_File);
    DALI2_Access_File = std::move(f.DALI2_Access_File);
    ModbusM_SetAccess_File = std::move(f.ModbusM_SetAccess_File);
}

}  // namespace varnisto
