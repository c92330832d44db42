#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_folders.h"
#include "app/version.h"
#include "formats/par_gen_format.h"
#include "formats/project_files.h"
#include "tables/row_clipboard.h"
#include "util/names.h"

namespace varnisto {

// State of the running program, owned by the main window and read by every dialog.
struct SharedState {
    std::filesystem::path App_Path;
    std::filesystem::path Master_Path;
    std::filesystem::path Projects_Path;
    std::filesystem::path Language_Path;
    // Varnisto.xml; beside the program unless the copy is installed.
    std::filesystem::path Settings_File;
    // The languages an installed copy ships, read-only; empty for a portable folder.
    std::filesystem::path Shipped_Language_Path;
    // Folder of the user manual.
    std::filesystem::path Manual_Path;
    // Folder of the external updater, where its job file is written: the program folder, or
    // the data folder of an installed copy.
    std::filesystem::path Updater_Path;
    bool Installed = false;

    std::string Conf_Name;
    std::filesystem::path Conf_Path;  // empty exactly when no configuration is active

    std::filesystem::path ParGen_File;
    std::filesystem::path DALI_Access_File;
    std::filesystem::path DALI2_Access_File;
    std::filesystem::path ModbusM_SetAccess_File;

    std::string Last_IP_Address = dotted_text(Unconfigured_IP_Address);
    std::string Language_Name = "English";
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;

    int Update_Option_Index = 0;
    bool Update_Read_Back = true;

    std::string SW_Code = SW_Code_Default;
    std::string SW_Desc = SW_Desc_Default;

    // Base of the maker's home-page, download and version-query addresses.
    std::string Maker_Web_Address;

    RowClipboard Row_Clipboard;

    // How long a dialog's OK or a build in the window waits for another writer of the
    // configuration folder before it says so: short, as the window does not answer meanwhile.
    std::chrono::milliseconds Window_Lock_Wait{3000};

    // Sets App_Path and the folders beside the program (a portable program folder).
    void set_app_path(const std::filesystem::path& app_path);
    // Sets App_Path and the folders `folders` names for it.
    void set_program_folders(const std::filesystem::path& app_path, const ProgramFolders& folders);
    // The folders languages are read from, the user's first: a language of the user's own
    // replaces a shipped one of the same name.
    std::vector<std::filesystem::path> language_folders() const;
    // Sets the four project-file paths from Conf_Path.
    void Set_Files();
    // The four project-file paths as one value.
    ProjectFiles files() const {
        return {ParGen_File, DALI_Access_File, DALI2_Access_File, ModbusM_SetAccess_File};
    }
    // True when a configuration is active.
    bool has_configuration() const { return !Conf_Path.empty(); }
};

}  // namespace varnisto
