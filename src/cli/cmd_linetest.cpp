#include <atomic>
#include <csignal>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_command.h"
#include "cli_prompts.h"
#include "formats/project_files.h"
#include "line/line_test.h"
#include "modbus/modbus_file.h"
#include "params/par_gen.h"
#include "tables/table_specs.h"
#include "timing/line_timing.h"
#include "util/int_text.h"
#include "util/path_text.h"
#include "util/text.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Exit status: 0 every row tried answered, 1 rows failed (or a scan found nobody), 2 the
// folder or the port cannot be used, 130 ended by Ctrl+C.
constexpr int Status_Rows_Failed = 1;
constexpr int Status_Cannot_Run = 2;
constexpr int Status_Stopped = 130;

// Set by Ctrl+C; the run stops before its next request.
std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_interrupt(int) {
    stop_requested.store(true);
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

struct Args {
    std::string folder;
    std::string port;
    std::optional<std::uint32_t> baud;
    std::string parity;
    std::optional<int> stop_bits;
    std::optional<int> timeout_ms;
    std::string rows;
    bool allow_writes = false;
    std::vector<std::string> values;
    std::string scan;
    bool json = false;
};

const char* table_name(TableId id) { return table_spec(id).name; }

std::string row_text(const LineRow& r) {
    return std::string(table_name(r.table)) + " " + std::to_string(r.row);
}

// "12" or "12-15" as a range of positive numbers.
std::optional<std::pair<int, int>> number_range(std::string_view text) {
    const std::size_t dash = text.find('-');
    const auto first = parse_integer(text.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : parse_integer(text.substr(dash + 1));
    if (!first || !last || *first < 1 || *last < *first || *last > 100000) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(*first), static_cast<int>(*last)};
}

// One row name: "N" or "rN" for a read row, "wN" for a write row; `ranges` allows "N-M".
std::optional<std::vector<LineRow>> row_names(std::string_view item, bool ranges) {
    item = trim_view(item);
    TableId table = TableId::Read;
    if (!item.empty() && (item[0] == 'r' || item[0] == 'R' || item[0] == 'w' || item[0] == 'W')) {
        table = (item[0] == 'w' || item[0] == 'W') ? TableId::Write : TableId::Read;
        item.remove_prefix(1);
    }
    if (!ranges && item.find('-') != std::string_view::npos) return std::nullopt;
    const auto range = number_range(item);
    if (!range || range->second > Modbus_Rule_Rows) return std::nullopt;
    std::vector<LineRow> out;
    for (int r = range->first; r <= range->second; ++r) out.push_back({table, r});
    return out;
}

std::optional<std::vector<LineRow>> parse_rows(const std::string& list) {
    std::vector<LineRow> rows;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const auto some = row_names(std::string_view(list).substr(start, comma - start), true);
        if (!some) return std::nullopt;
        rows.insert(rows.end(), some->begin(), some->end());
        start = comma + 1;
    }
    return rows;
}

std::optional<char> parity_letter(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (text == "N" || text == "NONE") return 'N';
    if (text == "E" || text == "EVEN") return 'E';
    if (text == "O" || text == "ODD") return 'O';
    return std::nullopt;
}

json line_json(const SerialSettings& s) {
    return {{"device", s.device},       {"baud", s.baud},           {"parity", std::string(1, s.parity)},
            {"data_bits", s.data_bits}, {"stop_bits", s.stop_bits}, {"timeout_ms", s.response_timeout_ms}};
}

json row_json(const RowResult& r) {
    const PlannedRequest& p = r.request;
    json j = {{"table", table_name(p.id.table)},
              {"row", p.id.row},
              {"enabled", p.enabled},
              {"slave", p.slave},
              {"function", p.function},
              {"address", p.address},
              {"count", p.count},
              {"swap", p.swap},
              {"mnemonic", p.mnemonic},
              {"outcome", outcome_name(r.outcome)}};
    if (r.outcome == RowOutcome::Answered && !p.write()) {
        if (p.bits())
            j["bits"] = r.bits;
        else
            j["registers"] = r.registers;
    }
    if (r.value) j["value"] = *r.value;
    if (r.outcome == RowOutcome::Exception) j["exception"] = {{"code", r.exception}, {"name", r.message}};
    if (!r.message.empty()) j["message"] = r.message;
    const bool sent = r.outcome != RowOutcome::Skipped && r.outcome != RowOutcome::Invalid;
    j["response_ms"] = sent ? json(r.response_ms) : json(nullptr);
    return j;
}

std::string values_text(const RowResult& r) {
    std::string s;
    auto add = [&](unsigned v) {
        if (!s.empty()) s += ' ';
        s += std::to_string(v);
    };
    for (std::uint16_t v : r.registers) add(v);
    for (std::uint8_t b : r.bits) add(b);
    return s;
}

void print_row(const RowResult& r, std::ostream& out) {
    const PlannedRequest& p = r.request;
    out << row_text(p.id) << ": slave " << p.slave << ", function " << p.function << ", address " << p.address
        << ", count " << p.count;
    if (p.swap) out << ", swap";
    if (!trim(p.mnemonic).empty()) out << " \"" << terminal_text(p.mnemonic) << "\"";
    out << ": " << outcome_name(r.outcome);
    switch (r.outcome) {
        case RowOutcome::Answered:
            out << " in " << figure(r.response_ms, 1) << " ms";
            if (r.value)
                out << ", wrote " << *r.value;
            else
                out << ": " << values_text(r);
            break;
        case RowOutcome::Exception:
            out << " " << r.exception << " (" << r.message << ") in " << figure(r.response_ms, 1) << " ms";
            break;
        case RowOutcome::Skipped:
            out << " (" << r.message
                << (p.write() && p.enabled && r.message != "disabled" ? ": --allow-writes" : "") << ")";
            break;
        case RowOutcome::Invalid:
            out << " (" << r.message << ")";
            break;
        default:
            out << " after " << figure(r.response_ms, 1) << " ms (" << terminal_text(r.message) << ")";
    }
    out << "\n" << std::flush;
}

std::string joined(const std::vector<int>& v) {
    std::string s;
    for (int x : v) {
        if (!s.empty()) s += ", ";
        s += std::to_string(x);
    }
    return s.empty() ? "none" : s;
}

int linetest(const Args& a, std::ostream& out, std::ostream& err) {
    CliPrompts prompts(err, "linetest");
    const fs::path folder = utf8_path(a.folder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || project_files_in(folder).empty()) {
        prompts.error("\"" + a.folder + "\" is not a configuration folder");
        return Status_Cannot_Run;
    }
    const ProjectFiles files = ProjectFiles::in_folder(folder);
    ParGen params;
    ModbusTables tables;
    try {
        params = Load_ParGen(files.ParGen_File);
        Load_Modbus_Access(files.ModbusM_SetAccess_File, tables);
    } catch (const std::exception& e) {
        prompts.error(e.what());
        return Status_Cannot_Run;
    }
    SerialSettings settings = line_settings(params, a.port);
    if (a.baud) settings.baud = *a.baud;
    if (!a.parity.empty()) {
        const std::optional<char> p = parity_letter(a.parity);
        if (!p) {
            prompts.error("--parity must be N, E or O (or NONE, EVEN, ODD)");
            return Status_Cannot_Run;
        }
        settings.parity = *p;
    }
    if (a.stop_bits) settings.stop_bits = *a.stop_bits;
    if (a.timeout_ms) settings.response_timeout_ms = *a.timeout_ms;

    LineTestOptions options;
    options.allow_writes = a.allow_writes;
    options.stop = &stop_requested;
    if (!a.rows.empty()) {
        const auto rows = parse_rows(a.rows);
        if (!rows) {
            prompts.error("--rows takes rows such as 1,3-5 (read rows) and w2 (write rows)");
            return Status_Cannot_Run;
        }
        options.rows = *rows;
    }
    for (const std::string& v : a.values) {
        const std::size_t eq = v.find('=');
        std::string row = v.substr(0, std::min(eq, v.size()));
        if (!row.empty() && row[0] != 'w' && row[0] != 'W') row.insert(0, "w");
        const auto names = row_names(row, false);
        const auto value = eq == std::string::npos ? std::nullopt : parse_integer(v.substr(eq + 1));
        if (!names || names->size() != 1 || !value) {
            prompts.error("--value takes a write row and its value, e.g. w2=100, not \"" + terminal_text(v) +
                          "\"");
            return Status_Cannot_Run;
        }
        options.values[names->front()] = *value;
    }
    std::optional<std::pair<int, int>> scan;
    if (!a.scan.empty()) {
        scan = number_range(a.scan);
        if (!scan || scan->second > 247) {
            prompts.error("--scan takes slave IDs FIRST-LAST between 1 and 247, e.g. 1-20");
            return Status_Cannot_Run;
        }
    }
    const std::vector<PlannedRequest> plan = plan_line_test(tables);
    for (const auto& [row, value] : options.values) {
        const PlannedRequest* p = nullptr;
        for (const PlannedRequest& q : plan)
            if (q.id == row) p = &q;
        if (!p) {
            prompts.error("--value names " + row_text(row) + ", which is not in use");
            return Status_Cannot_Run;
        }
        if (const auto bad = write_value_problem(*p, value)) {
            prompts.error("--value for " + row_text(row) + ": " + *bad);
            return Status_Cannot_Run;
        }
    }

    PortError port_error;
    std::unique_ptr<ModbusPort> port = ModbusPort::open(settings, port_error);
    if (!port) {
        prompts.error(port_error.message);  // the prompts escape what the device name holds
        return Status_Cannot_Run;
    }
    stop_requested.store(false);
    std::signal(SIGINT, on_interrupt);
    struct RestoreSignal {
        ~RestoreSignal() { std::signal(SIGINT, SIG_DFL); }
    } restore;

    if (!a.json)
        out << "Line: " << terminal_text(settings.device) << " " << settings.text() << ", time-out "
            << settings.response_timeout_ms << " ms\n"
            << std::flush;
    json j = {{"line", line_json(settings)}};
    int status = 0;
    if (scan) {
        json slaves = json::array();
        const ScanSummary s =
            scan_slaves(*port, scan->first, scan->second, &stop_requested, [&](const ScanResult& r) {
                const char* kind = r.kind == ReplyKind::Answered    ? "answered"
                                   : r.kind == ReplyKind::Exception ? "exception"
                                   : r.kind == ReplyKind::Timeout   ? "timeout"
                                   : r.kind == ReplyKind::BadCrc    ? "crc error"
                                                                    : "io error";
                json one = {{"slave", r.slave},
                            {"present", r.present()},
                            {"outcome", kind},
                            {"response_ms", r.response_ms}};
                if (r.kind == ReplyKind::Exception)
                    one["exception"] = {{"code", r.exception}, {"name", r.message}};
                slaves.push_back(one);
                if (!a.json && r.present())
                    out << "slave " << r.slave << ": present (" << kind
                        << (r.kind == ReplyKind::Exception
                                ? " " + std::to_string(r.exception) + ", " + r.message
                                : "")
                        << ") in " << figure(r.response_ms, 1) << " ms\n"
                        << std::flush;
            });
        j["scan"] = {{"first", scan->first},
                     {"last", scan->second},
                     {"slaves", slaves},
                     {"present", s.present},
                     {"stopped", s.stopped}};
        if (!a.json)
            out << "Slaves present: " << joined(s.present) << " (" << s.asked << " of "
                << scan->second - scan->first + 1 << " IDs asked" << (s.stopped ? ", stopped" : "") << ")\n";
        status = s.stopped ? Status_Stopped : s.present.empty() ? Status_Rows_Failed : 0;
    } else {
        json rows = json::array();
        const LineTestSummary s = run_line_test(*port, plan, options, [&](const RowResult& r) {
            rows.push_back(row_json(r));
            if (!a.json) print_row(r, out);
        });
        json failed = json::array();
        std::string failed_text;
        for (const LineRow& r : s.failed_rows) {
            failed.push_back({{"table", table_name(r.table)}, {"row", r.row}});
            if (!failed_text.empty()) failed_text += ", ";
            failed_text += row_text(r);
        }
        j["rows"] = rows;
        j["summary"] = {{"sent", s.sent},
                        {"answered", s.answered},
                        {"skipped", s.skipped},
                        {"failed_rows", failed},
                        {"answered_slaves", s.answered_slaves},
                        {"stopped", s.stopped}};
        if (!a.json) {
            out << "\nSent " << s.sent << ", answered " << s.answered << ", skipped " << s.skipped
                << ", failed " << s.failed_rows.size() << (failed_text.empty() ? "" : ": " + failed_text)
                << "\n";
            out << "Slaves that answered: " << joined(s.answered_slaves) << "\n";
            if (s.stopped) out << "Stopped before the last row.\n";
        }
        status = s.stopped ? Status_Stopped : s.failed_rows.empty() ? 0 : Status_Rows_Failed;
    }
    if (a.json) out << j.dump(2) << "\n";
    return status;
}

const CommandRegistration linetest_reg{
    {"linetest",
     "linetest FOLDER --port DEVICE [--baud B] [--parity P] [--stop S] [--timeout-ms T] [--rows LIST] "
     "[--allow-writes] [--value ROW=V]... [--scan FIRST-LAST] [--json]",
     "send each enabled Modbus read request of FOLDER once on a real serial line and show what every row got "
     "back; writes only with --allow-writes",
     [](CLI::App& sub) -> Action {
         auto a = std::make_shared<Args>();
         sub.add_option("FOLDER", a->folder, "configuration folder")->required();
         sub.add_option("--port", a->port, "serial device, e.g. /dev/ttyUSB0 (Windows: COM3)")->required();
         sub.add_option("--baud", a->baud, "baud rate instead of the configuration's");
         sub.add_option("--parity", a->parity, "parity N, E or O instead of the configuration's");
         sub.add_option("--stop", a->stop_bits, "stop bits 1 or 2 instead of the configuration's")
             ->check(CLI::IsMember({1, 2}));
         sub.add_option("--timeout-ms", a->timeout_ms,
                        "response time-out instead of the configuration's TimeOut")
             ->check(CLI::Range(1, 100000));
         sub.add_option(
             "--rows", a->rows,
             "only these rows: read rows as 1,3-5 (or r1), write rows as w2; default every row in use");
         sub.add_flag("--allow-writes", a->allow_writes,
                      "also send the enabled write requests; they move real plant, so never by default");
         sub.add_option("--value", a->values,
                        "the value write row ROW sends (w2=100; coils 0 or 1), 0 when not given; repeatable");
         sub.add_option(
             "--scan", a->scan,
             "instead of the table, ask slave IDs FIRST-LAST (1-247) for holding register 0 and list "
             "those that answer (an exception counts as present)");
         sub.add_flag("--json", a->json, "print one JSON object instead of a line per row");
         sub.footer(
             "The line runs with the configuration's baud rate, parity, stop bits (8 data bits) and Modbus "
             "TimeOut as the response time-out, unless given. The port is held exclusively while the test "
             "runs; "
             "Ctrl+C stops before the next request and closes it. Exit status: 0 when every row tried "
             "answered "
             "(a scan: some slave is present), 1 when a row failed (exception, time-out, CRC or other error, "
             "numbers out of range) or a scan found nobody, 2 when the folder or the port cannot be used, "
             "130 "
             "when stopped by Ctrl+C.");
         return [a](std::ostream& out, std::ostream& err) { return linetest(*a, out, err); };
     }}};

}  // namespace
}  // namespace varnisto::cli
