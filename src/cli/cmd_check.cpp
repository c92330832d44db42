#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "check_warnings.h"
#include "cli_command.h"
#include "dali/dali_check.h"
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "image/image_builder.h"
#include "lang/string_table.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "params/par_gen.h"
#include "params/par_gen_check.h"
#include "tables/conversions.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

// One dialog's check: reads its files and gives the first failure's message, or nothing.
// A file that cannot be read throws; its error then stands for the check's result.
struct Check {
    const char* name;
    std::function<std::optional<std::string>()> run;
};

int check(const fs::path& folder, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        err << "varnisto-cli check: \"" << folder.string() << "\" is not a configuration folder\n";
        return 1;
    }
    const image::ImageFiles files = image::ImageFiles::in_folder(folder);
    const StringTable texts;  // built-in English
    const Check checks[] = {
        {"Parameters", [&]() -> std::optional<std::string> {
             if (auto f = Controllo_Dati(Load_ParGen(files.ParGen_File), texts)) return f->text;
             return std::nullopt;
         }},
        {"DALI", [&]() -> std::optional<std::string> {
             // The dialog reads both files before its check; either may stop it.
             read_device_table(files.DALI_Access_File);
             RuleTables rules;
             read_rule_tables(files.DALI2_Access_File, rules);
             if (auto f = Controllo_dati(rules, texts, Get_Decimal_Separator())) return f->text;
             return std::nullopt;
         }},
        {"Modbus", [&]() -> std::optional<std::string> {
             ModbusTables tables;
             Load_Modbus_Access(files.ModbusM_SetAccess_File, tables);
             if (auto f = Controllo_dati(tables, texts)) return f->text;
             return std::nullopt;
         }},
    };
    bool all_passed = true;
    for (const Check& c : checks) {
        std::optional<std::string> failure;
        try {
            failure = c.run();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (failure) {
            all_passed = false;
            out << c.name << ": " << *failure << "\n";
        } else {
            out << c.name << ": OK\n";
        }
    }
    print_overlap_warnings(files, texts, out);
    if (all_passed) out << "OK\n";
    return all_passed ? 0 : 1;
}

const CommandRegistration check_reg{
    {"check", "check FOLDER", "run the data checks of the parameters, DALI and Modbus dialogs on the files of FOLDER",
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         sub.add_option("FOLDER", *folder, "configuration folder")->required();
         return [folder](std::ostream& out, std::ostream& err) { return check(*folder, out, err); };
     }}};

}  // namespace
}  // namespace varnisto::cli
