#include "image/image_recover.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/dali2_access_format.h"
#include "formats/dali_access_format.h"
#include "formats/modbus_format.h"
#include "formats/par_gen_format.h"
#include "image/image_inspect.h"
#include "lang/string_table.h"
#include "tables/conversions.h"

namespace varnisto::image {

namespace {

namespace d2 = dali2_access;
namespace mf = modbus_format;

std::string num(std::uint64_t v) { return std::to_string(v); }

// Entries of the parts no project file can hold (the open dialog's, whose From Image lists them).
constexpr int Text_Baud_Lost = 224;
constexpr int Text_Function_Past_Table = 225;
constexpr int Text_Function_Code_Lost = 226;
constexpr int Text_Condition_Code_Lost = 227;
constexpr int Text_Value_Lost = 228;
constexpr int Text_Read_Past_Table = 229;
constexpr int Text_Write_Past_Table = 230;
constexpr int Text_Request_Function_Lost = 231;

long long n(std::uint64_t v) { return static_cast<long long>(v); }

// A request's flags and Enable as its table holds them. (Assigning one-character literals
// here trips a false -Wrestrict of g++ 12 at -O3.)
const std::string& flag(bool on) {
    static const std::string yes("Y"), no("N");
    return on ? yes : no;
}
const std::string& cleared_enable() {
    static const std::string e(mf::Cleared_Enable);
    return e;
}

// The four bytes of an address field, leftmost of the dotted form first.
IpBytes address_bytes(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A float as the shortest decimal text the builder reads back as the same float.
std::optional<std::string> float_text(float v) {
    if (!std::isfinite(v)) return std::nullopt;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return std::nullopt;
    std::string text(buf, end);
    if (d2::builder_function_value(text, '.') != v ||
        std::signbit(d2::builder_function_value(text, '.')) != std::signbit(v))
        return std::nullopt;
    return text;
}

// Event / Value: the event whose list entry sets this value and condition, else the number.
std::optional<std::string> value_text(const DaliFunction& f) {
    for (const d2::EventText& e : d2::events) {
        if (static_cast<float>(e.value) == f.Value && !std::signbit(f.Value) &&
            e.condition == f.Condition_Code)
            return std::string(e.text);
    }
    return float_text(f.Value);
}

ParGen recover_par_gen(const ImageReport& r, std::vector<std::string>& lost, const StringTable& t) {
    ParGen p;
    p.MTCPs_IP = byte_texts(address_bytes(r.field(ParamField::IP_Address).value));
    p.MTCPs_SUB = byte_texts(address_bytes(r.field(ParamField::Subnet_Mask).value));
    const IpBytes gateway = address_bytes(r.field(ParamField::Gateway).value);
    // No gateway is stored as 255.255.255.255; its typed bytes are not kept.
    p.MTCPs_EN_GAT = gateway != Unused_Gateway;
    if (p.MTCPs_EN_GAT) p.MTCPs_GAT = byte_texts(gateway);

    const std::uint32_t serial = r.field(ParamField::Serial_Is_RS232).value;
    p.ModbusM_SERIAL =
        serial == Serial_List[Serial_RS232_Index].code ? Serial_RS232_Index : Serial_RS485_Index;

    const std::uint32_t baud = r.field(ParamField::Baud_Rate).value;
    auto item =
        std::find_if(Baud_List.begin(), Baud_List.end(), [&](const BaudItem& b) { return b.rate == baud; });
    if (item != Baud_List.end())
        p.ModbusM_BAUDRATE = static_cast<int>(item - Baud_List.begin());
    else
        lost.push_back(format_entry(t[Text_Baud_Lost], {n(baud)}));

    // An index outside a list is stored as its low 8 bits, so the code itself is the index.
    p.ModbusM_PARITY = static_cast<int>(r.field(ParamField::Parity).value);
    const std::uint32_t stop = r.field(ParamField::Stop_Bits).value;
    // Two stop bits (index 1) are stored as 2; a stored 1 comes from the index 257 only.
    p.ModbusM_STOPBITS = stop == StopBits_List[1].code ? 1 : stop == 1 ? 257 : static_cast<int>(stop);

    p.ModbusM_TIMEOUT = num(r.field(ParamField::Modbus_Timeout).value);
    p.ModbusM_CYCLIC = num(r.field(ParamField::Modbus_Cyclic_Delay).value);
    p.ModbusM_DALI_MAP = (r.field(ParamField::Map_Flags).value & Map_DALI_Devices) != 0;
    p.DALI_CONSOLE_PORT = num(r.field(ParamField::Console_Port).value);
    const std::uint32_t dali_timeout = r.field(ParamField::DALI_Timeout).value;
    // A time-out of 0 reads the same switched off; the typed time-out is then not kept.
    p.DALI_SWITCH_OFF = dali_timeout != 0;
    if (p.DALI_SWITCH_OFF) p.DALI_TIMEOUT = num(dali_timeout);
    p.DALI_ENABLE_DALI_2 = (r.field(ParamField::DALI_Options).value & DALI_Options_DALI2) != 0;
    return p;
}

void recover_devices(const ImageReport& r, DeviceTable& devices,
                     std::array<bool, DALI_Device_Count>& start_break) {
    for (int n = 0; n < DALI_Device_Count; ++n) {
        const std::uint16_t flags = r.device_flags[static_cast<std::size_t>(n)];
        DaliDevice& d = devices[static_cast<std::size_t>(n)];
        start_break[static_cast<std::size_t>(n)] = (flags & Device_Start_Break) != 0;
        d.Enabled = (flags & dali_access::Enabled_Flag) != 0;
        d.Min_Max_Value = (flags & dali_access::Min_Max_Flag) != 0;
        for (const dali_access::TextFlag& level : dali_access::recall_levels) {
            if (level.flag != 0 && (flags & level.flag)) {
                d.Recall_Level = level.text;
                break;
            }
        }
    }
}

void recover_rules(const ImageReport& r, RecoveredConfiguration& c) {
    const bool position_counted = r.field(ParamField::Rule_Position_End).value != 0;
    for (const InspectedRule& q : r.rules) {
        if (q.record >= c.rules.access.size()) break;
        DaliRule k = q.rule;
        const bool sensor = k.Sensor != 0;
        // Channel is added as 8 bits, so channel numbers past 63 carry into the Type bits: give
        // the carry back to the channel when the Type alone names no list item.
        const std::size_t types = sensor ? std::size(d2::sensor_types) : std::size(d2::gear_types);
        while (k.Type >= types && k.Channel < 192) {
            k.Type = static_cast<std::uint8_t>(k.Type - 1);
            k.Channel = static_cast<std::uint8_t>(k.Channel + 64);
        }
        AccessRule& a = c.rules.access[q.record];
        a.Enable = true;
        a[Acc_DeviceSensor] = text_of(d2::device_sensor, k.Sensor ? 1 : 0);
        a[Acc_Type] = text_of(
            sensor ? std::span<const TextCode>(d2::sensor_types) : std::span<const TextCode>(d2::gear_types),
            k.Type);
        a[Acc_ChannelNumber] = num(k.Channel);
        a[Acc_Instance] = num(k.Instance);
        a[Acc_Command] = num(k.Command);
        a[Acc_TimeSend] = num(k.TimeSend);
        a[Acc_TimeOut] = num(k.TimeOut);
        a[Acc_Function] = k.Function_No == 0 ? std::string(d2::Function_None)
                                             : d2::function_entry(static_cast<int>(k.Function_No), "");
        // A rule without a readable Position stores 0 and leaves Rule_Position_End alone; with no
        // end at all, no rule had one.
        a[Acc_Position] = position_counted || k.Position != 0 ? num(k.Position) : std::string();
        a[Acc_NumBytes] = sensor ? std::string(text_of(d2::num_bytes, k.Rule_Flags & 1)) : std::string();
        // The Event is added as 16 bits from bit 19: its high bits land in the flag bits that
        // Num Bytes does not give.
        std::uint16_t event = k.Event;
        event = static_cast<std::uint16_t>(event | ((k.Rule_Flags >> 1) << 11));
        if (!sensor && (k.Rule_Flags & 1)) event = static_cast<std::uint16_t>(event | (1u << 10));
        c.events.push_back(event);
        c.access_rules = static_cast<int>(q.record + 1);
    }
}

void recover_functions(const ImageReport& r, RecoveredConfiguration& c, const StringTable& t) {
    for (const InspectedFunction& q : r.functions) {
        const std::size_t row = q.record - 1;
        if (row >= c.rules.functions.size()) {
            c.lost.push_back(
                format_entry(t[Text_Function_Past_Table], {n(q.record), n(Function_Rule_Count)}));
            continue;
        }
        const DaliFunction& f = q.function;
        FunctionRule& out = c.rules.functions[row];
        out[Fun_Function] = text_of(d2::function_codes, f.Function_Code);
        if (out[Fun_Function].empty()) {
            c.lost.push_back(format_entry(t[Text_Function_Code_Lost], {n(q.record), n(f.Function_Code)}));
            out[Fun_Function] = text_of(d2::function_codes, 0);  // keeps the row in use
        }
        out[Fun_Condition] = text_of(d2::condition_codes, f.Condition_Code);
        if (out[Fun_Condition].empty()) {
            c.lost.push_back(format_entry(t[Text_Condition_Code_Lost], {n(q.record), n(f.Condition_Code)}));
        }
        if (auto v = value_text(f))
            out[Fun_Value] = *v;
        else
            c.lost.push_back(format_entry(t[Text_Value_Lost], {n(q.record)}));
        out[Fun_Channel] = d2::channel_name(f.Channel_Code);
        if (out[Fun_Channel].empty()) out[Fun_Channel] = std::string(d2::Channel_Words) + num(f.Channel_Code);
        out[Fun_Val] = num(f.Val);
        out[Fun_Next_Function] = num(f.Next_Function);
        c.function_rules = static_cast<int>(q.record);
    }
}

template <typename Rule>
bool add_row(std::vector<Rule>& table, int& count, const std::string& past_table, std::size_t record,
             std::vector<std::string>& lost) {
    if (static_cast<std::size_t>(count) < table.size()) return true;
    lost.push_back(format_entry(past_table, {n(record + 1), n(table.size())}));
    return false;
}

void recover_requests(const ImageReport& r, RecoveredConfiguration& c, const StringTable& t) {
    for (const InspectedRequest& q : r.requests) {
        const ModbusRequest& m = q.request;
        const std::uint8_t fn = m.Modbus_Function;
        const bool bits = mf::is_bit_function(fn);
        if (fn >= 1 && fn <= 4) {
            if (!add_row(c.modbus.read, c.read_requests, t[Text_Read_Past_Table], q.record, c.lost)) continue;
            ReadRule& row = c.modbus.read[static_cast<std::size_t>(c.read_requests++)];
            row[RdEnable] = cleared_enable();
            row[RdSlaveID] = num(m.Slave_ID);
            row[RdType] = q.type;
            row[RdAddress] = num(m.Address);
            row[RdNPoint] = num(m.NPoint);
            row[RdPollTime] = num(m.PollTime);
            row[RdMaxError] = num(m.MaxError);
            row[RdPosition] = num(m.Position);
            row[RdBit] = bits ? num(m.Bit) : std::string();
            row[RdSwap] = flag(m.Request_Flags & Request_Swap);
        } else if (fn == 5 || fn == 6 || fn == 15 || fn == 16) {
            if (!add_row(c.modbus.write, c.write_requests, t[Text_Write_Past_Table], q.record, c.lost))
                continue;
            WriteRule& row = c.modbus.write[static_cast<std::size_t>(c.write_requests++)];
            row[WrEnable] = cleared_enable();
            row[WrSlaveID] = num(m.Slave_ID);
            row[WrType] = q.type;
            row[WrAddress] = num(m.Address);
            row[WrNPoint] = num(m.NPoint);
            row[WrPollTime] = num(m.PollTime);
            row[WrOnChange] = flag(m.Request_Flags & Request_OnChange);
            row[WrOnCMD] = flag(m.Request_Flags & Request_OnCMD);
            row[WrMaxError] = num(m.MaxError);
            row[WrPosition] = num(m.Position);
            row[WrBit] = bits ? num(m.Bit) : std::string();
            row[WrSwap] = flag(m.Request_Flags & Request_Swap);
        } else {
            c.lost.push_back(format_entry(t[Text_Request_Function_Lost], {n(q.record + 1), n(fn)}));
        }
    }
}

// A writer's text parsed again, its version comment kept.

}  // namespace

RecoveredConfiguration recover_configuration(std::span<const std::uint8_t> image) {
    return recover_configuration(image, StringTable());
}

RecoveredConfiguration recover_configuration(std::span<const std::uint8_t> image, const StringTable& t) {
    RecoveredConfiguration c;
    const ImageReport r = inspect_image(image);
    if (!r.size_ok) {
        c.lost.push_back("not a configuration image: " + num(r.size) + " bytes");
        return c;
    }
    // Every ParGen.xml gives a baud rate of its list; 0 is what a build without the file leaves.
    if (r.field(ParamField::Baud_Rate).value != 0) c.par_gen = recover_par_gen(r, c.lost, t);
    recover_devices(r, c.devices, c.start_break);
    recover_rules(r, c);
    recover_functions(r, c, t);
    recover_requests(r, c, t);
    return c;
}

}  // namespace varnisto::image
