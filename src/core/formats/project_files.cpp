#include "formats/project_files.h"

namespace varnisto {

ProjectFiles ProjectFiles::in_folder(const std::filesystem::path& folder) {
    return {folder / ParGen_File_Name, folder / DALI_Access_File_Name, folder / DALI2_Access_File_Name,
            folder / ModbusM_SetAccess_File_Name};
}

std::filesystem::path image_path(const std::filesystem::path& conf_path) {
    return conf_path / Image_Folder_Name / Image_File_Name;
}

}  // namespace varnisto
