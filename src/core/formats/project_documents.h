#pragma once
#include <exception>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "formats/modbus_rows.h"
#include "formats/project_files.h"

namespace varnisto {

// One project file read and parsed once, so that every step of a command works on the same
// state of it. What went wrong while reading is kept and thrown to each step that asks.
class ParsedFile {
public:
    // Reads `path`: not there, parsed, or the error reading or parsing it gave.
    static ParsedFile read(const std::filesystem::path& path);
    // Parses a text held in memory (nullopt: the file is not there); `name` names it in the error.
    static ParsedFile parse(const std::optional<std::string>& text, const std::filesystem::path& name);

    // The document as the image build reads it: null when nothing is there under the name;
    // throws the error when what is there could not be read or parsed.
    const pugi::xml_document* for_build() const;
    // The document as a dialog reads it: null when no file exists there (a name that cannot be
    // looked at counts as missing too); otherwise as for_build.
    const pugi::xml_document* for_dialog() const;
    // for_dialog for a reader that fills tables: `clear` empties them first when there is no
    // document or the file cannot be read, so that nothing of an earlier reading stays.
    template <class Clear>
    const pugi::xml_document* for_dialog_or_cleared(Clear&& clear) const {
        const pugi::xml_document* doc = nullptr;
        try {
            doc = for_dialog();
        } catch (...) {
            clear();
            throw;
        }
        if (doc == nullptr) clear();
        return doc;
    }
    bool failed() const { return error_ != nullptr; }

private:
    bool exists_ = false;
    std::optional<pugi::xml_document> doc_;
    std::exception_ptr error_;
};

// The four project files of a configuration, each parsed once; the readers of the dialogs,
// the build, the check, the report and the timing all take them.
struct ProjectDocuments {
    ProjectFiles names;
    ParsedFile ParGen, DALI_Access, DALI2_Access, ModbusM_SetAccess;
    // The rows of ModbusM_SetAccess.xml, found once for the dialog's reader and the build;
    // none when that file is not there or could not be parsed.
    std::optional<ModbusRows> modbus_rows;

    // Reads the four files; never throws for a file's content (each step meets its error).
    static ProjectDocuments read(const ProjectFiles& files);
    // Parses texts held in memory (nullopt: that file is not there); `names` name them.
    static ProjectDocuments parse(const ProjectFiles& names, const std::optional<std::string>& par_gen,
                                  const std::optional<std::string>& dali_access,
                                  const std::optional<std::string>& dali2_access,
                                  const std::optional<std::string>& modbus);
    // Whether every file that is there was read and parsed.
    bool all_parsed() const;
};

}  // namespace varnisto
