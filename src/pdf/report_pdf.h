#pragma once
// The configuration report as a PDF: the report's model laid out on A4 pages and painted
// with Qt's PDF writer. No Qt type in this interface, so its callers need none of the
// toolkit's headers.
#include <filesystem>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "report/configuration_report.h"

namespace varnisto {

// The A4 page in points, and the margin around all that is laid out on it.
inline constexpr double Report_Page_Width = 595.28;
inline constexpr double Report_Page_Height = 841.89;
inline constexpr double Report_Margin = 42.0;

// Lays the report out on A4 portrait pages in the order of its HTML (tables broken across
// pages with their header rows repeated, "page / pages" at the foot of each) and returns the
// PDF file's bytes. Texts wrap, inside a word wider than its column too, so nothing is cut;
// typed texts are shown escaped as in the HTML, each isolated between FSI and PDI. Without a
// running Qt application it starts one for the call, on the offscreen platform unless
// QT_QPA_PLATFORM names another, so it needs no display.
std::string report_pdf(const report::ConfigurationReport& report, const StringTable& texts);

// One line of text as laid out before painting: its page (from 0), the box it is laid out in
// (points from the page's top left corner), its characters (UTF-8) and the width they take.
struct PdfLine {
    int page = 0;
    double x = 0, y = 0, width = 0, height = 0;
    std::string text;
    double text_width = 0;
};

// The lines of text report_pdf paints, in painting order (a cell's lines one after the other),
// without the page numbers at the feet.
std::vector<PdfLine> report_pdf_lines(const report::ConfigurationReport& report, const StringTable& texts);

// Replaces `path` atomically with report_pdf; throws VarnistoError naming the file on failure.
void write_report_pdf(const report::ConfigurationReport& report, const StringTable& texts,
                      const std::filesystem::path& path);

}  // namespace varnisto
