#pragma once
// The configuration report as a PDF: the report's model laid out on A4 pages and painted
// with Qt's PDF writer. No Qt type in this interface, so varnisto-cli includes it without the
// toolkit's headers.
#include <filesystem>
#include <string>

#include "lang/string_table.h"
#include "report/configuration_report.h"

namespace varnisto {

// Lays the report out on A4 portrait pages in the order of its HTML (tables broken across
// pages with their header rows repeated, "page / pages" at the foot of each) and returns the
// PDF file's bytes. Without a running Qt application it starts one for the call, on the
// offscreen platform unless QT_QPA_PLATFORM names another, so it needs no display.
std::string report_pdf(const report::ConfigurationReport& report, const StringTable& texts);

// Replaces `path` atomically with report_pdf; throws VarnistoError naming the file on failure.
void write_report_pdf(const report::ConfigurationReport& report, const StringTable& texts,
                      const std::filesystem::path& path);

}  // namespace varnisto
