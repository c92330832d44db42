// Random project files, built and decoded again: every record and every parameter the files
// hold comes back from the image unchanged. Seeded, so a failing round can be run again.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "image_fixtures.h"

using namespace varnisto;
using namespace varnisto::image;
using test::Attrs;

namespace {

using Rng = std::mt19937;

// The bound is inclusive: upto(rng, 7) gives 0 to 7.
std::uint32_t upto(Rng& rng, std::uint32_t last) {
    return std::uniform_int_distribution<std::uint32_t>(0, last)(rng);
}
// True about once in n draws. n must be at least 1, as 0 would wrap n - 1 to the largest 32-bit
// value.
bool one_in(Rng& rng, std::uint32_t n) { return upto(rng, n - 1) == 0; }
std::string text(std::uint32_t v) { return std::to_string(v); }
std::string yes_no(bool yes) { return yes ? "Y" : "N"; }

// A value spread over all the bytes of its field more often than a uniform draw would.
std::uint32_t wide(Rng& rng, std::uint32_t last) {
    // One draw in four gives the maximum, one in four a value that fits in a byte, and the other
    // half are uniform. The byte case ignores last, so callers must pass at least 255; the
    // smallest bound used here is 1023.
    switch (upto(rng, 3)) {
        case 0:
            return last;
        case 1:
            return upto(rng, 0xFF);
        default:
            return upto(rng, last);
    }
}

// The comparable parts of each record, in layout order.
std::array<std::uint32_t, 10> parts(const ModbusRequest& r) {
    return {r.Position, r.Bit,    r.PollTime, r.Slave_ID,   r.Modbus_Function,
            r.Address,  r.NPoint, r.MaxError, r.Byte_Count, r.Request_Flags};
}
std::array<std::uint32_t, 11> parts(const DaliRule& r) {
    return {r.Instance, r.Channel, r.Type,     r.Sensor,  r.Event,      r.Rule_Flags,
            r.TimeSend, r.TimeOut, r.Position, r.Command, r.Function_No};
}
// Value is compared by its bits, so a difference that float equality would hide, such as -0
// against 0, still counts.
std::array<std::uint32_t, 6> parts(const DaliFunction& f) {
    return {f.Next_Function,  f.Function_Code,
            f.Condition_Code, std::bit_cast<std::uint32_t>(f.Value),
            f.Channel_Code,   f.Val};
}

// Pairs a text as written to the project file with the code expected for it in the image.
struct Named {
    const char* text;
    std::uint8_t code;
};
constexpr Named read_types[] = {
    {"Coil Status", 1}, {"Input Status", 2}, {"Holding Register", 3}, {"Input Register", 4}};
// Sensor and gear codes overlap: 1 is both Push Button and Emergency Lamp. A rule's Type therefore
// has meaning only together with its Sensor part.
constexpr Named sensor_types[] = {{"Generic Input", 0},    {"Push Button", 1},  {"Absolute Input", 2},
                                  {"Occupancy Sensor", 3}, {"Light Sensor", 4}, {"Color Sensor", 5},
                                  {"Relative Input", 6}};
// The texts go into the file letter for letter, so the spelling "Alogen Lamp" is part of the data.
constexpr Named gear_types[] = {
    {"Fluorescent Lamp", 0}, {"Emergency Lamp", 1},  {"High Voltage Discharge", 2},
    {"Alogen Lamp", 3},      {"Dimmer", 4},          {"Converter", 5},
    {"Led Lamp", 6},         {"Actuator On Off", 7}, {"Color Control", 8},
    {"Sequencer", 9}};
// The codes jump from 4 to 17, so an entry's index cannot stand in for its code.
constexpr Named function_names[] = {{"Function Null", 0}, {"Multiplication", 1}, {"Division", 2},
                                    {"Addition", 3},      {"Subtraction", 4},    {"Set Out", 17},
                                    {"Dim Up", 18},       {"Dim Down", 19},      {"Toggle", 20},
                                    {"Ramp Start", 21},   {"Ramp Stop", 22}};
constexpr Named conditions[] = {
    {"No Condition", 0},          {"When Equal to Value", 1},   {"When Lower to Value", 2},
    {"When Greater to Value", 3}, {"AND Logic with Value", 4},  {"OR Logic with Value", 5},
    {"XOR Logic with Value", 6},  {"NAND Logic with Value", 7}, {"NOR Logic with Value", 8}};
// The file holds the index and the image holds the rate: index 3 gives 9600, index 7 gives 115200.
constexpr std::uint32_t baud_rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// N is deduced from the array, so a list can grow without a change here and the index stays inside
// it.
template <std::size_t N>
const Named& pick(Rng& rng, const Named (&list)[N]) {
    return list[upto(rng, N - 1)];
}

// One bit per point, rounded up to whole bytes: 9 points take 2. Only the low 8 bits are kept, so
// 2041 points give 256, stored as 0.
std::uint8_t coil_bytes(std::uint32_t npoint) { return static_cast<std::uint8_t>((npoint + 7) / 8); }
// Two bytes per register, again cut to 8 bits: 200 registers give 400, stored as 144.
std::uint8_t register_bytes(std::uint32_t npoint) { return static_cast<std::uint8_t>(2 * npoint); }

// One random configuration: the files' texts and what the image must hold for them.
struct Round {
    // These hold every row written to the files, including rows with Enable N. The requests and
    // taken_rules vectors below hold only the enabled ones, in the same relative order.
    std::vector<Attrs> reads, writes, functions, rules;
    std::string pargen, dali;
    std::vector<ModbusRequest> requests;
    std::vector<DaliRule> taken_rules;
    std::vector<DaliFunction> function_records;
    // Indexed by device number; entries that no device sets stay 0 and are compared too.
    std::array<std::uint16_t, Device_Flag_Entries> flags{};
    // Expected parameter values by the name the decoder reports, with addresses packed into one
    // number.
    std::map<std::string, std::uint32_t> fields;
};

// Draws the expected record first and then writes its fields out as text, so the file and the
// expectation come from the same values.
void add_read(Rng& rng, Round& r) {
    const Named& type = pick(rng, read_types);
    ModbusRequest q;
    q.Slave_ID = static_cast<std::uint8_t>(upto(rng, 255));
    q.Modbus_Function = type.code;
    q.Address = static_cast<std::uint16_t>(wide(rng, 0xFFFF));
    q.NPoint = static_cast<std::uint16_t>(wide(rng, 0xFFFF));
    q.PollTime = wide(rng, 0xFFFFFFFF);
    q.MaxError = wide(rng, 0xFFFFFFFF);
    q.Position = static_cast<std::uint16_t>(wide(rng, 0xFFFF));
    // Codes 1 and 2 are the bit types: they take a start bit and pack eight points to a byte.
    // Codes 3 and 4 keep Bit at 0 and count two bytes per point.
    const bool coils = type.code <= 2;
    q.Bit = coils ? static_cast<std::uint16_t>(wide(rng, 0xFFFF)) : 0;
    q.Byte_Count = coils ? coil_bytes(q.NPoint) : register_bytes(q.NPoint);
    const bool swap = one_in(rng, 2);
    q.Request_Flags = swap ? Request_Swap : 0;
    // About one row in eight is disabled. It still goes into the file, so the build has to skip it
    // without leaving a gap between the records.
    const bool taken = !one_in(rng, 8);
    r.reads.push_back({{"Enable", yes_no(taken)},
                       {"Slave_ID", text(q.Slave_ID)},
                       {"Type", type.text},
                       {"Address", text(q.Address)},
                       {"NPoint", text(q.NPoint)},
                       {"PollTime", text(q.PollTime)},
                       {"MaxError", text(q.MaxError)},
                       {"Position", text(q.Position)},
                       {"Bit", coils ? text(q.Bit) : ""},
                       {"Swap", yes_no(swap)},
                       {"Mnemonic", "r"}});
    if (taken) r.requests.push_back(q);
}

// Enabled writes are collected in a vector of their own, because the image lists them after the
// reads.
void add_write(Rng& rng, Round& r, std::vector<ModbusRequest>& writes) {
    const bool coils = one_in(rng, 2);
    ModbusRequest q;
    q.Slave_ID = static_cast<std::uint8_t>(upto(rng, 255));
    q.Address = static_cast<std::uint16_t>(wide(rng, 0xFFFF));
    // An NPoint of 1 is forced in a quarter of the rows, since it selects a different function and
    // would otherwise be rare.
    q.NPoint = static_cast<std::uint16_t>(one_in(rng, 4) ? 1 : wide(rng, 0xFFFF));
    // Exactly one point selects 5 or 6. Any other count selects 15 or 16, and that includes 0,
    // which the draw can produce.
    q.Modbus_Function = coils ? (q.NPoint == 1 ? 5 : 15) : (q.NPoint == 1 ? 6 : 16);
    q.PollTime = wide(rng, 0xFFFFFFFF);
    q.MaxError = wide(rng, 0xFFFFFFFF);
    q.Position = static_cast<std::uint16_t>(wide(rng, 0xFFFF));
    q.Bit = coils ? static_cast<std::uint16_t>(wide(rng, 0xFFFF)) : 0;
    q.Byte_Count = coils ? coil_bytes(q.NPoint) : register_bytes(q.NPoint);
    const bool on_change = one_in(rng, 2), on_cmd = one_in(rng, 2), swap = one_in(rng, 2);
    q.Request_Flags = static_cast<std::uint8_t>((on_change ? Request_OnChange : 0) |
                                                (on_cmd ? Request_OnCMD : 0) | (swap ? Request_Swap : 0));
    const bool taken = !one_in(rng, 8);
    r.writes.push_back({{"Enable", yes_no(taken)},
                        {"Slave_ID", text(q.Slave_ID)},
                        {"Type", coils ? "Coil Status" : "Holding Register"},
                        {"Address", text(q.Address)},
                        {"NPoint", text(q.NPoint)},
                        {"PollTime", text(q.PollTime)},
                        {"OnChange", yes_no(on_change)},
                        {"OnCMD", yes_no(on_cmd)},
                        {"MaxError", text(q.MaxError)},
                        {"Position", text(q.Position)},
                        {"Bit", coils ? text(q.Bit) : ""},
                        {"Swap", yes_no(swap)},
                        {"Mnemonic", "w"}});
    if (taken) writes.push_back(q);
}

void add_rule(Rng& rng, Round& r) {
    DaliRule d;
    d.Sensor = static_cast<std::uint8_t>(upto(rng, 1));
    // The Sensor draw has to come first, since it decides which list the type belongs to.
    const Named& type = d.Sensor ? pick(rng, sensor_types) : pick(rng, gear_types);
    d.Type = type.code;
    // The bounds keep each part inside its own bits of the rule key, so that decoding can separate
    // them again. Channel 63 fills bits 8 to 13; 64 would spill into the lowest Type bit. Event
    // 1023 ends at bit 28, just below Rule_Flags.
    d.Channel = static_cast<std::uint8_t>(upto(rng, 63));
    d.Instance = static_cast<std::uint8_t>(upto(rng, 31));
    d.Event = static_cast<std::uint16_t>(wide(rng, 1023));
    const bool two_bytes = one_in(rng, 2);
    // Only a sensor rule carries the two-byte flag. A Device row may still say NumBytes 2 in the
    // file, and its flag must come back as 0.
    d.Rule_Flags = d.Sensor && two_bytes ? 1 : 0;
    d.TimeSend = wide(rng, 0xFFFFFFFF);
    d.TimeOut = wide(rng, 0xFFFFFFFF);
    d.Position = static_cast<std::uint16_t>(wide(rng, 0xFFFF));
    d.Command = static_cast<std::uint8_t>(upto(rng, 255));
    d.Function_No = wide(rng, 0xFFFFFFFF);
    const bool taken = !one_in(rng, 8);
    // Function is written as a number followed by a name, such as "12 - f", and the record must
    // hold just the 12.
    r.rules.push_back({{"Enable", yes_no(taken)},
                       {"DeviceSensor", d.Sensor ? "Sensor" : "Device"},
                       {"Type", type.text},
                       {"ChannelNumber", text(d.Channel)},
                       {"Instance", text(d.Instance)},
                       {"Event", text(d.Event)},
                       {"Command", text(d.Command)},
                       {"TimeSend", text(d.TimeSend)},
                       {"TimeOut", text(d.TimeOut)},
                       {"Function", text(d.Function_No) + " - f"},
                       {"Position", text(d.Position)},
                       {"NumBytes", two_bytes ? "2" : "1"},
                       {"Mnemonic", "a"}});
    if (taken) r.taken_rules.push_back(d);
}

// Functions have no Enable column, so each row becomes a record and its place in the file decides
// its record number.
void add_function(Rng& rng, Round& r) {
    DaliFunction f;
    const Named& name = pick(rng, function_names);
    const Named& condition = pick(rng, conditions);
    f.Function_Code = name.code;
    f.Condition_Code = condition.code;
    // Nine significant digits give back the very float they were printed from.
    const float value = std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
    char value_text[32];
    std::snprintf(value_text, sizeof value_text, "%.9g", static_cast<double>(value));
    f.Value = value;
    std::string channel;
    // One code covers three kinds of target: 0 to 63 are channels, 64 to 79 groups, and 80 is
    // broadcast.
    switch (upto(rng, 2)) {
        case 0:
            f.Channel_Code = static_cast<std::uint8_t>(upto(rng, 63));
            channel = "DALI Channel " + text(f.Channel_Code);
            break;
        case 1:
            f.Channel_Code = static_cast<std::uint8_t>(64 + upto(rng, 15));
            // Groups count from 1 in the text, so code 64 is "DALI Group 1" and code 79 is "DALI
            // Group 16".
            channel = "DALI Group " + text(f.Channel_Code - 63u);
            break;
        default:
            f.Channel_Code = 80;
            channel = "DALI Broadcast";
    }
    f.Val = static_cast<std::uint8_t>(upto(rng, 255));
    f.Next_Function = static_cast<std::uint8_t>(upto(rng, 255));
    r.functions.push_back({{"Function", name.text},
                           {"Condition", condition.text},
                           {"Value", value_text},
                           {"Channel", channel},
                           {"Val", text(f.Val)},
                           {"Next_Function", text(f.Next_Function)},
                           {"Mnemonic", "f"}});
    r.function_records.push_back(f);
}

// Writes all 64 devices and builds the flag word expected for each. The options are drawn
// independently of the enable bit, so a disabled device must still keep its other flags.
void add_devices(Rng& rng, Round& r) {
    for (int n = 0; n < 64; ++n) {
        const std::string d = "DALI_ID_DEVICE_" + std::to_string(n);
        std::uint16_t flags = 0;
        const bool enabled = one_in(rng, 2), start_break = one_in(rng, 4), min_max = one_in(rng, 2);
        r.dali += "<" + d + ">" + (enabled ? "1" : "0") + "</" + d + ">";
        if (enabled) flags |= Device_Enabled;
        // The dimming element is written only for Start Break; a device without it must decode
        // with that flag clear.
        if (start_break) {
            r.dali += "<" + d + "_DIMMING_MODE>Start Break</" + d + "_DIMMING_MODE>";
            flags |= Device_Start_Break;
        }
        r.dali += "<" + d + "_MIN_MAN_VALUE>" + (min_max ? "1" : "0") + "</" + d + "_MIN_MAN_VALUE>";
        if (min_max) flags |= Device_Min_Max;
        // The two recall modes exclude each other, and None sets neither flag.
        const char* recall = "None";
        switch (upto(rng, 2)) {
            case 0:
                recall = "Recall Min-Max Level for Switch";
                flags |= Device_Recall_Min_Max;
                break;
            case 1:
                recall = "Recall Old Value Level for Switch";
                flags |= Device_Recall_Old_Value;
                break;
            default:
                break;
        }
        r.dali += "<" + d + "_RECALL_LEVEL>" + recall + "</" + d + "_RECALL_LEVEL>";
        r.flags[static_cast<std::size_t>(n)] = flags;
    }
}

// Writes each parameter as an element and records the value the image must hold, which for several
// of them differs from the number in the file.
void add_parameters(Rng& rng, Round& r) {
    auto el = [&](const std::string& name, std::uint32_t v) {
        r.pargen += "<" + name + ">" + text(v) + "</" + name + ">";
    };
    auto address = [&](const char* prefix, const char* field) {
        std::uint32_t packed = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = upto(rng, 255);
            el(prefix + std::to_string(i + 1), b);
            packed |= b << (8 * i);
        }
        r.fields[field] = packed;
    };
    address("MTCPs_IP", "IP_Address");
    address("MTCPs_SUB", "Subnet_Mask");
    el("MTCPs_EN_GAT", 1);
    address("MTCPs_GAT", "Gateway");
    const std::uint32_t port = wide(rng, 0xFFFF);
    el("DALI_CONSOLE_PORT", port);
    r.fields["Console_Port"] = port;
    const std::uint32_t switch_off = upto(rng, 1), timeout = wide(rng, 0xFFFFFFFF);
    el("DALI_SWITCH_OFF", switch_off);
    el("DALI_TIMEOUT", timeout);
    // The timeout element is written either way, but it counts only while the switch-off flag is
    // 1.
    r.fields["DALI_Timeout"] = switch_off ? timeout : 0;
    const std::uint32_t dali2 = upto(rng, 1);
    el("DALI_ENABLE_DALI_2", dali2);
    r.fields["DALI_Options"] = dali2 ? DALI_Options_DALI2 : 0;
    const std::uint32_t serial = upto(rng, 1);
    el("ModbusM_SERIAL", serial);
    // The sense is inverted: 0 in the file means RS232 and sets the field to 1.
    r.fields["Serial_Is_RS232"] = serial == 0 ? 1 : 0;
    const std::uint32_t baud = upto(rng, 7);
    el("ModbusM_BAUDRATE", baud);
    r.fields["Baud_Rate"] = baud_rates[baud];
    const std::uint32_t parity = upto(rng, 2), stop = upto(rng, 1);
    el("ModbusM_PARITY", parity);
    el("ModbusM_STOPBITS", stop);
    r.fields["Parity"] = parity;
    // The file's 0 and 1 are stored as 0 and 2.
    r.fields["Stop_Bits"] = stop == 1 ? 2 : 0;
    const std::uint32_t modbus_timeout = wide(rng, 0xFFFFFFFF), cyclic = wide(rng, 0xFFFFFFFF);
    el("ModbusM_TIMEOUT", modbus_timeout);
    el("ModbusM_CYCLIC", cyclic);
    r.fields["Modbus_Timeout"] = modbus_timeout;
    r.fields["Modbus_Cyclic_Delay"] = cyclic;
    const std::uint32_t map = upto(rng, 1);
    el("ModbusM_DALI_MAP", map);
    r.fields["Map_Flags"] = map;
}

Round random_round(Rng& rng) {
    Round r;
    // Each count may be 0, so empty tables are covered too.
    const std::uint32_t reads = upto(rng, 24), writes = upto(rng, 24), rules = upto(rng, 24),
                        functions = upto(rng, 24);
    std::vector<ModbusRequest> write_requests;
    for (std::uint32_t i = 0; i < reads; ++i) add_read(rng, r);
    for (std::uint32_t i = 0; i < writes; ++i) add_write(rng, r, write_requests);
    // Has to follow the read loop: the image holds all reads before the first write, whatever the
    // mix.
    r.requests.insert(r.requests.end(), write_requests.begin(), write_requests.end());
    for (std::uint32_t i = 0; i < rules; ++i) add_rule(rng, r);
    for (std::uint32_t i = 0; i < functions; ++i) add_function(rng, r);
    // The decoder lists functions up to the last record that is not zero.
    while (!r.function_records.empty() &&
           parts(r.function_records.back()) == decltype(parts(DaliFunction{})){})
        r.function_records.pop_back();
    add_devices(rng, r);
    add_parameters(rng, r);
    r.fields["Request_Count"] = static_cast<std::uint32_t>(r.requests.size());
    r.fields["Rule_Count"] = static_cast<std::uint32_t>(r.taken_rules.size());
    std::uint32_t end = 0;
    // One past the highest Position among the enabled rules, or 0 without any. The sum is 32 bits
    // wide, so Position 65535 gives 65536 and does not wrap to 0.
    for (const DaliRule& d : r.taken_rules) end = std::max<std::uint32_t>(end, d.Position + 1u);
    r.fields["Rule_Position_End"] = end;
    return r;
}

}  // namespace

TEST(RandomRecords, SurviveBuildAndDecodeUnchanged) {
    // The fixed seed repeats the same rounds on each run with the same standard library. Adding,
    // removing or reordering a draw changes every value drawn after it.
    Rng rng(23);
    for (int round = 0; round < 30; ++round) {
        // Adds the round number to each failure message, since the loop would otherwise not show
        // which round failed.
        SCOPED_TRACE("round " + std::to_string(round));
        const Round r = random_round(rng);
        test::TempDir dir;
        test::write_text(dir / "ParGen.xml", "<ParGen>" + r.pargen + "</ParGen><!--SW_VERSION = 1.101-->");
        test::write_text(dir / "DALI_Access.xml",
                         "<DALI_Access>" + r.dali + "</DALI_Access><!--SW_VERSION = 1.101-->");
        test::write_text(dir / "ModbusM_SetAccess.xml", test::modbus_file(r.reads, r.writes));
        test::write_text(dir / "DALI2_Access.xml", test::dali2_file(r.functions, r.rules));

        const BuildResult built = Build_Image(ImageFiles::in_folder(dir.path()));
        const ImageReport report = inspect_image(built.image);
        ASSERT_TRUE(report.valid());
        // The message is evaluated only when the check fails, so front is not called on an empty
        // list.
        EXPECT_TRUE(report.notes.empty()) << report.notes.front();

        // The counts must agree before the loop indexes both lists. The same holds for rules and
        // functions below.
        ASSERT_EQ(report.requests.size(), r.requests.size());
        for (std::size_t i = 0; i < r.requests.size(); ++i)
            EXPECT_EQ(parts(report.requests[i].request), parts(r.requests[i])) << "request record " << i;
        ASSERT_EQ(report.rules.size(), r.taken_rules.size());
        for (std::size_t i = 0; i < r.taken_rules.size(); ++i)
            EXPECT_EQ(parts(report.rules[i].rule), parts(r.taken_rules[i])) << "rule record " << i;
        ASSERT_EQ(report.functions.size(), r.function_records.size());
        for (std::size_t i = 0; i < r.function_records.size(); ++i) {
            // Function records are numbered from 1, so the first row of the file is record 1.
            EXPECT_EQ(report.functions[i].record, i + 1);
            EXPECT_EQ(parts(report.functions[i].function), parts(r.function_records[i]))
                << "function record " << i + 1;
        }
        EXPECT_EQ(report.device_flags, r.flags);
        // The report also lists fields that this test sets no expectation for, and those are
        // skipped. Counting the matches makes an expected field that the report lacks fail at the
        // end instead of going unnoticed.
        std::size_t compared = 0;
        for (const FieldValue& f : report.fields) {
            auto want = r.fields.find(f.name);
            if (want == r.fields.end()) continue;
            EXPECT_EQ(f.value, want->second) << f.name;
            ++compared;
        }
        EXPECT_EQ(compared, r.fields.size());
    }
}
