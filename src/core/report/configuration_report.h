#pragma once
// The configuration report: everything a configuration sends to the device, in the texts of
// the chosen language, as a model and as HTML. The PDF is this HTML laid out on A4 pages.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// One step of a function chain: the function rule's number and what it does.
struct ChainStep {
    int function = 0;
    std::string text;  // Function, Channel and Mnemonic of the rule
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
    DataMap map;
};

// Reads the four project files of a configuration folder and builds its image (for size and
// checksum; an image that cannot be built is reported, not thrown). `date_time` is printed as
// it stands. Throws VarnistoError when a project file cannot be read or is not well-formed.
ConfigurationReport make_report(const ProjectFiles& files, const std::string& conf_name,
                                const std::string& date_time, const StringTable& texts);

// The chains of the function rules in use: one from each rule that no other rule leads to,
// then one from each rule left over (rules in a loop), so every rule is shown once.
std::vector<FunctionChain> function_chains(const std::vector<FunctionRule>& functions);

// The whole report as one HTML document (UTF-8); every text typed by a user is escaped.
std::string report_html(const ConfigurationReport& report, const StringTable& texts);

// The HTML of one area of the data map: a grid of 16 bytes a line coloured by the row that
// uses each byte, then the rows with their Mnemonics and bytes; `unit_entry` titles the bytes
// column of that list ("Bytes", or "Positions" for the DALI-2 array).
std::string area_map_html(const AreaMap& area, const std::string& title, int unit_entry,
                          const StringTable& texts);

// Text made safe inside HTML elements and attribute values.
std::string html_escape(std::string_view text);

// The background colour of the rows of a map (0xRRGGBB), and of the bytes used twice, shared
// on different bits, and free; the map view uses the same.
std::uint32_t row_colour(int row);
inline constexpr std::uint32_t Twice_Colour = 0xE53935;
inline constexpr std::uint32_t Shared_Colour = 0xFFB300;
inline constexpr std::uint32_t Free_Colour = 0xFFFFFF;
std::uint32_t byte_colour(const AreaMap& area, int byte);

}  // namespace varnisto::report
