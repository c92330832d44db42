#include "line/line_test.h"

#include <algorithm>
#include <set>

#include "formats/modbus_format.h"
#include "timing/line_timing.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

namespace F = modbus_format;

// The data check's highest slave ID: a row beyond it is not sent (the points per request are
// limited as in modbus_rules.h).
constexpr int Max_Slave = 247;

std::string between(const char* field, long long lo, long long hi) {
    std::string s = field;
    s += " must be between ";
    s += std::to_string(lo);
    s += " and ";
    s += std::to_string(hi);
    return s;
}

// Fills the numbers of `r` from the row's texts; the first problem, if any, in `r.problem`.
void read_numbers(PlannedRequest& r, const std::string& slave, const std::string& type,
                  const std::string& address, const std::string& npoint, bool write) {
    const std::optional<std::int64_t> s = parse_integer(slave);
    const std::optional<std::int64_t> a = parse_integer(address);
    const std::optional<std::int64_t> n = parse_integer(npoint);
    if (s && *s >= 1 && *s <= Max_Slave) r.slave = static_cast<int>(*s);
    if (a && *a >= 0 && *a <= 65535) r.address = static_cast<int>(*a);
    const bool bit_type = write ? F::write_type_is_bits(type) : F::read_type_is_bits(type);
    const int max = write ? (bit_type ? Max_Write_Bits : Max_Write_Registers)
                          : (bit_type ? Max_Read_Bits : Max_Read_Registers);
    if (n && *n >= 1 && *n <= max) r.count = static_cast<int>(*n);
    r.function = write ? F::builder_write_function(type, static_cast<std::uint16_t>(r.count))
                       : F::builder_read_function(type);
    if (r.slave == 0)
        r.problem = between("Slave ID", 1, Max_Slave);
    else if (trim(type).empty())
        r.problem = "Type is empty";
    else if (!a || *a < 0 || *a > 65535)
        r.problem = between("Address", 0, 65535);
    else if (r.count == 0)
        r.problem = between("NPoint", 1, max);
}

RowResult from_reply(const PlannedRequest& p, Reply reply) {
    RowResult r;
    r.request = p;
    r.response_ms = reply.response_ms;
    switch (reply.kind) {
        case ReplyKind::Answered:
            r.outcome = RowOutcome::Answered;
            r.registers = std::move(reply.registers);
            if (p.swap)
                for (std::uint16_t& v : r.registers) v = swapped(v);
            r.bits = std::move(reply.bits);
            break;
        case ReplyKind::Exception:
            r.outcome = RowOutcome::Exception;
            r.exception = reply.exception;
            r.message = modbus_exception_name(reply.exception);
            break;
        case ReplyKind::Timeout:
            r.outcome = RowOutcome::Timeout;
            r.message = "no answer within the time-out";
            break;
        case ReplyKind::BadCrc:
            r.outcome = RowOutcome::BadCrc;
            r.message = "the answer's CRC does not match";
            break;
        case ReplyKind::IoError:
            r.outcome = RowOutcome::IoError;
            r.message = reply.message;
            break;
        case ReplyKind::Stopped:
            r.outcome = RowOutcome::Stopped;
            r.message = "stopped before the answer came";
            break;
    }
    return r;
}

bool stop_asked(const std::atomic<bool>* stop) { return stop && stop->load(); }

}  // namespace

std::vector<PlannedRequest> plan_line_test(const ModbusTables& tables) {
    std::vector<PlannedRequest> plan;
    const int reads = rows_in_use(tables.read);
    for (int i = 0; i < reads; ++i) {
        const ReadRule& rule = tables.read[static_cast<std::size_t>(i)];
        PlannedRequest r;
        r.id = {TableId::Read, i + 1};
        r.enabled = F::dialog_yes(rule[RdEnable]);
        r.swap = F::builder_swap(rule[RdSwap]);
        r.mnemonic = rule[RdMnemonic];
        read_numbers(r, rule[RdSlaveID], rule[RdType], rule[RdAddress], rule[RdNPoint], false);
        plan.push_back(std::move(r));
    }
    const int writes = rows_in_use(tables.write);
    for (int i = 0; i < writes; ++i) {
        const WriteRule& rule = tables.write[static_cast<std::size_t>(i)];
        PlannedRequest r;
        r.id = {TableId::Write, i + 1};
        r.enabled = F::dialog_yes(rule[WrEnable]);
        r.swap = F::builder_swap(rule[WrSwap]);
        r.mnemonic = rule[WrMnemonic];
        read_numbers(r, rule[WrSlaveID], rule[WrType], rule[WrAddress], rule[WrNPoint], true);
        plan.push_back(std::move(r));
    }
    return plan;
}

SerialSettings line_settings(const ParGen& params, std::string device) {
    const SerialLine line = serial_line(params);
    SerialSettings s;
    s.device = std::move(device);
    s.baud = line.baud;
    s.parity = line.parity_letter;
    s.data_bits = Modbus_Data_Bits;
    s.stop_bits = line.stop_bits;
    s.response_timeout_ms = static_cast<int>(std::clamp(line.timeout_ms, 1.0, 100000.0));
    return s;
}

const char* outcome_name(RowOutcome o) {
    switch (o) {
        case RowOutcome::Answered:
            return "answered";
        case RowOutcome::Exception:
            return "exception";
        case RowOutcome::Timeout:
            return "timeout";
        case RowOutcome::BadCrc:
            return "crc error";
        case RowOutcome::IoError:
            return "io error";
        case RowOutcome::Invalid:
            return "invalid";
        case RowOutcome::Skipped:
            return "skipped";
        case RowOutcome::Stopped:
            return "stopped";
    }
    return "?";
}

bool RowResult::failed() const {
    return outcome != RowOutcome::Answered && outcome != RowOutcome::Skipped &&
           outcome != RowOutcome::Stopped;
}

std::uint16_t swapped(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }

std::optional<std::string> write_value_problem(const PlannedRequest& request, std::int64_t value) {
    if (request.bits() && value != 0 && value != 1) return std::string("a coil takes the value 0 or 1");
    if (value < 0 || value > 65535) return std::string("the value must be between 0 and 65535");
    return std::nullopt;
}

LineTestSummary run_line_test(ModbusMaster& line, const std::vector<PlannedRequest>& plan,
                              const LineTestOptions& options,
                              const std::function<void(const RowResult&)>& on_row) {
    LineTestSummary summary;
    std::set<int> answered;
    const std::set<LineRow> chosen(options.rows.begin(), options.rows.end());
    for (const PlannedRequest& p : plan) {
        if (!chosen.empty() && !chosen.count(p.id)) continue;
        if (stop_asked(options.stop)) {
            summary.stopped = true;
            break;
        }
        RowResult r;
        r.request = p;
        if (!p.enabled) {
            r.outcome = RowOutcome::Skipped;
            r.message = "disabled";
        } else if (!p.problem.empty()) {
            r.outcome = RowOutcome::Invalid;
            r.message = p.problem;
        } else if (p.write() && !options.allow_writes) {
            r.outcome = RowOutcome::Skipped;
            r.message = "writes are not allowed";
        } else if (p.write()) {
            const auto given = options.values.find(p.id);
            const std::int64_t value = given == options.values.end() ? 0 : given->second;
            if (std::optional<std::string> bad = write_value_problem(p, value)) {
                r.outcome = RowOutcome::Invalid;
                r.message = *bad;
            } else {
                std::vector<std::uint16_t> regs;
                std::vector<std::uint8_t> bits;
                if (p.bits()) {
                    bits.assign(static_cast<std::size_t>(p.count), static_cast<std::uint8_t>(value));
                } else {
                    // The value goes on the line as given, Swap or not: what the slave's register gets.
                    regs.assign(static_cast<std::size_t>(p.count), static_cast<std::uint16_t>(value));
                }
                r = from_reply(p, line.write(p.slave, p.function, p.address, regs, bits));
                r.value = value;
                ++summary.sent;
            }
        } else {
            r = from_reply(p, line.read(p.slave, p.function, p.address, p.count));
            ++summary.sent;
        }
        if (r.outcome == RowOutcome::Answered) ++summary.answered;
        if (r.outcome == RowOutcome::Skipped) ++summary.skipped;
        if (r.outcome == RowOutcome::Answered || r.outcome == RowOutcome::Exception) answered.insert(p.slave);
        if (r.failed()) summary.failed_rows.push_back(p.id);
        if (on_row) on_row(r);
        if (r.outcome == RowOutcome::Stopped) {
            summary.stopped = true;
            break;
        }
    }
    summary.answered_slaves.assign(answered.begin(), answered.end());
    return summary;
}

ScanSummary scan_slaves(ModbusMaster& line, int first, int last, const std::atomic<bool>* stop,
                        const std::function<void(const ScanResult&)>& on_slave) {
    ScanSummary summary;
    first = std::max(first, 1);
    last = std::min(last, Max_Slave);
    for (int slave = first; slave <= last; ++slave) {
        if (stop_asked(stop)) {
            summary.stopped = true;
            break;
        }
        const Reply reply = line.read(slave, Scan_Function, Scan_Address, Scan_Count);
        ScanResult r;
        r.slave = slave;
        r.kind = reply.kind;
        r.exception = reply.exception;
        r.message =
            reply.kind == ReplyKind::Exception ? modbus_exception_name(reply.exception) : reply.message;
        r.response_ms = reply.response_ms;
        ++summary.asked;
        if (r.present()) summary.present.push_back(slave);
        if (on_slave) on_slave(r);
        if (r.kind == ReplyKind::Stopped) {
            summary.stopped = true;
            break;
        }
    }
    return summary;
}

}  // namespace varnisto
