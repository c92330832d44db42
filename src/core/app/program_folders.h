#pragma once
#include <filesystem>
#include <string>

namespace varnisto {

// Name of the settings file beside the program.
inline constexpr const char* Settings_File_Name = "Varnisto.xml";

// The user's base folders as the XDG variables give them; empty or relative values count as
// unset, as the XDG rules say.
struct XdgFolders {
    std::filesystem::path home;
    std::filesystem::path config_home;  // XDG_CONFIG_HOME
    std::filesystem::path data_home;    // XDG_DATA_HOME

    // The values of this process's environment; a HOME that is unset or relative is the home
    // folder the system's user database gives.
    static XdgFolders from_environment();
    // XDG_CONFIG_HOME, else $HOME/.config.
    std::filesystem::path config() const;
    // XDG_DATA_HOME, else $HOME/.local/share.
    std::filesystem::path data() const;
};

// Where the program keeps its files.
struct ProgramFolders {
    bool installed = false;
    std::filesystem::path settings_file;     // Varnisto.xml
    std::filesystem::path master;            // MASTER
    std::filesystem::path projects;          // PROJECTS
    std::filesystem::path language;          // LANGUAGE: the user's languages, written by them
    std::filesystem::path shipped_language;  // languages that came with an installed copy; else empty
    std::filesystem::path manual;            // folder of the user manual (index.html)
    std::filesystem::path updater;           // folder of the external updater and its job file
};

// Name of this program's folder under the XDG base folders and under <prefix>/share.
inline constexpr const char* Program_Data_Name = "varnisto";

// The install prefix `app_path` stands in when it is `<prefix>/<bindir>` of an installed copy:
// its last components are the configured bindir and `<prefix>/<datadir>/varnisto/LANGUAGE`
// is a folder. Empty for every other folder, so a copied or build folder stays portable
// whether or not it can be written.
std::filesystem::path installed_prefix(const std::filesystem::path& app_path);

// The folders of a portable program folder: everything beside the program.
ProgramFolders portable_folders(const std::filesystem::path& app_path);

// The folders for the program whose file lies in `app_path`: beside it for a portable
// folder, the XDG folders of `xdg` for an installed copy.
ProgramFolders program_folders(const std::filesystem::path& app_path, const XdgFolders& xdg);

}  // namespace varnisto
