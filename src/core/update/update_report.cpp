/*
 * Prepares the texts the update dialog shows, in two independent parts. For an image,
 * summarize_image_file reads the file and runs crc32 over it, and image_summary_text makes one
 * line of the result. For a run of the updater, updater_report turns the launch result into a
 * short line and a longer message. The wording comes from the string table by entry number.
 */
#include "update/update_report.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace varnisto {

namespace {

std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // One step per bit, lowest bit first, which is why the polynomial is in its reflected form
        // and the shifts go right.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

std::string hex8(std::uint32_t v) {
    // Eight digits and the closing zero; 0x1A2B becomes "00001A2B".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
    // Built on the first call and kept for later ones.
    static const std::array<std::uint32_t, 256> table = crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    // With size 0 the loop is skipped and the two inversions cancel out to 0, so an empty file is
    // present with CRC 00000000.
    return c ^ 0xFFFFFFFFu;
}

ImageFileSummary summarize_image_file(const std::filesystem::path& path) {
    ImageFileSummary s;
    s.path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return s;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return s;
    s.present = true;
    s.size = bytes.size();
    s.crc32 = crc32(bytes.data(), bytes.size());
    return s;
}

std::string image_summary_text(const StringTable& t, const ImageFileSummary& image) {
    std::string text = t[846] + image.path.filename().string();
    if (!image.present) return text + " " + t[848];
    return text + ", " + std::to_string(image.size) + t[847] + hex8(image.crc32);
}

UpdaterReport updater_report(const StringTable& t, const LaunchResult& run,
                             const std::filesystem::path& updater, std::chrono::milliseconds limit) {
    using Outcome = LaunchResult::Outcome;
    UpdaterReport r;
    switch (run.outcome) {
        case Outcome::Ended:
            // The signal is tested first, so a run ended by one is not reported by its exit
            // status.
            if (run.signal != 0) {
                r.line = t[849] + std::to_string(run.signal);
            } else if (run.exit_status != 0) {
                r.line = t[841] + std::to_string(run.exit_status);
            } else {
                r.ok = true;
                r.line = t[840];
                // Returns before the fallback at the end, which would otherwise fill the message
                // of a successful run.
                return r;
            }
            break;
        case Outcome::StillRunning:
            // Rounds up to whole seconds: 1500 ms gives 2, 1000 ms gives 1.
            r.line = format_entry(t[845], {static_cast<long long>((limit.count() + 999) / 1000)});
            break;
        case Outcome::Missing:
            return missing_updater_report(t, updater);
        case Outcome::NotExecutable:
            r.line = t[843] + updater.filename().string();
            r.message = t[843] + updater.string();
            break;
        case Outcome::NotStarted:
            r.line = t[844] + updater.filename().string();
            r.message = t[844] + updater.string();
            if (!run.reason.empty()) r.message += "\n\n" + run.reason;
            break;
    }
    // Outcomes that set only the line, such as StillRunning, use it as the message too.
    if (r.message.empty()) r.message = r.line;
    return r;
}

UpdaterReport missing_updater_report(const StringTable& t, const std::filesystem::path& updater) {
    UpdaterReport r;
    r.line = t[842] + updater.filename().string();
    r.message = t[842] + updater.string();
    return r;
}

}  // namespace varnisto
