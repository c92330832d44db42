#include "app/shared_state.h"

#include "build_config.h"
#include "util/path_text.h"

namespace varnisto {

void SharedState::set_app_path(const std::filesystem::path& app_path) {
    App_Path = app_path;
    Master_Path = App_Path / "MASTER";
    Projects_Path = App_Path / "PROJECTS";
    Language_Path = App_Path / "LANGUAGE";
    if (Maker_Web_Address.empty()) Maker_Web_Address = build_config::maker_web_address;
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

bool is_plain_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
#ifdef _WIN32
    // Windows drops a final blank or dot from a folder's name: the folder made would not be
    // the one named, and nothing could be found inside it by that name. A colon names a drive
    // or a file's data stream there, never part of a folder's name.
    if (name.back() == ' ' || name.back() == '.' || name.find(':') != std::string::npos) return false;
#endif
    // "C:x" has no separator but names another drive on Windows.
    const std::filesystem::path p = utf8_path(name);
    return !p.is_absolute() && !p.has_root_name();
}

}  // namespace varnisto
