#pragma once
// The bench slave: one stand-in for every slave a configuration's Modbus tables address, so
// that a converter can be tried on the bench. It serves the points the tables name (registers
// and bits at their addresses, per slave ID) and answers request PDUs as those slaves would;
// the serial line itself is the caller's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modbus/modbus_rules.h"

namespace varnisto {

// The four data spaces of a Modbus slave.
enum class DataSpace { Coils, DiscreteInputs, HoldingRegisters, InputRegisters };
inline constexpr std::size_t Data_Space_Count = 4;

// The space a function reads or writes (1, 5, 15: coils; 2: discrete inputs; 3, 6, 16:
// holding registers; 4: input registers); nullopt for any other function.
std::optional<DataSpace> space_of_function(std::uint8_t function);

// "coils", "discrete inputs", "holding registers", "input registers".
std::string_view space_name(DataSpace space);

// Modbus exception codes the bench slave answers with.
inline constexpr std::uint8_t Exception_Illegal_Function = 1;
inline constexpr std::uint8_t Exception_Illegal_Address = 2;
inline constexpr std::uint8_t Exception_Illegal_Value = 3;

// What the bench slave did with one request, for its log.
struct BenchAnswer {
    enum class Outcome { Answered, Exception, Ignored };
    Outcome outcome = Outcome::Ignored;
    std::uint8_t slave = 0;
    std::uint8_t function = 0;
    std::optional<std::uint16_t> address;  // none when the request is too short to hold one
    int count = 0;                         // points asked for or written
    std::uint8_t exception = 0;            // the code when outcome is Exception
    bool write = false;                    // a write function (its values stored when answered)
    std::vector<std::uint16_t> values;     // the values read or written (bits as 0 and 1)
    std::vector<std::uint8_t> reply;       // the reply PDU (function and data); empty when ignored
};

// One log line: slave, function, address and count, then the values answered or written, the
// exception with its name, or why the request was ignored. At most `values_shown` values are
// spelled out.
std::string bench_log_line(const BenchAnswer& answer, std::size_t values_shown = 16);

// The slaves of a configuration's Modbus tables, each with the points its rows name, and
// their values (0 until set). Held as address-to-value maps: a full table names at most about
// a million points.
class BenchSlaves {
public:
    // The slaves and points of the enabled rows in use of both tables whose Slave ID (1..247),
    // Address (0..65535) and NPoint (1..2000) are numbers; each function as the image builder
    // codes the row's Type. Points past address 65535 are left out.
    static BenchSlaves from_tables(const ModbusTables& tables);

    // Slave IDs served, in increasing order.
    std::vector<int> slave_ids() const;
    bool has_slave(int slave) const;
    // Whether the slave serves that point.
    bool serves(int slave, DataSpace space, std::uint16_t address) const;
    // The point's value; nullopt when it is not served.
    std::optional<std::uint16_t> value(int slave, DataSpace space, std::uint16_t address) const;
    // Sets a served point's value (a bit keeps value != 0 as 1); false when it is not served.
    bool set_value(int slave, DataSpace space, std::uint16_t address, std::uint16_t value);

    // One line per slave and space served: "slave 1: holding registers 100-101, 200".
    std::vector<std::string> summary() const;

    // Answers one request PDU (function code and data) addressed to `slave`, storing what
    // it writes. An unknown slave ID (broadcast 0 included) is ignored; an unsupported
    // function gets exception 1, a point not served exception 2, a quantity or value out of
    // range or a PDU of the wrong length exception 3.
    BenchAnswer answer(std::uint8_t slave, std::span<const std::uint8_t> pdu);

private:
    using Points = std::map<std::uint16_t, std::uint16_t>;
    using Spaces = std::array<Points, Data_Space_Count>;
    std::map<int, Spaces> slaves_;

    const Points* points(int slave, DataSpace space) const;
    Points* points(int slave, DataSpace space);
};

// Reads the values of a CSV file's rows into the slaves: columns slave, type, address, value,
// in that order or as a first row names them (in any order; case, blanks and underscores
// ignored); type is a Type of the tables ("Coil Status", "Input Status", "Holding Register",
// "Input Register", case and blanks ignored); a register's value 0..65535 or -32768..-1 (kept
// as its 16-bit two's complement), a bit's 0 or 1. Returns the refusal, naming the file's line,
// of the first row that is not so, names a point the tables do not serve or a point given
// before; then no value is set. Empty when every row was taken.
std::optional<std::string> load_bench_values(BenchSlaves& slaves, std::string_view bytes);

// load_bench_values on a file of at most 8 MiB. Throws VarnistoError when it cannot be read.
std::optional<std::string> load_bench_values_file(BenchSlaves& slaves, const std::filesystem::path& path);

// ---- RTU framing ----

// The Modbus CRC-16 of `bytes`, low byte first on the line.
std::uint16_t modbus_crc16(std::span<const std::uint8_t> bytes);

// Whether an RTU frame (address, PDU, CRC) ends in the CRC of what precedes it.
bool rtu_crc_matches(std::span<const std::uint8_t> frame);

// The length of an RTU request frame as a server reads it from its first bytes: address and
// function, 4 bytes for functions up to 6, 5 and the byte count for 15 and 16, 6 for 22, 9
// and the byte count for 23, nothing more for any other, then the CRC. `head` holds at least
// the bytes up to the byte count; nullopt while it holds too few.
std::optional<std::size_t> rtu_request_length(std::span<const std::uint8_t> head);

}  // namespace varnisto
