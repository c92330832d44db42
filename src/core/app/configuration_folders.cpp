#include "app/configuration_folders.h"

#include <fstream>
#include <system_error>

#include "app/configurations.h"
#include "util/names.h"
#include "util/path_text.h"
#include "util/staged_folder.h"

namespace varnisto {

namespace fs = std::filesystem;

namespace {

// An existing configuration: a plain, visible folder name under PROJECTS.
bool is_listed_name(const fs::path& projects_path, const std::string& name) {
    if (!is_plain_name(name) || name.front() == '.') return false;
    std::error_code ec;
    return fs::is_directory(projects_path / utf8_path(name), ec);
}

std::string missing_detail(const fs::path& folder) {
    return std::make_error_code(std::errc::no_such_file_or_directory).message() + ": " + utf8_text(folder);
}

// A link to a folder above itself would copy forever: the depth bounds it.
constexpr int Max_Copy_Depth = 64;

void copy_regular(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot read", from, std::make_error_code(std::errc::io_error));
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) throw fs::filesystem_error("cannot write", to, std::make_error_code(std::errc::io_error));
    out << in.rdbuf();
    out.flush();
    if (!out || in.bad())
        throw fs::filesystem_error("cannot copy", from, to, std::make_error_code(std::errc::io_error));
}

void copy_folder(const fs::path& from, const fs::path& to, int depth) {
    if (depth > Max_Copy_Depth)
        throw fs::filesystem_error("too deep", from,
                                   std::make_error_code(std::errc::too_many_symbolic_link_levels));
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        // status() follows links: what a link names is copied, never the link itself.
        const fs::file_status st = fs::status(entry.path());
        if (fs::is_directory(st)) {
            fs::create_directory(target);
            copy_folder(entry.path(), target, depth + 1);
        } else if (fs::is_regular_file(st)) {
            copy_regular(entry.path(), target);
        } else {
            throw fs::filesystem_error("not a file or folder", entry.path(),
                                       std::make_error_code(std::errc::not_supported));
        }
    }
}

}  // namespace

int Check_New_Configuration_Name(const fs::path& projects_path, const std::string& name) {
    if (name.empty()) return Entry_Name_Empty;
    // A name must stay one folder below PROJECTS, and a hidden folder would never be listed.
    if (!is_plain_name(name) || name.front() == '.') return Entry_Name_Not_Created;
    const fs::path folder = projects_path / utf8_path(name);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return Entry_Name_Exists;
    // A file (or a broken link) of that name: no folder can be made there.
    if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found) return Entry_Name_Not_Created;
    return 0;
}

int Duplicate_Configuration(const fs::path& projects_path, const std::string& from, const std::string& to,
                            std::string& detail) {
    const fs::path source = projects_path / utf8_path(from);
    if (!is_listed_name(projects_path, from)) {
        detail = missing_detail(source);
        return Entry_Copy_Failed;
    }
    if (int refusal = Check_New_Configuration_Name(projects_path, to)) return refusal;
    const fs::path target = projects_path / utf8_path(to);
    try {
        // Filled under a hidden name and renamed in place: never a half copy under the new name.
        StagedFolder staged(target);
        copy_folder(source, staged.path(), 0);
        staged.put_in_place();
    } catch (const std::exception& e) {
        detail = e.what();
        return Entry_Copy_Failed;
    }
    return 0;
}

int Rename_Configuration(const fs::path& projects_path, const std::string& from, const std::string& to,
                         std::string& detail) {
    const fs::path source = projects_path / utf8_path(from);
    if (!is_listed_name(projects_path, from)) {
        detail = missing_detail(source);
        return Entry_Rename_Failed;
    }
    if (int refusal = Check_New_Configuration_Name(projects_path, to)) return refusal;
    std::error_code ec;
    fs::rename(source, projects_path / utf8_path(to), ec);
    if (ec) {
        detail = ec.message() + ": " + utf8_text(source);
        return Entry_Rename_Failed;
    }
    return 0;
}

int Trash_Configuration(const fs::path& projects_path, const std::string& name, fs::path& moved_to,
                        std::string& detail) {
    const fs::path source = projects_path / utf8_path(name);
    if (!is_listed_name(projects_path, name)) {
        detail = missing_detail(source);
        return Entry_Trash_Failed;
    }
    const fs::path trash = projects_path / Trash_Folder_Name;
    std::error_code ec;
    fs::create_directories(trash, ec);
    if (ec || !fs::is_directory(trash, ec)) {
        detail = (ec ? ec.message() : std::make_error_code(std::errc::not_a_directory).message()) + ": " +
                 utf8_text(trash);
        return Entry_Trash_Failed;
    }
    // rename() would replace an empty folder of the same name: only a free name is used.
    fs::path target = trash / utf8_path(name);
    for (int n = 1; n < 100000 && fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++n)
        target = trash / utf8_path(name + "-" + std::to_string(n));
    fs::rename(source, target, ec);
    if (ec) {
        detail = ec.message() + ": " + utf8_text(source);
        return Entry_Trash_Failed;
    }
    moved_to = target;
    return 0;
}

}  // namespace varnisto
