#pragma once
#include <QString>
#include <filesystem>

#include "app/app_context.h"

namespace varnisto {

// The file filter of the save dialog: PDF first, then HTML, in the chosen language.
QString report_file_filter(const StringTable& texts);

// Writes the report of the active configuration to `file`, in the chosen language: HTML when
// its name ends in .html or .htm, PDF otherwise (".pdf" added to a name without a suffix).
// Returns the file written. Throws VarnistoError when a project file cannot be read or the
// report cannot be written.
std::filesystem::path write_configuration_report(const AppContext& ctx, std::filesystem::path file);

}  // namespace varnisto
