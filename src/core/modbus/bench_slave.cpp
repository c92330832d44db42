/*
 * Turns the enabled rows of the Modbus tables into address-to-value maps, one per slave and data
 * space, and answers request PDUs out of them. Points come into being only while the tables are
 * read; loading a values file and answering writes change values but add no point, so an address
 * outside the tables stays refused. On a serial line, the framing functions at the end tell where
 * a request stops and whether its CRC holds; the PDU without slave ID and CRC then goes to the
 * answering method, whose result carries both the reply and what the log line needs. The maps have
 * no lock, so calls that share one object across threads must be serialised by the caller.
 */
#include "modbus/bench_slave.h"

#include <algorithm>
#include <tuple>

#include "exchange/csv_text.h"
#include "formats/modbus_format.h"
#include "platform/modbus_port.h"
#include "util/atomic_file.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

namespace F = modbus_format;

// 8 MiB (8,388,608 bytes), applied only when the values come from a path; bytes handed over
// directly are held to the row limit alone.
constexpr std::size_t Max_Values_Bytes = 8u << 20;
constexpr std::size_t Max_Values_Rows = 1u << 20;

// The enumerator's position is the index into a slave's array of maps, and the summary casts the
// index back. A further space therefore needs Data_Space_Count raised too, or the index runs past
// the array.
std::size_t index_of(DataSpace s) { return static_cast<std::size_t>(s); }

bool is_bits(DataSpace s) { return s == DataSpace::Coils || s == DataSpace::DiscreteInputs; }

// Modbus sends words high byte first: 0x01 0x2C is 300. There is no bounds check, so the caller
// must know that pdu[at + 1] exists.
std::uint16_t word_at(std::span<const std::uint8_t> pdu, std::size_t at) {
    return static_cast<std::uint16_t>((pdu[at] << 8) | pdu[at + 1]);
}

// The inverse of word_at, for PDU fields. The CRC of a frame goes the other way round, low byte
// first, and must not be written with this.
void append_word(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

std::string function_name(std::uint8_t function) {
    switch (function) {
        case 1:
            return "read coils";
        case 2:
            return "read discrete inputs";
        case 3:
            return "read holding registers";
        case 4:
            return "read input registers";
        case 5:
            return "write single coil";
        case 6:
            return "write single register";
        case 15:
            return "write multiple coils";
        case 16:
            return "write multiple registers";
        default:
            return "unsupported";
    }
}

// A column name as a header row is matched: without blanks and underscores, in lower case.
std::string header_key(std::string_view name) {
    // The header cells of the file and the expected names both pass through here before they are
    // compared, so what counts is that both are folded alike.
    std::string out;
    for (char c : trim_view(name))
        if (c != ' ' && c != '_' && c != '\t') out.push_back(c);
    return to_upper_ascii(out);
}

// "100-101, 200" for the addresses of a map.
std::string ranges(const std::map<std::uint16_t, std::uint16_t>& points) {
    // Relies on the map's ascending keys: a run grows while the next key is exactly one higher. An
    // empty map gives an empty text.
    std::string out;
    auto it = points.begin();
    while (it != points.end()) {
        const int first = it->first;
        // An int, so that last + 1 after address 65535 is 65536 and matches no key, where 16 bits
        // would wrap to 0.
        int last = first;
        ++it;
        while (it != points.end() && it->first == last + 1) {
            last = it->first;
            ++it;
        }
        if (!out.empty()) out.append(", ");
        out.append(std::to_string(first));
        if (last != first) out.append("-").append(std::to_string(last));
    }
    return out;
}

}  // namespace

// The one place that decides which functions are supported: nullopt here becomes exception 1 in
// the answer. A function added here also needs its case in the switch of BenchSlaves::answer.
std::optional<DataSpace> space_of_function(std::uint8_t function) {
    switch (function) {
        case 1:
        case 5:
        case 15:
            return DataSpace::Coils;
        case 2:
            return DataSpace::DiscreteInputs;
        case 3:
        case 6:
        case 16:
            return DataSpace::HoldingRegisters;
        case 4:
            return DataSpace::InputRegisters;
        default:
            return std::nullopt;
    }
}

std::string_view space_name(DataSpace space) {
    switch (space) {
        case DataSpace::Coils:
            return "coils";
        case DataSpace::DiscreteInputs:
            return "discrete inputs";
        case DataSpace::HoldingRegisters:
            return "holding registers";
        case DataSpace::InputRegisters:
            return "input registers";
    }
    // Reached only by a value that is no enumerator. The switch has no default, which lets a
    // compiler warn when a new space lacks its name.
    return {};
}

std::string bench_log_line(const BenchAnswer& a, std::size_t values_shown) {
    std::string line = "slave ";
    line.append(std::to_string(a.slave))
        .append(", function ")
        .append(std::to_string(a.function))
        .append(" (")
        .append(function_name(a.function))
        .append(")");
    // The address is set only for a supported function with at least 5 bytes of PDU; otherwise the
    // line leaves out address and count, instead of showing zeros nobody sent.
    if (a.address) {
        line.append(", address ").append(std::to_string(*a.address));
        line.append(", count ").append(std::to_string(a.count));
    }
    switch (a.outcome) {
        case BenchAnswer::Outcome::Ignored:
            // Slave 0 can be told apart by its number alone, because the tables contribute only
            // IDs from 1 to 247 and 0 thus has no entry.
            line.append(a.slave == 0 ? ": ignored, a broadcast" : ": ignored, no such slave");
            return line;
        case BenchAnswer::Outcome::Exception:
            line.append(": exception ")
                .append(std::to_string(a.exception))
                .append(" (")
                .append(modbus_exception_name(a.exception))
                .append(")");
            return line;
        case BenchAnswer::Outcome::Answered:
            break;
    }
    line.append(a.write ? ": written" : ": answered");
    for (std::size_t i = 0; i < a.values.size() && i < values_shown; ++i)
        line.append(" ").append(std::to_string(a.values[i]));
    // With 20 values and a limit of 16, the line ends in "... (4 more)".
    if (a.values.size() > values_shown)
        line.append(" ... (").append(std::to_string(a.values.size() - values_shown)).append(" more)");
    return line;
}

// ---- BenchSlaves ----

BenchSlaves BenchSlaves::from_tables(const ModbusTables& tables) {
    BenchSlaves out;
    // Generic over the row type, since read and write rows are different types with their own
    // column constants; only the Enable cell is taken by the same index from both.
    auto add = [&](const auto& rule, auto slave_col, auto type_col, auto address_col, auto npoint_col,
                   bool write) {
        if (!F::dialog_yes(rule.texts[1])) return;
        const std::optional<std::int64_t> slave = parse_integer(rule[slave_col]);
        const std::optional<std::int64_t> address = parse_integer(rule[address_col]);
        const std::optional<std::int64_t> npoint = parse_integer(rule[npoint_col]);
        if (!slave || *slave < 1 || *slave > 247 || !address || *address < 0 || *address > 65535 || !npoint ||
            *npoint < 1 || *npoint > Max_Read_Bits)
            return;  // the data check refuses the row, the converter never sends it
        // The cast loses nothing, as NPoint was limited above. Whether a write is coded as single
        // or multiple makes no difference to the points: 5 and 15 both mean coils, 6 and 16 both
        // holding registers.
        const std::uint8_t function =
            write ? F::builder_write_function(rule[type_col], static_cast<std::uint16_t>(*npoint))
                  : F::builder_read_function(rule[type_col]);
        // Dereferenced unchecked: this needs the builder functions to return only codes that
        // space_of_function knows.
        const DataSpace space = *space_of_function(function);
        // The only place where a slave is created. One accepted row is enough for the ID to count
        // as present, with its other spaces left empty.
        Points& points = out.slaves_[static_cast<int>(*slave)][index_of(space)];
        // Address 65530 with NPoint 10 would end at 65540; cut to 65536 it yields 65530 to 65535.
        // Without the cut the cast below would wrap and serve addresses 0 to 3 as well.
        const std::int64_t end = std::min<std::int64_t>(*address + *npoint, 65536);
        // emplace leaves an existing point alone, so rows that overlap simply share it.
        for (std::int64_t a = *address; a < end; ++a) points.emplace(static_cast<std::uint16_t>(a), 0);
    };
    for (int i = 0, n = rows_in_use(tables.read); i < n; ++i)
        add(tables.read[static_cast<std::size_t>(i)], RdSlaveID, RdType, RdAddress, RdNPoint, false);
    // Write rows fill the same maps as read rows, so a holding register named by both is one
    // point, and a read returns what was last written to it.
    for (int i = 0, n = rows_in_use(tables.write); i < n; ++i)
        add(tables.write[static_cast<std::size_t>(i)], WrSlaveID, WrType, WrAddress, WrNPoint, true);
    return out;
}

std::vector<int> BenchSlaves::slave_ids() const {
    std::vector<int> ids;
    ids.reserve(slaves_.size());
    for (const auto& [id, spaces] : slaves_) ids.push_back(id);
    return ids;
}

bool BenchSlaves::has_slave(int slave) const { return slaves_.contains(slave); }

// Null means an unknown slave; a known slave without points in this space gives a pointer to an
// empty map. The pointer leads into slaves_ and lives no longer than the slave's entry.
const BenchSlaves::Points* BenchSlaves::points(int slave, DataSpace space) const {
    auto it = slaves_.find(slave);
    return it == slaves_.end() ? nullptr : &it->second[index_of(space)];
}

BenchSlaves::Points* BenchSlaves::points(int slave, DataSpace space) {
    auto it = slaves_.find(slave);
    return it == slaves_.end() ? nullptr : &it->second[index_of(space)];
}

bool BenchSlaves::serves(int slave, DataSpace space, std::uint16_t address) const {
    const Points* p = points(slave, space);
    return p && p->contains(address);
}

std::optional<std::uint16_t> BenchSlaves::value(int slave, DataSpace space, std::uint16_t address) const {
    const Points* p = points(slave, space);
    if (!p) return std::nullopt;
    auto it = p->find(address);
    if (it == p->end()) return std::nullopt;
    return it->second;
}

bool BenchSlaves::set_value(int slave, DataSpace space, std::uint16_t address, std::uint16_t value) {
    Points* p = points(slave, space);
    if (!p) return false;
    // find and not operator[], which would add the missing address and make it a served point.
    auto it = p->find(address);
    if (it == p->end()) return false;
    it->second = is_bits(space) ? (value != 0 ? 1 : 0) : value;
    return true;
}

std::vector<std::string> BenchSlaves::summary() const {
    std::vector<std::string> out;
    for (const auto& [id, spaces] : slaves_) {
        for (std::size_t s = 0; s < Data_Space_Count; ++s) {
            if (spaces[s].empty()) continue;
            std::string line = "slave ";
            line.append(std::to_string(id))
                .append(": ")
                .append(space_name(static_cast<DataSpace>(s)))
                .append(" ")
                .append(ranges(spaces[s]));
            out.push_back(std::move(line));
        }
    }
    return out;
}

// The checks run in a fixed order: slave, function, length and quantity or value, then address.
// Points are stored only after all of them pass, so a refused write leaves the values untouched,
// even when just its last point is not served.
BenchAnswer BenchSlaves::answer(std::uint8_t slave, std::span<const std::uint8_t> pdu) {
    BenchAnswer a;
    a.slave = slave;
    a.function = pdu.empty() ? 0 : pdu[0];
    const std::optional<DataSpace> space = space_of_function(a.function);
    // Every supported request starts with an address and a quantity or value.
    if (space && pdu.size() >= 5) {
        // Filled in before the slave is looked up, so that the log can show address and count of
        // ignored requests too.
        a.address = word_at(pdu, 1);
        // For functions 5 and 6 the second word is the value to write, not a quantity, so the
        // count is 1.
        a.count = a.function == 5 || a.function == 6 ? 1 : word_at(pdu, 3);
        a.write = a.function >= 5;
    }
    auto it = slaves_.find(slave);
    if (pdu.empty() || it == slaves_.end()) return a;  // another slave's request: stay silent

    // Sets the high bit of the function code to mark a refusal: function 3 refused with code 2
    // replies 0x83 0x02. Returns a copy of the answer, ready for the caller's own return.
    auto exception = [&](std::uint8_t code) {
        a.outcome = BenchAnswer::Outcome::Exception;
        a.exception = code;
        a.values.clear();
        a.reply = {static_cast<std::uint8_t>(a.function | 0x80), code};
        return a;
    };
    if (!space) return exception(Exception_Illegal_Function);
    if (pdu.size() < 5) return exception(Exception_Illegal_Value);
    // Holds a value here: the two checks above repeat the condition under which the address was
    // set.
    const std::uint16_t address = *a.address;
    const std::uint16_t second = word_at(pdu, 3);
    Points& points = it->second[index_of(*space)];

    // The points [address, address + count) must all be served.
    auto all_served = [&](int count) {
        if (address + count > 65536) return false;
        // Looks up the first address once and then walks on; since keys are sorted, any gap shows
        // as a key other than address + i. With 100, 101 and 200 served, a request for 3 points
        // from 100 fails at 200.
        auto p = points.find(address);
        for (int i = 0; i < count; ++i, ++p)
            if (p == points.end() || p->first != address + i) return false;
        return true;
    };

    switch (a.function) {
        case 1:
        case 2:
        case 3:
        case 4: {
            const bool bits = is_bits(*space);
            // The lower bound matters as well: a quantity of 0 would pass all_served, which has
            // nothing to check then.
            if (pdu.size() != 5 || second < 1 || second > (bits ? Max_Read_Bits : Max_Read_Registers))
                return exception(Exception_Illegal_Value);
            if (!all_served(second)) return exception(Exception_Illegal_Address);
            // The walk needs no test for the end, because all_served has just found each of these
            // points in sequence.
            auto p = points.find(address);
            for (int i = 0; i < second; ++i, ++p) a.values.push_back(p->second);
            a.reply = {a.function};
            if (bits) {
                // Rounded up to whole bytes, first point in the lowest bit. Ten points take 2
                // bytes, and the point at index 9 is bit 1 of the second one; the unused high bits
                // stay 0.
                const std::size_t bytes = (a.values.size() + 7) / 8;
                a.reply.push_back(static_cast<std::uint8_t>(bytes));
                a.reply.resize(2 + bytes, 0);
                for (std::size_t i = 0; i < a.values.size(); ++i)
                    if (a.values[i]) a.reply[2 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
            } else {
                a.reply.push_back(static_cast<std::uint8_t>(2 * a.values.size()));
                for (std::uint16_t v : a.values) append_word(a.reply, v);
            }
            break;
        }
        case 5:
        case 6: {
            if (pdu.size() != 5) return exception(Exception_Illegal_Value);
            // On the line a coil is switched on by 0xFF00 and off by 0x0000; a plain 1 is refused.
            // The map keeps 1 or 0 instead.
            if (a.function == 5 && second != 0xFF00 && second != 0x0000)
                return exception(Exception_Illegal_Value);
            if (!all_served(1)) return exception(Exception_Illegal_Address);
            const std::uint16_t v = a.function == 5 ? (second == 0xFF00 ? 1 : 0) : second;
            // operator[] inserts nothing here, as all_served(1) has proved that the address
            // exists.
            points[address] = v;
            a.values = {v};
            a.reply.assign(pdu.begin(), pdu.end());  // the echo of the request
            break;
        }
        case 15:
        case 16: {
            const bool bits = a.function == 15;
            // Must come before pdu[5] is read; the general check above only guarantees 5 bytes.
            if (pdu.size() < 6) return exception(Exception_Illegal_Value);
            const std::size_t byte_count = pdu[5];
            // Ten coils need 2 bytes, three registers 6. The byte count sent has to equal this and
            // the PDU has to end right after the data, which is what keeps the reads from data
            // below within bounds.
            const std::size_t needed = bits ? (second + 7u) / 8u : 2u * second;
            if (second < 1 || second > (bits ? Max_Write_Bits : Max_Write_Registers) ||
                byte_count != needed || pdu.size() != 6 + byte_count)
                return exception(Exception_Illegal_Value);
            if (!all_served(second)) return exception(Exception_Illegal_Address);
            const std::span<const std::uint8_t> data = pdu.subspan(6);
            for (int i = 0; i < second; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                const std::uint16_t v =
                    bits ? static_cast<std::uint16_t>((data[k / 8] >> (k % 8)) & 1u) : word_at(data, 2 * k);
                // The sum stays below 65536 because all_served refuses a range that runs past the
                // last address.
                points[static_cast<std::uint16_t>(address + i)] = v;
                a.values.push_back(v);
            }
            // A multiple write is confirmed by its start address and quantity, without the values.
            a.reply = {a.function};
            append_word(a.reply, address);
            append_word(a.reply, second);
            break;
        }
        // Not reached while the cases above cover what space_of_function accepts; other functions
        // were refused before the switch.
        default:
            return exception(Exception_Illegal_Function);
    }
    a.outcome = BenchAnswer::Outcome::Answered;
    return a;
}

// ---- The values file ----

std::optional<std::string> load_bench_values(BenchSlaves& slaves, std::string_view bytes) {
    // Works in two passes: all rows are checked and collected first, then stored. This is what
    // leaves the slaves unchanged when a later row is refused.
    const exchange::CsvDecoding decoded = exchange::decode_csv_bytes(bytes);
    auto at_line = [](int line, const std::string& what) {
        std::string out = "line ";
        out.append(std::to_string(line)).append(": ").append(what);
        return out;
    };
    if (decoded.bad_line) return at_line(decoded.bad_line, "the file mixes UTF-8 with another encoding");
    const exchange::CsvParse parsed =
        exchange::parse_csv(decoded.text, exchange::detect_delimiter(decoded.text), Max_Values_Rows);
    if (parsed.error_line)
        return at_line(*parsed.error_line, "not a CSV row (a quote is not closed or stray)");
    if (parsed.truncated) return "the file has more than " + std::to_string(Max_Values_Rows) + " rows";

    // Column of each field: slave, type, address, value.
    static constexpr const char* Names[] = {"Slave", "Type", "Address", "Value"};
    // column[f] is the file column that holds field f. A header "Address, Value, Slave, Type"
    // turns it into 2, 3, 0, 1.
    std::array<std::size_t, 4> column{0, 1, 2, 3};
    std::size_t first = 0;
    // The first row counts as a header when its first cell is not an integer. A data row that
    // starts with a mistyped slave is therefore reported as an unknown column.
    if (!parsed.records.empty() && !parsed.records[0].cells.empty() &&
        !parse_integer(parsed.records[0].cells[0])) {
        const exchange::CsvRecord& header = parsed.records[0];
        std::array<bool, 4> found{};
        for (std::size_t c = 0; c < header.cells.size(); ++c) {
            const std::string key = header_key(header.cells[c]);
            // A column without a name is tolerated, but its cells in the rows below must then be
            // blank too.
            if (key.empty()) continue;
            std::size_t f = 0;
            while (f < 4 && key != header_key(Names[f])) ++f;
            if (f == 4)
                return at_line(header.line, "unknown column \"" + header.cells[c] +
                                                "\" (the columns are Slave, Type, Address, Value)");
            if (found[f]) return at_line(header.line, "column " + std::string(Names[f]) + " given twice");
            found[f] = true;
            column[f] = c;
        }
        for (std::size_t f = 0; f < 4; ++f)
            if (!found[f]) return at_line(header.line, "column " + std::string(Names[f]) + " is missing");
        first = 1;
    }

    struct Point {
        int slave;
        DataSpace space;
        std::uint16_t address;
        std::uint16_t value;
    };
    std::vector<Point> points;
    std::map<std::tuple<int, int, int>, int> seen;  // point -> line it was given on
    for (std::size_t r = first; r < parsed.records.size(); ++r) {
        const exchange::CsvRecord& rec = parsed.records[r];
        auto cell = [&](std::size_t f) {
            // A row shorter than the others gives an empty text for the missing cell, where
            // indexing would run past its end.
            return column[f] < rec.cells.size() ? rec.cells[column[f]] : std::string();
        };
        // A cell outside the four columns is a value the file meant for something else.
        for (std::size_t c = 0; c < rec.cells.size(); ++c)
            if (std::find(column.begin(), column.end(), c) == column.end() &&
                !trim_view(rec.cells[c]).empty())
                return at_line(rec.line, "a cell outside the columns Slave, Type, Address, Value");
        const std::optional<std::int64_t> slave = parse_integer(cell(0));
        if (!slave || *slave < 1 || *slave > 247)
            return at_line(rec.line, "the slave \"" + cell(0) + "\" is not a number from 1 to 247");
        const std::optional<std::uint8_t> function = F::type_code(F::Read_Types, cell(1));
        if (!function)
            return at_line(rec.line,
                           "the type \"" + cell(1) +
                               "\" is none of Coil Status, Input Status, Holding Register, Input Register");
        const DataSpace space = *space_of_function(*function);
        const std::optional<std::int64_t> address = parse_integer(cell(2));
        if (!address || *address < 0 || *address > 65535)
            return at_line(rec.line, "the address \"" + cell(2) + "\" is not a number from 0 to 65535");
        const std::optional<std::int64_t> value = parse_integer(cell(3));
        if (is_bits(space)) {
            if (!value || (*value != 0 && *value != 1))
                return at_line(rec.line, "the value \"" + cell(3) + "\" of a bit is neither 0 nor 1");
        } else if (!value || *value < -32768 || *value > 65535) {
            return at_line(
                rec.line, "the value \"" + cell(3) + "\" of a register is not a number from -32768 to 65535");
        }
        const auto a = static_cast<std::uint16_t>(*address);
        // Checked now so that set_value cannot fail in the final loop, where its result is not
        // looked at.
        if (!slaves.serves(static_cast<int>(*slave), space, a))
            return at_line(rec.line, "slave " + std::to_string(*slave) + " has no " +
                                         std::string(space_name(space)) + " address " + std::to_string(a) +
                                         " in the tables");
        const auto key = std::tuple{static_cast<int>(*slave), static_cast<int>(space), static_cast<int>(a)};
        // emplace keeps the first entry when the point is already there, so where->second is the
        // line that gave it first.
        if (auto [where, fresh] = seen.emplace(key, rec.line); !fresh)
            return at_line(rec.line,
                           "this point was given a value before, on line " + std::to_string(where->second));
        // Negative register values become their two's complement: -1 is stored as 65535 and -32768
        // as 32768.
        points.push_back({static_cast<int>(*slave), space, a, static_cast<std::uint16_t>(*value & 0xFFFF)});
    }
    for (const Point& p : points) slaves.set_value(p.slave, p.space, p.address, p.value);
    return std::nullopt;
}

std::optional<std::string> load_bench_values_file(BenchSlaves& slaves, const std::filesystem::path& path) {
    return load_bench_values(slaves, read_file(path, Max_Values_Bytes));
}

// ---- RTU framing ----

std::uint16_t modbus_crc16(std::span<const std::uint8_t> bytes) {
    // The start value is part of the Modbus CRC; an empty input returns it unchanged. The bytes 01
    // 03 00 00 00 0A give 0xCDC5, which goes out as C5, then CD.
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // Bits are taken lowest first, so the register shifts right and uses the bit-reversed
        // polynomial 0xA001 whenever a 1 drops out.
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

bool rtu_crc_matches(std::span<const std::uint8_t> frame) {
    // Slave ID, function and two CRC bytes are the shortest frame; the test also keeps size() - 2
    // from wrapping below zero.
    if (frame.size() < 4) return false;
    const std::uint16_t crc = modbus_crc16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

std::optional<std::size_t> rtu_request_length(std::span<const std::uint8_t> head) {
    if (head.size() < 2) return std::nullopt;
    const std::uint8_t function = head[1];
    // Bytes between the function code and the data, the byte count included. A function with no
    // branch here keeps 0 and so gets a 4-byte frame.
    std::size_t meta = 0;
    std::size_t count_at = 0;  // where the byte count stands, 0 when there is none
    if (function <= 6) {
        meta = 4;
    } else if (function == 15 || function == 16) {
        meta = 5;
        count_at = 6;
    } else if (function == 22) {
        meta = 6;
    } else if (function == 23) {
        meta = 9;
        count_at = 10;
    }
    std::size_t data = 0;
    if (count_at) {
        // For 15 and 16 the count is the seventh byte, for 23 the eleventh; until it has arrived
        // the caller has to collect more and ask again.
        if (head.size() <= count_at) return std::nullopt;
        data = head[count_at];
    }
    // A read is 2 + 4 + 0 + 2 = 8 bytes; function 16 with two registers is 2 + 5 + 4 + 2 = 13. The
    // byte count is used as received, so the result can reach 268 for function 23, and a receive
    // buffer must allow for that.
    return 2 + meta + data + 2;
}

}  // namespace varnisto
