/*
 * Builds a separate program folder and points the shared state at it, with or without an active
 * configuration.
 */
#include "app_env.h"

#include <filesystem>

namespace varnisto::test {

AppEnv::AppEnv(const std::string& active_configuration) {
    // Comes first, because the folders below are made from paths read out of state afterwards.
    state.set_app_path(dir.path());
    state.Maker_Web_Address = "http://maker.test";
    std::filesystem::create_directories(state.Projects_Path);
    std::filesystem::create_directories(state.Language_Path);
    if (active_configuration.empty())
        state.Set_Files();
    else
        activate(active_configuration);
}

void AppEnv::add(const std::string& name) {
    std::filesystem::create_directories(state.Projects_Path / name / "bin");
}

void AppEnv::activate(const std::string& name) {
    add(name);
    state.Conf_Name = name;
    state.Conf_Path = state.Projects_Path / name;
    // Called only once the name and folder above are set.
    state.Set_Files();
}

void AppEnv::add_language(const std::string& name, const std::string& body) {
    write_text(state.Language_Path / (name + ".lng"), body);
}

}  // namespace varnisto::test
