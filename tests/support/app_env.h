#pragma once
#include <string>

#include "app/app_context.h"
#include "scripted_prompts.h"
#include "test_files.h"

namespace varnisto::test {

// A program folder of its own with the shared state, string table and scripted prompts a
// dialog is given. PROJECTS and LANGUAGE exist; the maker's site is a reserved test name, so
// nothing can reach the real one.
struct AppEnv {
    TempDir dir;
    SharedState state;
    StringTable texts;
    ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};

    // With a name, that configuration exists and is the active one.
    explicit AppEnv(const std::string& active_configuration = {});
    AppEnv(const AppEnv&) = delete;
    AppEnv& operator=(const AppEnv&) = delete;

    // Makes the configuration folder `name` (with its bin folder) without activating it.
    void add(const std::string& name);
    // Makes `name` as add() does and activates it, with its four file paths.
    void activate(const std::string& name);
    // Writes LANGUAGE/`name`.lng.
    void add_language(const std::string& name, const std::string& body = "STR 0302 = x\r\n");
};

}  // namespace varnisto::test
