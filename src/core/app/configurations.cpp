#include "app/configurations.h"

#include <algorithm>
#include <system_error>

#include "app/configuration_folders.h"
#include "formats/project_files.h"
#include "util/path_text.h"
#include "util/text.h"

namespace varnisto {

int Create_Configuration(const std::filesystem::path& projects_path, const std::string& name) {
    namespace fs = std::filesystem;
    if (int refusal = Check_New_Configuration_Name(projects_path, name)) return refusal;
    const fs::path folder = projects_path / utf8_path(name);
    std::error_code ec;
    // create_directory also answers false without error when a file of that name exists.
    if (!fs::create_directory(folder, ec) || ec) return Entry_Name_Not_Created;
    // The folder counts as created from here on; bin cannot fail in a folder we just made
    // short of the disk going away, and the image build recreates it when it saves.
    fs::create_directories(folder / Image_Folder_Name, ec);
    return 0;
}

void Activate_Configuration(SharedState& state, const std::string& name) {
    state.Conf_Name = name;
    state.Conf_Path = is_plain_name(name) ? state.Projects_Path / utf8_path(name) : std::filesystem::path();
    state.Set_Files();
}

std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_path) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(projects_path, ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code type_ec;
        if (!it->is_directory(type_ec)) continue;
        std::string name = utf8_text(it->path().filename());
        // Hidden folders are the ones whose name starts with a dot ("." and ".." included).
        if (name.empty() || name.front() == '.') continue;
        names.push_back(std::move(name));
    }
    // The folder listing has no fixed order here; sort as a user reads names.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = to_upper_ascii(a), ub = to_upper_ascii(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& SL, const std::string& name) {
    // Folder names differ in case on this file system: the exact name wins.
    for (size_t i = 0; i < SL.size(); ++i) {
        if (SL[i] == name) return static_cast<int>(i);
    }
    for (size_t i = 0; i < SL.size(); ++i) {
        if (iequals_ascii(SL[i], name)) return static_cast<int>(i);
    }
    return -1;
}

std::string active_configuration_name(const SharedState& state) {
    if (state.Conf_Path.empty()) return {};
    std::filesystem::path rel = state.Conf_Path.lexically_relative(state.Projects_Path);
    if (rel.empty() || rel.native().front() == '.') return utf8_text(state.Conf_Path.filename());
    return utf8_text(rel);
}

}  // namespace varnisto
