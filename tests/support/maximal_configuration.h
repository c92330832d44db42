#pragma once
// A configuration filled to every table's limit: 512 read and 512 write requests, 256
// access rules, 250 chained functions, 64 enabled devices. Shared by the benchmarks and
// the tests.
#include <filesystem>

#include "formats/project_files.h"
#include "test_files.h"

namespace varnisto::test {

// Writes the four project files and an empty bin folder into `folder`.
void write_maximal_configuration(const std::filesystem::path& folder);

// Writes the four project files into a fresh temporary folder, kept while the object lives.
struct MaximalConfiguration {
    TempDir dir;
    ProjectFiles files;
    MaximalConfiguration();
};

}  // namespace varnisto::test
