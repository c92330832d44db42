#pragma once
#include <filesystem>
#include <iosfwd>

#include "app/prompts.h"

namespace varnisto::cli {

// Builds the image of the configuration folder `folder` into its bin/bank.bin, as
// `varnisto-cli build` does: what a dialog's data check would refuse is a warning, or with
// `strict` an error that builds nothing. The summary line goes to `out`. Returns false when
// nothing was built; throws what the build throws (an earlier image then stays).
bool build_folder(const std::filesystem::path& folder, bool strict, Prompts& prompts, std::ostream& out);

}  // namespace varnisto::cli
