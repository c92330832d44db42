#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_command.h"
#include "cli_prompts.h"
#include "exchange/table_exchange.h"
#include "lang/string_table.h"
#include "tables/conversions.h"
#include "util/atomic_file.h"
#include "util/folder_lock.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> table_names() {
    std::vector<std::string> names;
    for (const TableSpec& d : table_specs()) names.emplace_back(d.name);
    return names;
}

std::string names_text() {
    std::string s;
    for (const std::string& n : table_names()) s += (s.empty() ? "" : ", ") + n;
    return s;
}

bool is_folder(const std::string& command, const fs::path& folder, std::ostream& err) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    CliPrompts(err, command).error("\"" + folder.string() + "\" is not a configuration folder");
    return false;
}

int export_table(const fs::path& folder, const TableSpec& table_desc, const fs::path& file, std::ostream& out,
                 std::ostream& err) {
    if (!is_folder("export", folder, err)) return 1;
    exchange::ProjectTables tables;
    table_desc.load(folder, tables);
    write_file_atomic(file, exchange::export_csv(table_desc, tables), Durability::Flushed,
                      exchange::export_limits());
    out << file.string() << ": " << exchange::exported_rows(table_desc, tables).size() << " rows of "
        << table_desc.name << "\n";
    return 0;
}

int import_table(const fs::path& folder, const TableSpec& table_desc, const fs::path& file, std::ostream& out,
                 std::ostream& err) {
    if (!is_folder("import", folder, err)) return 1;
    // Another writer between the read and the save would lose its change or this one.
    const FolderLock lock(folder);
    exchange::ProjectTables tables;
    if (table_desc.load(folder, tables)) {
        // Saving would drop the rows the tables could not take, from either table of the file.
        CliPrompts(err, "import")
            .error(std::string("the project file of ") + table_desc.name +
                   " holds more rows than its tables; nothing was changed");
        return 1;
    }
    const StringTable texts;  // built-in English, as every command speaks
    const exchange::Imported result =
        exchange::import_csv_file(table_desc, file, tables, texts, Get_Decimal_Separator());
    if (!result.tables) {
        CliPrompts(err, "import").error("\"" + file.string() + "\": " + result.refusal);
        return 1;
    }
    // Rows placed by number may leave an empty row above rows in use, which the save would drop.
    if (const int gap = table_desc.first_gap_row(*result.tables); gap != 0) {
        CliPrompts(err, "import")
            .error("\"" + file.string() + "\": row " + std::to_string(gap) + " of " + table_desc.name +
                   " is empty, so the rows below it would be lost; nothing was changed");
        return 1;
    }
    table_desc.save(folder, *result.tables);
    out << folder.string() << ": " << result.rows << " rows of " << table_desc.name << " imported\n";
    return 0;
}

// Both commands take the same three arguments.
struct Args {
    std::string folder;
    std::string table;
    std::string file;
};

std::shared_ptr<Args> add_args(CLI::App& sub, const char* file_help) {
    auto args = std::make_shared<Args>();
    sub.add_option("FOLDER", args->folder, "configuration folder (holding the project files)")->required();
    sub.add_option("TABLE", args->table, "one of: " + names_text())
        ->required()
        ->check(CLI::IsMember(table_names()));
    sub.add_option("FILE", args->file, file_help)->required();
    return args;
}

const CommandRegistration export_reg{
    {"export", "export FOLDER TABLE FILE",
     "write a table of FOLDER to a CSV file (tables: " + names_text() + ")", [](CLI::App& sub) -> Action {
         auto args = add_args(sub, "CSV file to write (replaced)");
         return [args](std::ostream& out, std::ostream& err) {
             return export_table(args->folder, *table_spec_named(args->table), args->file, out, err);
         };
     }}};

const CommandRegistration import_reg{
    {"import", "import FOLDER TABLE FILE",
     "replace a table of FOLDER by the rows of a CSV file; nothing changes when the file is refused",
     [](CLI::App& sub) -> Action {
         auto args = add_args(sub, "CSV file to read (',', ';' or tab as delimiter)");
         return [args](std::ostream& out, std::ostream& err) {
             return import_table(args->folder, *table_spec_named(args->table), args->file, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
