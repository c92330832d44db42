#include "formats/project_files.h"

#include <system_error>

namespace varnisto {

ProjectFiles ProjectFiles::in_folder(const std::filesystem::path& folder) {
    return {folder / ParGen_File_Name, folder / DALI_Access_File_Name, folder / DALI2_Access_File_Name,
            folder / ModbusM_SetAccess_File_Name};
}

std::vector<const char*> project_files_in(const std::filesystem::path& folder) {
    std::vector<const char*> held;
    for (const char* name : Project_File_Names) {
        std::error_code ec;
        if (std::filesystem::symlink_status(folder / name, ec).type() !=
            std::filesystem::file_type::not_found)
            held.push_back(name);
    }
    return held;
}

std::filesystem::path image_path(const std::filesystem::path& conf_path) {
    return conf_path / Image_Folder_Name / Image_File_Name;
}

}  // namespace varnisto
