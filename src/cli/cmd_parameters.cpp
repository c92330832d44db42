// get and set: the communication parameters of a configuration by name, for scripts that make
// many sites from one.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_command.h"
#include "cli_prompts.h"
#include "formats/project_files.h"
#include "lang/string_table.h"
#include "params/par_gen.h"
#include "params/par_gen_keys.h"
#include "util/folder_lock.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

bool is_folder(CliPrompts& prompts, const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    prompts.error("\"" + utf8_text(folder) + "\" is not a configuration folder");
    return false;
}

std::string keys_text() {
    std::string all;
    for (const ParGenKey& k : par_gen_keys()) all += (all.empty() ? "" : ", ") + std::string(k.name);
    return all;
}

int get(const fs::path& folder, const std::vector<std::string>& names, std::ostream& out, std::ostream& err) {
    CliPrompts prompts(err, "get");
    if (!is_folder(prompts, folder)) return 1;
    const StringTable texts;  // built-in English: the labels a script names
    std::vector<const ParGenKey*> keys;
    for (const std::string& n : names) {
        const ParGenKeyMatch m = find_par_gen_key(n, texts);
        if (!m.key) {
            prompts.error(m.error + " (keys: " + keys_text() + ", or the dialog's labels)");
            return 2;
        }
        keys.push_back(m.key);
    }
    const ParGen p = Load_ParGen(folder / ParGen_File_Name);
    // One key gives its value alone, for `$(varnisto-cli get ...)`; several, one KEY=VALUE each.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys.size() > 1) out << keys[i]->name << "=";
        out << terminal_text(shown_value(p, *keys[i])) << "\n";
    }
    return 0;
}

int set(const fs::path& folder, const std::vector<std::string>& assignments, std::ostream& out,
        std::ostream& err) {
    CliPrompts prompts(err, "set");
    if (!is_folder(prompts, folder)) return 1;
    const StringTable texts;
    // Another writer between the read and the save would lose its change or this one.
    const FolderLock lock(folder);
    const fs::path file = folder / ParGen_File_Name;
    ParGen p = Load_ParGen(file);
    const ParGenAssignment r = assign_parameters(p, assignments, texts);
    if (!r.ok()) {
        prompts.error(r.error + "; nothing was changed");
        return r.usage ? 2 : 1;
    }
    Save_ParGen(p, file);
    out << utf8_text(file) << ": " << assignments.size() << (assignments.size() == 1 ? " value" : " values")
        << " set\n";
    return 0;
}

const CommandRegistration get_reg{
    {"get", "get FOLDER KEY...", "print communication parameters of FOLDER as Set Communication shows them",
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         auto keys = std::make_shared<std::vector<std::string>>();
         sub.add_option("FOLDER", *folder, "configuration folder")->required();
         sub.add_option("KEY", *keys,
                        "a ParGen.xml element (MTCPs_IP for the whole address, ModbusM_BAUDRATE, ...) or the "
                        "dialog's label; one key prints its value alone, several print KEY=VALUE lines")
             ->required();
         sub.footer("Keys: " + keys_text() + ".");
         return [folder, keys](std::ostream& out, std::ostream& err) {
             return get(utf8_path(*folder), *keys, out, err);
         };
     }}};

const CommandRegistration set_reg{
    {"set", "set FOLDER KEY=VALUE...",
     "change communication parameters of FOLDER, refusing what Set Communication would refuse",
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         auto assignments = std::make_shared<std::vector<std::string>>();
         sub.add_option("FOLDER", *folder, "configuration folder")->required();
         sub.add_option("KEY=VALUE", *assignments,
                        "a key as for get and a value as the dialog shows it: MTCPs_IP=192.168.4.20, "
                        "ModbusM_BAUDRATE=19200, ModbusM_PARITY=EVEN, DALI_ENABLE_DALI_2=Y")
             ->required();
         sub.footer(
             "Exit status: 0 when set, 1 when a value or the dialog's check refuses (nothing is "
             "changed), 2 for an unknown key.");
         return [folder, assignments](std::ostream& out, std::ostream& err) {
             return set(utf8_path(*folder), *assignments, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
