#pragma once
#include <array>
#include <filesystem>
#include <vector>

namespace varnisto {

// File names of a configuration folder: the four project files and the image.
inline constexpr const char* ParGen_File_Name = "ParGen.xml";
inline constexpr const char* DALI_Access_File_Name = "DALI_Access.xml";
inline constexpr const char* DALI2_Access_File_Name = "DALI2_Access.xml";
inline constexpr const char* ModbusM_SetAccess_File_Name = "ModbusM_SetAccess.xml";
inline constexpr const char* Image_Folder_Name = "bin";
inline constexpr const char* Image_File_Name = "bank.bin";

// The four project files' names, in the order above.
inline constexpr std::array<const char*, 4> Project_File_Names{
    ParGen_File_Name, DALI_Access_File_Name, DALI2_Access_File_Name, ModbusM_SetAccess_File_Name};

// The names of the project files `folder` holds (anything under such a name counts, a link to
// nothing included), in the order above. Without any, the folder is no configuration: every
// file would be read as its defaults.
std::vector<const char*> project_files_in(const std::filesystem::path& folder);

// The four project files of one configuration.
struct ProjectFiles {
    std::filesystem::path ParGen_File;
    std::filesystem::path DALI_Access_File;
    std::filesystem::path DALI2_Access_File;
    std::filesystem::path ModbusM_SetAccess_File;

    // The project files of the configuration folder `folder`.
    static ProjectFiles in_folder(const std::filesystem::path& folder);
};

// Where the image of a configuration folder is kept: <folder>/bin/bank.bin.
std::filesystem::path image_path(const std::filesystem::path& conf_path);

}  // namespace varnisto
