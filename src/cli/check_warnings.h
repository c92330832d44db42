#pragma once
#include <iosfwd>

#include "formats/project_files.h"
#include "lang/string_table.h"

namespace varnisto::cli {

// Prints "Modbus: " and each warning of the data map (read requests storing into the same
// bytes) on a line of its own. The warnings do not fail the check; a file that cannot be
// read gives none here, since the check has already reported it.
void print_overlap_warnings(const ProjectFiles& files, const StringTable& texts, std::ostream& out);

}  // namespace varnisto::cli
