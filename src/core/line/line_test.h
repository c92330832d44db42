#pragma once
// The line test: the configuration's Modbus read (and, when allowed, write) requests played
// once each on a real serial line, row by row, with what each got back; and a scan for the
// slave IDs that answer. Plain C++: a window runs it on a worker thread, the CLI on its own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modbus/modbus_rules.h"
#include "params/par_gen.h"
#include "platform/modbus_port.h"
#include "tables/table_spec.h"

namespace varnisto {

// A row of the read or write table, as the tables and their exchange number rows.
struct LineRow {
    TableId table = TableId::Read;  // TableId::Read or TableId::Write
    int row = 0;                    // 1-based
    auto operator<=>(const LineRow&) const = default;
};

// One row in use of a table, as the line test would send it.
struct PlannedRequest {
    LineRow id;
    bool enabled = false;  // Enable is yes
    int slave = 0;
    int function = 0;  // 1-4 for reads, 5, 6, 15, 16 for writes (as the converter sends them)
    int address = 0;
    int count = 0;  // NPoint
    bool swap = false;
    std::string mnemonic;
    // Why the row cannot be sent (a number out of range); empty when it can.
    std::string problem;

    bool write() const { return id.table == TableId::Write; }
    bool bits() const { return function == 1 || function == 2 || function == 5 || function == 15; }
};

// The rows in use of both tables: reads, then writes, each in table order.
std::vector<PlannedRequest> plan_line_test(const ModbusTables& tables);

// The serial line of the configuration's communication parameters, as the converter runs it
// (baud rate, parity, stop bits, 8 data bits, the Modbus TimeOut as the response time-out), on
// `device`. A parity the parameters do not name is '?', which opening refuses.
SerialSettings line_settings(const ParGen& params, std::string device);

// What became of one row.
enum class RowOutcome {
    Answered,   // the values (reads) or the write's confirmation
    Exception,  // a Modbus exception response: the slave is there
    Timeout,    // no answer within the time-out
    BadCrc,     // an answer whose CRC did not match
    IoError,    // another failure of the line or the answer
    Invalid,    // not sent: the row's numbers are out of range
    Skipped,    // not sent: disabled, or a write without permission
};

// "answered", "exception", "timeout", "crc error", "io error", "invalid", "skipped".
const char* outcome_name(RowOutcome o);

struct RowResult {
    PlannedRequest request;
    RowOutcome outcome = RowOutcome::Skipped;
    std::vector<std::uint16_t> registers;  // answered register reads, the row's Swap applied
    std::vector<std::uint8_t> bits;        // answered bit reads, one 0 or 1 per point
    std::optional<std::int64_t> value;     // a write that was sent: the value written
    int exception = 0;                     // the exception code
    std::string message;                   // exception name, error text, why invalid or skipped
    double response_ms = 0;                // measured, from the request sent to the answer read

    // Sent and not answered, or not sendable: what the summary counts as failed.
    bool failed() const;
};

struct LineTestOptions {
    // Only these rows; every row in use when empty.
    std::vector<LineRow> rows;
    // Writes move real plant: without this they are never sent.
    bool allow_writes = false;
    // The value each write row sends to every point, as the slave's registers get it (Swap
    // does not change it); 0 for a row not named.
    std::map<LineRow, std::int64_t> values;
    // Set from another thread (or a signal handler) to end the run before the next request.
    const std::atomic<bool>* stop = nullptr;
};

struct LineTestSummary {
    std::vector<int> answered_slaves;  // slave IDs that answered anything (an exception too), ascending
    std::vector<LineRow> failed_rows;  // in the order sent
    int sent = 0;
    int answered = 0;
    int skipped = 0;
    bool stopped = false;  // the stop flag ended the run
};

// Whether a write row can send `value` (to every point): registers 0..65535, coils 0 or 1.
// The reason when it cannot.
std::optional<std::string> write_value_problem(const PlannedRequest& request, std::int64_t value);

// Sends the planned requests in order, each at most once: reads always, writes only when
// allowed. `on_row` hears every row chosen by `options.rows` as it is done, on the caller's
// thread. Disabled rows and forbidden writes are reported as skipped, never sent.
LineTestSummary run_line_test(ModbusMaster& line, const std::vector<PlannedRequest>& plan,
                              const LineTestOptions& options,
                              const std::function<void(const RowResult&)>& on_row);

// Swap: the two bytes of each register exchanged, as the converter stores a swapped row.
std::uint16_t swapped(std::uint16_t v);

// The harmless read of the scan: holding register 0, one register.
inline constexpr int Scan_Function = 3;
inline constexpr int Scan_Address = 0;
inline constexpr int Scan_Count = 1;

struct ScanResult {
    int slave = 0;
    ReplyKind kind = ReplyKind::Timeout;
    int exception = 0;
    std::string message;
    double response_ms = 0;
    // Answered or refused with an exception: a slave with this ID is on the line.
    bool present() const { return kind == ReplyKind::Answered || kind == ReplyKind::Exception; }
};

struct ScanSummary {
    std::vector<int> present;  // ascending
    int asked = 0;
    bool stopped = false;
};

// Asks each slave ID from `first` to `last` (1..247) once with the harmless read; `on_slave`
// hears each as it is done.
ScanSummary scan_slaves(ModbusMaster& line, int first, int last, const std::atomic<bool>* stop,
                        const std::function<void(const ScanResult&)>& on_slave);

}  // namespace varnisto
