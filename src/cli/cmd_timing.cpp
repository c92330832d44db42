#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "cli_command.h"
#include "cli_prompts.h"
#include "formats/project_files.h"
#include "lang/string_table.h"
#include "timing/line_timing.h"
#include "util/errors.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A column of the request table: the text right-aligned to `width`.
std::string col(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string ms(double v) { return figure(v, 1); }
std::string period(double v) { return v > 0 ? ms(v) : "-"; }
std::string pct(double load) { return figure(load * 100, 1) + " %"; }

void print_text(const LineTiming& t, const StringTable& texts, std::ostream& out) {
    const SerialLine& l = t.line;
    out << "Modbus line: " << l.text() << ", character " << figure(l.character_ms(), 3) << " ms, silence "
        << figure(l.silence_ms(), 3) << " ms, response time " << ms(t.response_ms) << " ms"
        << (t.measured ? " (measured for " + std::to_string(t.measured) + " requests: see the JSON)" : "")
        << ", TimeOut " << figure(l.timeout_ms, 0) << " ms, Cyclic Delay " << figure(l.cyclic_delay_ms, 0)
        << " ms\n\n";
    out << "Table  Row Slave  Fn Points Request Response Transaction    Slot    Poll Achieved\n";
    for (const RequestTiming& r : t.requests) {
        out << (r.write ? "Write" : "Read ") << col(std::to_string(r.row), 5)
            << col(std::to_string(r.slave), 6) << col(std::to_string(r.function), 4)
            << col(std::to_string(r.npoint), 7) << col(std::to_string(r.bytes.request), 8)
            << col(std::to_string(r.bytes.response), 9) << col(ms(r.transaction_ms), 12)
            << col(ms(r.slot_ms), 8) << col(period(r.wanted_ms), 8) << col(period(r.achieved_ms), 9)
            << (r.keeps() ? "" : "  slow") << (r.over_timeout ? "  timeout" : "") << "\n";
    }
    out << "(bytes per frame, times in ms)\n\n";
    out << "Read pass: " << figure(t.read_pass_ms / 1000, 3) << " s over " << t.reads << " reads\n";
    out << "Line load: " << pct(t.load) << "\n";
    out << "Reads slower than their Poll Time: " << t.slow_reads() << "\n";
    out << "Requests longer than the TimeOut: " << t.over_timeout() << "\n";
    if (t.dead_slave != 0)
        out << "Dead slave, worst case: slave " << t.dead_slave << ", read pass "
            << figure(t.dead_pass_ms / 1000, 3) << " s, line load " << pct(t.dead_load) << "\n";
    out << "\nDALI bus: " << t.dali.size() << " access rules, pass " << figure(t.dali_pass_ms / 1000, 3)
        << " s, bus load " << pct(t.dali_load) << ", rules slower than their Time Send: " << t.slow_dali()
        << "\n";
    if (!t.dali.empty()) {
        out << "Rule   Frame   Query Time Send Achieved\n";
        for (const DaliTiming& d : t.dali)
            out << col(std::to_string(d.row), 4) << col(d.wide ? "24-bit" : "16-bit", 8)
                << col(ms(d.query_ms), 8) << col(period(d.wanted_ms), 10) << col(period(d.achieved_ms), 9)
                << (d.keeps() ? "" : "  slow") << "\n";
    }
    const std::vector<std::string> warnings = timing_warnings(t, texts);
    const std::vector<std::string> notes = timing_notes(t, texts);
    if (!warnings.empty() || !notes.empty()) out << "\n";
    for (const std::string& w : warnings) out << terminal_text(w) << "\n";
    for (const std::string& n : notes) out << "note: " << terminal_text(n) << "\n";
    out << "\nAssumptions:\n";
    for (const std::string& a : timing_assumptions(t)) out << "- " << a << "\n";
}

void print_json(const LineTiming& t, const StringTable& texts, std::ostream& out) {
    const SerialLine& l = t.line;
    json j;
    j["line"] = {{"baud", l.baud},
                 {"parity", std::string(1, l.parity_letter)},
                 {"stop_bits", l.stop_bits},
                 {"character_bits", l.character_bits()},
                 {"character_ms", l.character_ms()},
                 {"silence_ms", l.silence_ms()},
                 {"response_ms", t.response_ms},
                 {"timeout_ms", l.timeout_ms},
                 {"cyclic_delay_ms", l.cyclic_delay_ms}};
    json requests = json::array();
    for (const RequestTiming& r : t.requests)
        requests.push_back({{"table", r.write ? "write" : "read"},
                            {"row", r.row},
                            {"slave", r.slave},
                            {"function", r.function},
                            {"npoint", r.npoint},
                            {"response_ms", r.response_ms},
                            {"response_measured", r.measured},
                            {"request_bytes", r.bytes.request},
                            {"response_bytes", r.bytes.response},
                            {"transaction_ms", r.transaction_ms},
                            {"slot_ms", r.slot_ms},
                            {"poll_ms", r.wanted_ms},
                            {"achieved_ms", r.achieved_ms},
                            {"keeps_poll_time", r.keeps()},
                            {"longer_than_timeout", r.over_timeout}});
    j["requests"] = requests;
    j["read_pass_ms"] = t.read_pass_ms;
    j["load_percent"] = t.load * 100;
    j["slow_reads"] = t.slow_reads();
    j["over_timeout"] = t.over_timeout();
    j["dead_slave"] = t.dead_slave == 0 ? json(nullptr)
                                        : json{{"slave", t.dead_slave},
                                               {"read_pass_ms", t.dead_pass_ms},
                                               {"load_percent", t.dead_load * 100}};
    json rules = json::array();
    for (const DaliTiming& d : t.dali)
        rules.push_back({{"row", d.row},
                         {"forward_bits", d.wide ? 24 : 16},
                         {"query_ms", d.query_ms},
                         {"time_send_ms", d.wanted_ms},
                         {"achieved_ms", d.achieved_ms},
                         {"keeps_time_send", d.keeps()}});
    j["dali"] = {{"rules", rules},
                 {"pass_ms", t.dali_pass_ms},
                 {"load_percent", t.dali_load * 100},
                 {"slow_rules", t.slow_dali()}};
    j["warnings"] = timing_warnings(t, texts);
    j["notes"] = timing_notes(t, texts);
    j["assumptions"] = timing_assumptions(t);
    out << j.dump(2) << "\n";
}

// A line test's JSON is small; anything far larger is not one.
constexpr std::uintmax_t Max_Line_Test_Bytes = 16 * 1024 * 1024;

// The number `text` is, whole; nullopt when it is not one (then it names a file).
std::optional<double> number_text(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

// --response-ms: a number of milliseconds (checked when parsed), or else the JSON file of a line test.
TimingOptions response_options(const std::string& given) {
    if (const std::optional<double> v = number_text(given)) {
        TimingOptions o;
        o.response_ms = *v;
        return o;
    }
    const fs::path file = utf8_path(given);
    std::error_code fec;
    if (!fs::is_regular_file(file, fec))
        throw VarnistoError("--response-ms: \"" + given +
                            "\" is neither a number nor a line test's JSON file");
    if (fs::file_size(file, fec) > Max_Line_Test_Bytes)
        throw VarnistoError("\"" + given + "\" is too large for a line test's JSON file");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw VarnistoError("\"" + given + "\" cannot be read");
    try {
        return timing_options_from_line_test(text.str());
    } catch (const VarnistoError& e) {
        throw VarnistoError("\"" + given + "\": " + e.what());
    }
}

// Prints the estimate of the folder's configuration; 1 when the folder or a file cannot be read.
int timing(const fs::path& folder, bool as_json, const std::string& response, std::ostream& out,
           std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        CliPrompts(err, "timing").error("\"" + utf8_text(folder) + "\" is not a configuration folder");
        return 1;
    }
    LineTiming t;
    try {
        t = estimate_line_timing(ProjectFiles::in_folder(folder), response_options(response));
    } catch (const std::exception& e) {
        CliPrompts(err, "timing").error(e.what());
        return 1;
    }
    const StringTable texts;  // built-in English
    if (as_json)
        print_json(t, texts, out);
    else
        print_text(t, texts, out);
    return 0;
}

const CommandRegistration timing_reg{
    {"timing", "timing FOLDER [--json] [--response-ms N|FILE.json]",
     "estimate how long the Modbus requests and DALI queries of FOLDER take on their lines, and which cannot "
     "keep their Poll Time or Time Send",
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         auto as_json = std::make_shared<bool>(false);
         auto response = std::make_shared<std::string>("20");
         sub.add_option("FOLDER", *folder, "configuration folder")->required();
         sub.add_flag("--json", *as_json, "print one JSON object instead of text");
         sub.add_option(
                "--response-ms", *response,
                "the slaves' response time in milliseconds (default 20), or the JSON file of a line test "
                "(linetest --json): each answered row's measured time, the largest for the others")
             ->check(CLI::Validator(
                 [](const std::string& text) {
                     const std::optional<double> v = number_text(text);
                     return !v || (*v >= 0 && *v <= 100000)
                                ? std::string()
                                : std::string("must be between 0 and 100000 ms, or name a file");
                 },
                 "N|FILE"));
         return [folder, as_json, response](std::ostream& out, std::ostream& err) {
             return timing(utf8_path(*folder), *as_json, *response, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
