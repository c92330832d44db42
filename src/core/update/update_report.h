#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/launch.h"
#include "lang/string_table.h"

namespace varnisto {

// The configuration image as the update dialog names it: where it is, how big, its CRC-32.
struct ImageFileSummary {
    std::filesystem::path path;
    bool present = false;
    std::uintmax_t size = 0;
    std::uint32_t crc32 = 0;
};

// CRC-32 (IEEE 802.3, the one of zip and PNG) of `size` bytes.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size);

// Reads the image file whole for its size and CRC-32; `present` false when it cannot be read.
ImageFileSummary summarize_image_file(const std::filesystem::path& path);

// One line about the image: its file name, size and CRC-32 (entries 846 to 848).
std::string image_summary_text(const StringTable& t, const ImageFileSummary& image);

// What the dialog tells the user about a run of the updater at `updater`.
struct UpdaterReport {
    bool ok = false;      // the updater ended with status 0
    std::string line;     // for the dialog's status line: short, the updater by its file name
    std::string message;  // for a message box, with the full path; empty when all went well
};

// The report of one run (entries 840 to 845 and 849); `limit` is how long it was awaited.
UpdaterReport updater_report(const StringTable& t, const LaunchResult& run,
                             const std::filesystem::path& updater, std::chrono::milliseconds limit);

// The report for an updater that is not there: nothing was written or started.
UpdaterReport missing_updater_report(const StringTable& t, const std::filesystem::path& updater);

}  // namespace varnisto
