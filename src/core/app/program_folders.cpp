#include "app/program_folders.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <system_error>
#include <vector>

#include "build_config.h"

namespace varnisto {

namespace fs = std::filesystem;

namespace {

fs::path absolute_or_empty(const char* value) {
    if (value == nullptr) return {};
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

// The components of a path without empty ones (a trailing separator gives one).
std::vector<fs::path> components(const fs::path& p) {
    std::vector<fs::path> out;
    for (const fs::path& c : p.lexically_normal()) {
        if (!c.empty()) out.push_back(c);
    }
    return out;
}

// The user's home folder from the system's user database, for a HOME that is unset or relative.
fs::path account_home() {
#ifndef _WIN32
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return absolute_or_empty(found->pw_dir);
#endif
    return {};
}

}  // namespace

XdgFolders XdgFolders::from_environment() {
    fs::path home = absolute_or_empty(std::getenv("HOME"));
    // Else the user's files would go under whatever folder the program was started from.
    if (home.empty()) home = account_home();
    return {home, absolute_or_empty(std::getenv("XDG_CONFIG_HOME")),
            absolute_or_empty(std::getenv("XDG_DATA_HOME"))};
}

fs::path XdgFolders::config() const { return config_home.empty() ? home / ".config" : config_home; }

fs::path XdgFolders::data() const { return data_home.empty() ? home / ".local" / "share" : data_home; }

fs::path installed_prefix(const fs::path& app_path) {
    const fs::path bindir(build_config::install_bindir);
    fs::path prefix;
    if (bindir.is_absolute()) {
        if (components(app_path) != components(bindir)) return {};
        prefix = build_config::install_prefix;
    } else {
        std::vector<fs::path> app = components(app_path);
        const std::vector<fs::path> bin = components(bindir);
        if (bin.empty() || app.size() <= bin.size()) return {};
        for (std::size_t i = 0; i < bin.size(); ++i) {
            if (app[app.size() - bin.size() + i] != bin[i]) return {};
        }
        for (std::size_t i = 0; i + bin.size() < app.size(); ++i) prefix /= app[i];
    }
    const fs::path datadir(build_config::install_datadir);
    const fs::path shipped =
        (datadir.is_absolute() ? datadir : prefix / datadir) / Program_Data_Name / "LANGUAGE";
    std::error_code ec;
    return fs::is_directory(shipped, ec) ? prefix : fs::path();
}

ProgramFolders portable_folders(const fs::path& app_path) {
    ProgramFolders f;
    f.settings_file = app_path / Settings_File_Name;
    f.master = app_path / "MASTER";
    f.projects = app_path / "PROJECTS";
    f.language = app_path / "LANGUAGE";
    f.manual = app_path / "MANUAL";
    f.updater = app_path;
    return f;
}

ProgramFolders program_folders(const fs::path& app_path, const XdgFolders& xdg) {
    const fs::path prefix = installed_prefix(app_path);
    if (prefix.empty()) return portable_folders(app_path);
    ProgramFolders f;
    const fs::path datadir(build_config::install_datadir);
    const fs::path shared = (datadir.is_absolute() ? datadir : prefix / datadir) / Program_Data_Name;
    const fs::path data = xdg.data() / Program_Data_Name;
    f.installed = true;
    f.settings_file = xdg.config() / Program_Data_Name / Settings_File_Name;
    f.master = data / "MASTER";
    f.projects = data / "PROJECTS";
    f.language = data / "LANGUAGE";
    f.shipped_language = shared / "LANGUAGE";
    f.manual = shared / "MANUAL";
    // The updater reads its job beside itself: for an installed copy both live in the data folder.
    f.updater = data;
    return f;
}

}  // namespace varnisto
