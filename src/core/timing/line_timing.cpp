#include "timing/line_timing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>

#include "formats/dali2_access_format.h"
#include "formats/modbus_format.h"
#include "formats/par_gen_format.h"
#include "modbus/modbus_file.h"
#include "util/errors.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

namespace F = modbus_format;

// The string-table entries of the estimate's texts.
enum Entry {
    Status_Line = 1780,
    Status_Slow = 1781,
    Status_Over_Timeout = 1782,
    Warn_Over_Timeout = 1783,
    Warn_Slow_Read = 1784,
    Warn_Overloaded = 1785,
    Warn_Loaded = 1786,
    Note_Ten_Bits = 1787,
    Warn_Slow_Dali = 1788,
    Warn_Dali_Overloaded = 1789,
    Warn_More = 1790,
    Summary_Dead_Slave = 1792,
    Summary_Dali = 1793,
    Table_Read = 1708,
    Table_Write = 1709,
};

// Over this share of the line a retry finds little room.
constexpr double Busy_Load = 0.8;

std::string whole(long long v) { return std::to_string(v); }
std::string ms(double v) { return figure(v, 1); }
std::string percent(double load) { return figure(load * 100, 1); }

// The line share asked for by periodic slots.
double load_of(const std::vector<SharedSlot>& slots) {
    double load = 0;
    for (const SharedSlot& s : slots)
        if (s.wanted_ms > 0) load += s.slot_ms / s.wanted_ms;
    return load;
}

std::optional<int> small_integer(const std::string& text) {
    const std::optional<std::int64_t> v = parse_integer(text);
    if (!v || *v < 0 || *v > 100000000) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

int SerialLine::character_bits() const {
    return Modbus_Start_Bits + Modbus_Data_Bits + (parity ? 1 : 0) + stop_bits;
}

double SerialLine::character_ms() const { return baud == 0 ? 0.0 : 1000.0 * character_bits() / baud; }

double SerialLine::silence_ms() const {
    return baud > Modbus_Fixed_Silence_Above_Baud ? Modbus_Fixed_Silence_ms
                                                  : Modbus_Silence_Characters * character_ms();
}

std::string SerialLine::text() const {
    return std::to_string(baud) + " " + std::to_string(Modbus_Data_Bits) + parity_letter +
           std::to_string(stop_bits);
}

SerialLine serial_line(const ParGen& p) {
    SerialLine l;
    l.baud = builder_baud_rate(stored_text(p, ParGenElement::ModbusM_BAUDRATE));
    const std::uint8_t parity = builder_parity_code(stored_text(p, ParGenElement::ModbusM_PARITY));
    l.parity = parity != 0;
    l.parity_letter = parity == 1 ? 'O' : parity == 2 ? 'E' : parity == 0 ? 'N' : '?';
    // The image holds 2 for two stop bits; any other code runs one.
    l.stop_bits = builder_stop_bits_code(stored_text(p, ParGenElement::ModbusM_STOPBITS)) == 2 ? 2 : 1;
    l.timeout_ms = static_cast<double>(builder_integer(p.ModbusM_TIMEOUT, Default_Modbus_Timeout));
    l.cyclic_delay_ms = static_cast<double>(builder_integer(p.ModbusM_CYCLIC, Default_Modbus_Cyclic));
    return l;
}

FrameBytes frame_bytes(std::uint8_t function, int npoint) {
    // Modbus Application Protocol V1.1b3, 6.1-6.12, with the RTU address byte and CRC.
    const int bits = (npoint + 7) / 8;
    switch (function) {
        case 1:
        case 2:
            return {8, 5 + bits};
        case 3:
        case 4:
            return {8, 5 + 2 * npoint};
        case 5:
        case 6:
            return {8, 8};
        case 15:
            return {9 + bits, 8};
        case 16:
            return {9 + 2 * npoint, 8};
        default:
            return {};
    }
}

double transaction_ms(const SerialLine& line, const FrameBytes& frames, double response_ms) {
    return (frames.request + frames.response) * line.character_ms() + 2 * line.silence_ms() + response_ms;
}

double dali_query_ms(bool wide) {
    const int bits =
        (wide ? DALI_Forward24_Bits : DALI_Forward16_Bits) + DALI_Settling_Bits + DALI_Backward_Bits;
    return 1000.0 * bits / DALI_Bit_Rate;
}

std::vector<double> round_robin_periods(const std::vector<SharedSlot>& slots) {
    std::vector<double> periods(slots.size(), 0.0);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].wanted_ms > 0 && slots[i].slot_ms > 0)
            order.push_back(i);
        else if (slots[i].wanted_ms > 0)
            periods[i] = slots[i].wanted_ms;
    // Least frequent first: those keep their rate while the line has room for them.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return slots[a].wanted_ms > slots[b].wanted_ms; });
    double rest_slots = 0;  // line time of one turn of every request not yet placed
    for (std::size_t i : order) rest_slots += slots[i].slot_ms;
    double room = 1.0;  // line share not yet given
    std::size_t k = 0;
    for (; k < order.size(); ++k) {
        const SharedSlot& s = slots[order[k]];
        // Turns per millisecond every remaining request would get if all were saturated.
        const double turns = room / rest_slots;
        if (turns < 1.0 / s.wanted_ms) break;
        periods[order[k]] = s.wanted_ms;
        room -= s.slot_ms / s.wanted_ms;
        rest_slots -= s.slot_ms;
    }
    if (k < order.size()) {
        const double period = rest_slots / std::max(room, 0.0);
        for (; k < order.size(); ++k) periods[order[k]] = std::max(period, slots[order[k]].wanted_ms);
    }
    return periods;
}

int LineTiming::slow_reads() const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [](const RequestTiming& r) { return !r.write && !r.keeps(); }));
}

int LineTiming::over_timeout() const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [](const RequestTiming& r) { return r.over_timeout; }));
}

int LineTiming::slow_dali() const {
    return static_cast<int>(
        std::count_if(dali.begin(), dali.end(), [](const DaliTiming& d) { return !d.keeps(); }));
}

LineTiming estimate_line_timing(const ParGen& params, const ModbusTables& modbus, const RuleTables& rules,
                                const TimingOptions& options) {
    LineTiming t;
    t.line = serial_line(params);
    t.response_ms = options.response_ms;

    auto add = [&](const auto& rule, int row, bool write, auto slave_col, auto type_col, auto npoint_col,
                   auto poll_col) {
        if (!F::dialog_yes(rule.texts[1])) return;
        const std::optional<std::int64_t> slave = parse_integer(rule[slave_col]);
        const std::optional<int> npoint = small_integer(rule[npoint_col]);
        const std::optional<int> poll = small_integer(rule[poll_col]);
        if (!slave || !npoint || !poll) return;  // the data check refuses the row
        RequestTiming r;
        r.write = write;
        r.row = row;
        r.slave = static_cast<int>(*slave);
        r.npoint = *npoint;
        r.function = write ? F::builder_write_function(rule[type_col], static_cast<std::uint16_t>(*npoint))
                           : F::builder_read_function(rule[type_col]);
        r.bytes = frame_bytes(r.function, r.npoint);
        const auto measured = options.measured_ms.find({write, row});
        r.measured = measured != options.measured_ms.end();
        r.response_ms = r.measured ? measured->second : t.response_ms;
        if (r.measured) ++t.measured;
        r.transaction_ms = transaction_ms(t.line, r.bytes, r.response_ms);
        r.slot_ms = r.transaction_ms + t.line.cyclic_delay_ms;
        r.wanted_ms = *poll;
        r.over_timeout = r.transaction_ms > t.line.timeout_ms;
        t.requests.push_back(r);
    };
    const int reads = rows_in_use(modbus.read);
    for (int i = 0; i < reads; ++i)
        add(modbus.read[static_cast<std::size_t>(i)], i + 1, false, RdSlaveID, RdType, RdNPoint, RdPollTime);
    const int writes = rows_in_use(modbus.write);
    for (int i = 0; i < writes; ++i)
        add(modbus.write[static_cast<std::size_t>(i)], i + 1, true, WrSlaveID, WrType, WrNPoint, WrPollTime);

    std::vector<SharedSlot> slots;
    slots.reserve(t.requests.size());
    for (const RequestTiming& r : t.requests) {
        slots.push_back({r.slot_ms, r.wanted_ms});
        if (!r.write) {
            ++t.reads;
            t.read_pass_ms += r.slot_ms;
        }
    }
    const std::vector<double> periods = round_robin_periods(slots);
    for (std::size_t i = 0; i < t.requests.size(); ++i) t.requests[i].achieved_ms = periods[i];
    t.load = load_of(slots);

    // One dead slave: each of its requests waits the TimeOut.
    std::map<int, double> lengthening;
    for (const RequestTiming& r : t.requests)
        if (!r.write) lengthening[r.slave] += t.line.timeout_ms - r.transaction_ms;
    double worst = -1;
    for (const auto& [slave, more] : lengthening)
        if (more > worst) {
            worst = more;
            t.dead_slave = slave;
        }
    if (!lengthening.empty()) {
        t.dead_pass_ms = t.read_pass_ms + worst;
        std::vector<SharedSlot> dead = slots;
        for (std::size_t i = 0; i < t.requests.size(); ++i)
            if (t.requests[i].slave == t.dead_slave)
                dead[i].slot_ms = t.line.timeout_ms + t.line.cyclic_delay_ms;
        t.dead_load = load_of(dead);
    }

    // DALI: each enabled access rule in use is one query.
    std::vector<SharedSlot> queries;
    for (std::size_t i = 0; i < rules.access.size() && rules.access[i].in_use(); ++i) {
        const AccessRule& a = rules.access[i];
        if (!a.Enable) continue;
        const std::optional<int> send = small_integer(a[Acc_TimeSend]);
        if (!send) continue;
        DaliTiming d;
        d.row = static_cast<int>(i) + 1;
        // Input devices (IEC 62386-103) are addressed with 24-bit frames, control gear with 16.
        d.wide = dali2_access::builder_is_sensor(a[Acc_DeviceSensor]);
        d.query_ms = dali_query_ms(d.wide);
        d.wanted_ms = *send;
        t.dali_pass_ms += d.query_ms;
        queries.push_back({d.query_ms, d.wanted_ms});
        t.dali.push_back(d);
    }
    const std::vector<double> dali_periods = round_robin_periods(queries);
    for (std::size_t i = 0; i < t.dali.size(); ++i) t.dali[i].achieved_ms = dali_periods[i];
    t.dali_load = load_of(queries);
    return t;
}

LineTiming estimate_line_timing(const ProjectFiles& files, const TimingOptions& options) {
    const ParGen params = Load_ParGen(files.ParGen_File);
    ModbusTables modbus;
    Load_Modbus_Access(files.ModbusM_SetAccess_File, modbus);
    RuleTables rules;
    read_rule_tables(files.DALI2_Access_File, rules);
    return estimate_line_timing(params, modbus, rules, options);
}

std::vector<std::string> timing_warnings(const LineTiming& t, const StringTable& texts, std::size_t limit,
                                         bool dali) {
    std::vector<std::string> out;
    // Adds up to `limit` lines of one kind, then how many more.
    auto kind = [&](const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size() && i < limit; ++i) out.push_back(lines[i]);
        if (lines.size() > limit)
            out.push_back(
                fill_placeholders(texts[Warn_More], {whole(static_cast<long long>(lines.size() - limit))}));
    };
    std::vector<std::string> lines;
    for (const RequestTiming& r : t.requests)
        if (r.over_timeout)
            lines.push_back(fill_placeholders(texts[Warn_Over_Timeout],
                                              {texts[r.write ? Table_Write : Table_Read], whole(r.row),
                                               ms(r.transaction_ms), figure(t.line.timeout_ms, 0)}));
    kind(lines);
    lines.clear();
    for (const RequestTiming& r : t.requests)
        if (!r.write && !r.keeps())
            lines.push_back(fill_placeholders(texts[Warn_Slow_Read],
                                              {whole(r.row), figure(r.wanted_ms, 0), ms(r.achieved_ms)}));
    kind(lines);
    if (t.load > 1.0)
        out.push_back(fill_placeholders(texts[Warn_Overloaded], {percent(t.load)}));
    else if (t.load > Busy_Load)
        out.push_back(fill_placeholders(texts[Warn_Loaded], {percent(t.load)}));
    if (!dali) return out;
    lines.clear();
    for (const DaliTiming& d : t.dali)
        if (!d.keeps())
            lines.push_back(fill_placeholders(texts[Warn_Slow_Dali],
                                              {whole(d.row), figure(d.wanted_ms, 0), ms(d.achieved_ms)}));
    kind(lines);
    if (t.dali_load > 1.0)
        out.push_back(fill_placeholders(texts[Warn_Dali_Overloaded], {percent(t.dali_load)}));
    return out;
}

std::vector<std::string> timing_notes(const LineTiming& t, const StringTable& texts) {
    if (t.line.character_bits() < Modbus_Rule_Character_Bits) return {texts[Note_Ten_Bits]};
    return {};
}

std::string timing_status(const LineTiming& t, const StringTable& texts) {
    std::string s = fill_placeholders(texts[Status_Line],
                                      {figure(t.read_pass_ms / 1000, 2), t.line.text(), percent(t.load)});
    if (int n = t.slow_reads()) s += fill_placeholders(texts[Status_Slow], {whole(n)});
    if (int n = t.over_timeout()) s += fill_placeholders(texts[Status_Over_Timeout], {whole(n)});
    return s;
}

std::vector<std::string> timing_summary(const LineTiming& t, const StringTable& texts) {
    std::vector<std::string> out{timing_status(t, texts)};
    if (t.dead_slave != 0)
        out.push_back(
            fill_placeholders(texts[Summary_Dead_Slave],
                              {whole(t.dead_slave), figure(t.dead_pass_ms / 1000, 2), percent(t.dead_load)}));
    out.push_back(fill_placeholders(
        texts[Summary_Dali], {whole(static_cast<long long>(t.dali.size())), figure(t.dali_pass_ms / 1000, 2),
                              percent(t.dali_load), whole(t.slow_dali())}));
    return out;
}

namespace {

std::string response_assumption(const LineTiming& t) {
    std::string s = "the slave answers ";
    if (t.measured == 0) {
        s.append(ms(t.response_ms)).append(" ms after the request's silence");
        return s;
    }
    s.append("after the request's silence in the time a line test measured for ")
        .append(std::to_string(t.measured))
        .append(" requests, the others in ")
        .append(ms(t.response_ms))
        .append(" ms (the largest measured)");
    return s;
}

}  // namespace

std::vector<std::string> timing_assumptions(const LineTiming& t) {
    return {
        "Modbus RTU characters of 1 start bit, 8 data bits, " +
            std::string(t.line.parity ? "1 parity bit" : "no parity bit") + " and " +
            std::to_string(t.line.stop_bits) + " stop bit" + (t.line.stop_bits > 1 ? "s" : "") + ": " +
            std::to_string(t.line.character_bits()) + " bits, " + figure(t.line.character_ms(), 3) +
            " ms each",
        "every frame ends with a silence of 3.5 characters (1.75 ms above 19200 baud): " +
            figure(t.line.silence_ms(), 3) + " ms",
        response_assumption(t),
        "the converter waits the Cyclic Delay of " + ms(t.line.cyclic_delay_ms) + " ms after every request",
        "the requests sent are the enabled rows in use; a write with Poll Time 0 is sent only on change or "
        "command "
        "and is left out of the load",
        "due requests are served one at a time in turn (round-robin); the period a request gets is its "
        "average, a "
        "single poll may wait for one turn of every other request",
        "no retries; a dead slave's requests each wait the TimeOut of " + ms(t.line.timeout_ms) + " ms",
        "DALI: each enabled access rule is one query with its answer at 1200 bit/s: 16-bit forward frame " +
            ms(dali_query_ms(false)) + " ms, 24-bit (sensors) " + ms(dali_query_ms(true)) +
            " ms; a rule with Time Send 0 is not polled; other DALI traffic is not counted",
    };
}

TimingOptions timing_options_from_line_test(const std::string& json_text) {
    using nlohmann::json;
    const char* const not_one = "not the JSON of a line test (varnisto-cli linetest --json)";
    const json j = json::parse(json_text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("line") || !j["line"].is_object() ||
        !j.contains("rows") || !j["rows"].is_array())
        throw VarnistoError(not_one);
    // The line the test ran on, which the bytes of each transaction took their time on.
    const json& l = j["line"];
    SerialLine line;
    if (!l.contains("baud") || !l["baud"].is_number_unsigned() || !l.contains("parity") ||
        !l["parity"].is_string() || !l.contains("stop_bits") || !l["stop_bits"].is_number_integer())
        throw VarnistoError(not_one);
    line.baud = l["baud"].get<std::uint32_t>();
    line.parity = l["parity"].get<std::string>() != "N";
    line.stop_bits = l["stop_bits"].get<int>() == 2 ? 2 : 1;
    TimingOptions options;
    double largest = -1;
    for (const json& r : j["rows"]) {
        if (!r.is_object() || !r.contains("outcome") || r["outcome"] != "answered") continue;
        const auto number = [&](const char* key) { return r.contains(key) && r[key].is_number(); };
        if (!r.contains("table") || !r["table"].is_string() || !number("row") || !number("function") ||
            !number("count") || !number("response_ms"))
            throw VarnistoError(not_one);
        const std::string table = r["table"].get<std::string>();
        if (table != "modbus-read" && table != "modbus-write") throw VarnistoError(not_one);
        const int function = r["function"].get<int>();
        const int count = r["count"].get<int>();
        const int row = r["row"].get<int>();
        if (row < 1 || row > Modbus_Rule_Rows || function < 0 || function > 255 || count < 0 || count > 2000)
            throw VarnistoError(not_one);
        const FrameBytes bytes = frame_bytes(static_cast<std::uint8_t>(function), count);
        // What was measured ran from the request's first byte to the answer's last: the slave's
        // time is what the bytes and the request's silence leave.
        const double on_line = (bytes.request + bytes.response) * line.character_ms() + line.silence_ms();
        const double response = std::max(0.0, r["response_ms"].get<double>() - on_line);
        if (!std::isfinite(response) || response > 1e6) throw VarnistoError(not_one);
        options.measured_ms[{table == "modbus-write", row}] = response;
        largest = std::max(largest, response);
    }
    if (largest < 0)
        throw VarnistoError("no row of the line test was answered, so no response time was measured");
    options.response_ms = largest;
    return options;
}

std::string figure(double v, int decimals) {
    // to_chars, unlike printf, ignores the locale the program runs in.
    char buf[400];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}

}  // namespace varnisto
