#include "formats/project_documents.h"

#include <system_error>

#include "util/xml.h"

namespace varnisto {

namespace fs = std::filesystem;

ParsedFile ParsedFile::read(const fs::path& path) {
    ParsedFile f;
    std::error_code ec;
    // The dialogs read a file that exists; the build reads whatever is under the name, so
    // that a name it cannot look at stops it instead of building defaults.
    const fs::file_status status = fs::status(path, ec);
    f.exists_ = fs::exists(status);
    if (status.type() == fs::file_type::not_found) return f;
    try {
        f.doc_ = load_xml_file(path);
    } catch (...) {
        f.error_ = std::current_exception();
    }
    return f;
}

ParsedFile ParsedFile::parse(const std::optional<std::string>& text, const fs::path& name) {
    ParsedFile f;
    if (!text) return f;
    f.exists_ = true;
    try {
        f.doc_ = load_xml_text(*text, name.string());
    } catch (...) {
        f.error_ = std::current_exception();
    }
    return f;
}

const pugi::xml_document* ParsedFile::for_build() const {
    if (error_) std::rethrow_exception(error_);
    return doc_ ? &*doc_ : nullptr;
}

const pugi::xml_document* ParsedFile::for_dialog() const { return exists_ ? for_build() : nullptr; }

namespace {

ProjectDocuments with_rows(ProjectDocuments docs) {
    // A file that cannot be parsed has no rows: each reader meets its error instead.
    if (!docs.ModbusM_SetAccess.failed())
        if (const pugi::xml_document* doc = docs.ModbusM_SetAccess.for_build())
            docs.modbus_rows = ModbusRows::of(*doc);
    return docs;
}

}  // namespace

ProjectDocuments ProjectDocuments::read(const ProjectFiles& files) {
    return with_rows({files, ParsedFile::read(files.ParGen_File), ParsedFile::read(files.DALI_Access_File),
                      ParsedFile::read(files.DALI2_Access_File),
                      ParsedFile::read(files.ModbusM_SetAccess_File), std::nullopt});
}

ProjectDocuments ProjectDocuments::parse(const ProjectFiles& names, const std::optional<std::string>& par_gen,
                                         const std::optional<std::string>& dali_access,
                                         const std::optional<std::string>& dali2_access,
                                         const std::optional<std::string>& modbus) {
    return with_rows({names, ParsedFile::parse(par_gen, names.ParGen_File),
                      ParsedFile::parse(dali_access, names.DALI_Access_File),
                      ParsedFile::parse(dali2_access, names.DALI2_Access_File),
                      ParsedFile::parse(modbus, names.ModbusM_SetAccess_File), std::nullopt});
}

bool ProjectDocuments::all_parsed() const {
    return !ParGen.failed() && !DALI_Access.failed() && !DALI2_Access.failed() && !ModbusM_SetAccess.failed();
}

}  // namespace varnisto
