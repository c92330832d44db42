#pragma once
// What a configuration folder gives before it is built: the data checks of the three dialogs
// as the dialogs run them, what the dialogs say while loading, the build's own stop and
// warnings, and the values that the dialogs and the builder read differently.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "image/image_builder.h"
#include "lang/string_table.h"
#include "params/par_gen.h"
#include "tables/project_tables.h"

namespace varnisto::image {

// One dialog's data check on the files as that dialog loads them.
struct DialogCheck {
    const char* name;                    // "Parameters", "DALI", "Modbus"
    std::optional<std::string> failure;  // the first failure's message, or the file's error
};

struct DialogChecks {
    std::array<DialogCheck, 3> dialogs{{{"Parameters", {}}, {"DALI", {}}, {"Modbus", {}}}};
    std::vector<std::string>
        warnings;  // what the dialogs say while loading or on OK (rows they cannot hold, renamed functions)
    bool passed() const;
};

// Runs the data checks of the parameters, DALI and Modbus dialogs on the files, each dialog
// reading its files as it does when shown (a list index beyond its list shows no selection)
// and, as its OK does first, refusing an empty row above rows in use.
DialogChecks check_dialogs(const ImageFiles& files, const StringTable& texts);
// check_dialogs on the files already read.
DialogChecks check_dialogs(const ProjectDocuments& docs, const StringTable& texts);

// The values of the parsed documents that the dialogs and the builder read differently, one
// message each naming file, row or element, attribute and both readings. At most
// `limit_per_file` per file, then one line telling how many more.
std::vector<std::string> reading_differences(const ImageDocuments& docs, char decimal_separator,
                                             std::size_t limit_per_file = 20);

// Everything `varnisto-cli check` reports.
struct ProjectCheck {
    DialogChecks dialogs;
    std::optional<std::string> build_stop;  // the build's error when it stops
    std::vector<std::string> warnings;  // dialogs' loading warnings, the build's warnings, differing readings
    std::vector<std::string> notes;     // worth knowing, never a failure (the line's character format)
    bool has_errors() const { return !dialogs.passed() || build_stop.has_value(); }
};

ProjectCheck check_project(const ImageFiles& files, const StringTable& texts);
// check_project on the files already read: each is parsed once for every step.
ProjectCheck check_project(const ProjectDocuments& docs, const StringTable& texts);

// What check_project read on its way, for a caller that shows the same configuration. A table
// whose file could not be read is not there: reading it again meets the same error.
struct CheckReadings {
    std::optional<ParGen> params;  // as stored, before the dialog shows its lists
    ProjectTables tables;          // the members read are flagged below
    bool devices = false;
    bool rules = false;
    bool modbus = false;
    std::optional<BuildResult> built;  // none when the build stopped
};
ProjectCheck check_project(const ProjectDocuments& docs, const StringTable& texts, CheckReadings& read);

}  // namespace varnisto::image
