#pragma once
// The configuration report: everything a configuration sends to the device, in the texts of
// the chosen language, as a model and as HTML. The PDF is this HTML laid out on A4 pages.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/project_documents.h"
#include "formats/project_files.h"
#include "lang/string_table.h"
#include "report/data_map.h"

namespace varnisto::report {

// A table as the dialog shows it: its column titles and the rows in use.
struct ReportTable {
    std::string title;
    std::vector<std::string> headers;
    std::vector<int> row_numbers;  // the dialog's row number of each row (0: none)
    std::vector<std::vector<std::string>> rows;
};

// A group of the parameters dialog: its title and "label: value" lines.
struct ParameterGroup {
    std::string title;
    std::vector<std::pair<std::string, std::string>> lines;
};

// One step of a function chain: the function rule's number and what it does, as typed.
struct ChainStep {
    int function = 0;
    std::string name;      // the rule's Function
    std::string channel;   // its Channel; empty when blank
    std::string mnemonic;  // its Mnemonic; empty when blank
    // "Function, Channel (Mnemonic)", without the blank parts.
    std::string text() const;
};

// A chain of function rules from its first rule along Next Function. `loops_to` is the
// rule the last one leads back to (0 when the chain ends).
struct FunctionChain {
    std::vector<ChainStep> steps;
    int loops_to = 0;
};

struct ConfigurationReport {
    std::string title;
    std::vector<std::pair<std::string, std::string>> identity;  // name, date, version, image
    std::vector<ParameterGroup> parameters;
    ReportTable devices;
    ReportTable access;
    ReportTable functions;
    std::vector<FunctionChain> chains;
    ReportTable reads;
    ReportTable writes;
    // The data check of each dialog ("name: OK" or its first failure) and every warning.
    std::vector<std::string> checks;
    std::vector<std::string> warnings;
    // The line timing estimate: its figures, warnings and notes, then its assumptions (English).
    std::vector<std::string> timing;
    std::vector<std::string> timing_assumptions;
    DataMap map;
};

// Reads the four project files of a configuration folder and builds its image (for size and
// checksum; an image that cannot be built is reported, not thrown). `date_time` is printed as
// it stands. Throws VarnistoError when a project file cannot be read or is not well-formed.
ConfigurationReport make_report(const ProjectFiles& files, const std::string& conf_name,
                                const std::string& date_time, const StringTable& texts);
// make_report of the files already read.
ConfigurationReport make_report(const ProjectDocuments& docs, const std::string& conf_name,
                                const std::string& date_time, const StringTable& texts);

// The chains of the function rules in use: one from each rule that no other rule leads to,
// then one from each rule left over (rules in a loop), so every rule is shown once.
std::vector<FunctionChain> function_chains(const std::vector<FunctionRule>& functions);

// The whole report as one HTML document (UTF-8); every text typed by a user is escaped
// (report_text, then html_escape) and isolated in a <bdi>.
std::string report_html(const ConfigurationReport& report, const StringTable& texts);

// The HTML of one area of the data map: a grid of 16 bytes a line coloured by the row that
// uses each byte, then the rows with their Mnemonics and bytes; `unit_entry` titles the bytes
// column of that list ("Bytes", or "Positions" for the DALI-2 array).
std::string area_map_html(const AreaMap& area, const std::string& title, int unit_entry,
                          const StringTable& texts);

// Text made safe inside HTML elements and attribute values.
std::string html_escape(std::string_view text);

// How a text reaches the report. A typed text is isolated where it is shown (a <bdi>; FSI …
// PDI in the PDF), so a direction control in it acts inside it only. A message is the
// program's words quoting typed texts, which cannot be isolated within it.
enum class TextKind { Typed, Message };

// `text` as the report shows it: C0 controls and DEL as "\xNN" (a message keeps tab and line
// feed), C1 controls as "\u00NN", bytes that are no UTF-8 as "\xNN"; a message shows the
// controls of text direction as "\uNNNN" too.
std::string report_text(std::string_view text, TextKind kind = TextKind::Typed);

// The background colour of the rows of a map (0xRRGGBB), and of the bytes used twice, shared
// on different bits, and free; the map view uses the same.
std::uint32_t row_colour(int row);
inline constexpr std::uint32_t Twice_Colour = 0xE53935;
inline constexpr std::uint32_t Shared_Colour = 0xFFB300;
inline constexpr std::uint32_t Free_Colour = 0xFFFFFF;
std::uint32_t byte_colour(const AreaMap& area, int byte);

}  // namespace varnisto::report
