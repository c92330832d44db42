#include "image/image_inspect.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "formats/dali2_access_format.h"
#include "formats/modbus_format.h"

namespace varnisto::image {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string hex(std::uint32_t v, int digits = 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

std::string dotted(Bytes b, std::size_t at) {
    return std::to_string(b[at]) + "." + std::to_string(b[at + 1]) + "." + std::to_string(b[at + 2]) + "." +
           std::to_string(b[at + 3]);
}

bool is_address_field(std::string_view name) { return name.ends_with("_Addr"); }
bool is_dotted_field(std::string_view name) {
    return name == "IP_Address" || name == "Subnet_Mask" || name == "Gateway";
}

std::string float_text(float v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

ModbusRequest decode_request(Bytes b, std::size_t at) {
    ModbusRequest r;
    r.Position = read_u16(b, at + 0);
    r.Bit = read_u16(b, at + 2);
    r.PollTime = read_u32(b, at + 4);
    r.Slave_ID = b[at + 8];
    r.Modbus_Function = b[at + 9];
    r.Address = read_u16(b, at + 10);
    r.NPoint = read_u16(b, at + 12);
    r.MaxError = read_u32(b, at + 24);
    r.Byte_Count = b[at + 30];
    r.Request_Flags = b[at + 31];
    return r;
}

InspectedRule decode_rule(Bytes b, std::size_t record) {
    std::size_t at = Rule_Table_Offset + record * Rule_Record_Size;
    InspectedRule r;
    r.record = record;
    r.key = read_u32(b, at);
    r.rule.Instance = static_cast<std::uint8_t>(r.key & 0xFF);
    r.rule.Channel = static_cast<std::uint8_t>((r.key >> 8) & 0x3F);
    r.rule.Type = static_cast<std::uint8_t>((r.key >> 14) & 0x0F);
    r.rule.Sensor = static_cast<std::uint8_t>((r.key >> 18) & 0x01);
    r.rule.Event = static_cast<std::uint16_t>((r.key >> 19) & 0x3FF);
    r.rule.Rule_Flags = static_cast<std::uint8_t>((r.key >> 29) & 0x07);
    r.rule.TimeSend = read_u32(b, at + 4);
    r.rule.TimeOut = read_u32(b, at + 8);
    r.rule.Position = read_u16(b, at + 12);
    r.rule.Command = b[at + 14];
    r.rule.Function_No = read_u32(b, at + 16);
    return r;
}

DaliFunction decode_function(Bytes b, std::size_t record) {
    std::size_t at = Function_Table_Offset + record * Function_Record_Size;
    DaliFunction f;
    f.Next_Function = b[at + 0];
    f.Function_Code = b[at + 1];
    f.Condition_Code = b[at + 2];
    f.Value = std::bit_cast<float>(read_u32(b, at + 4));
    f.Channel_Code = b[at + 8];
    f.Val = b[at + 9];
    return f;
}

bool all_zero(Bytes b, std::size_t from, std::size_t size) {
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(from),
                       b.begin() + static_cast<std::ptrdiff_t>(from + size),
                       [](std::uint8_t x) { return x == 0; });
}

std::uint32_t field(const ImageReport& r, std::string_view name) {
    for (const FieldValue& f : r.fields) {
        if (f.name == name) return f.value;
    }
    return 0;
}

// Counts the records after the ones in use that still hold something.
std::size_t stray_records(Bytes b, std::size_t offset, std::size_t record_size, std::size_t from,
                          std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i) n += !all_zero(b, offset + i * record_size, record_size);
    return n;
}

std::string flag_list(std::uint8_t flags) {
    std::string s;
    auto add = [&](const char* w) { s += s.empty() ? w : std::string(", ") + w; };
    if (flags & Request_OnChange) add("on change");
    if (flags & Request_Swap) add("swap");
    if (flags & Request_OnCMD) add("on command");
    return s.empty() ? "none" : s;
}

using dali2_access::channel_name;
using dali2_access::condition_codes;
using dali2_access::function_codes;

std::string_view type_name(const DaliRule& r) {
    return r.Sensor ? text_of(dali2_access::sensor_types, r.Type) : text_of(dali2_access::gear_types, r.Type);
}

// Minimal JSON writing: the report holds only numbers, booleans, plain texts and arrays.
// A float as the shortest decimal text that reads back as the same float (2.5, not
// 2.5000000001); null when it is not a number.
nlohmann::ordered_json json_float(float v) {
    if (!std::isfinite(v)) return nullptr;
    const std::string text = float_text(v);
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);  // not strtod: no locale
    return d;
}

// Compact, one object per line; bytes of a file name that are not UTF-8 become U+FFFD.
std::string dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::vector<std::string> device_flag_names(std::uint16_t flags) {
    std::vector<std::string> names;
    if (flags & Device_Enabled) names.emplace_back("enabled");
    if (flags & Device_Start_Break) names.emplace_back("start_break");
    if (flags & Device_Min_Max) names.emplace_back("min_max");
    if (flags & Device_Recall_Min_Max) names.emplace_back("recall_min_max");
    if (flags & Device_Recall_Old_Value) names.emplace_back("recall_old_value");
    std::uint16_t known = Device_Enabled | Device_Start_Break | Device_Min_Max | Device_Recall_Min_Max |
                          Device_Recall_Old_Value;
    if (flags & ~known) names.push_back("unknown " + hex(static_cast<std::uint16_t>(flags & ~known), 4));
    return names;
}

ImageReport inspect_image(Bytes b) {
    ImageReport r;
    r.size = b.size();
    r.size_ok = b.size() == Image_Size;
    if (!r.size_ok) return r;

    Bytes block = b.subspan(Parameter_Block_Offset, Parameter_Block_Size);
    for (const BlockField& f : block_fields()) {
        FieldValue v{f.name, f.offset, f.size, 0, {}};
        v.value = f.size == 1   ? block[f.offset]
                  : f.size == 2 ? read_u16(block, f.offset)
                                : read_u32(block, f.offset);
        if (is_dotted_field(f.name))
            v.shown = dotted(block, f.offset);
        else if (is_address_field(f.name) || v.name == "Block_Checksum")
            v.shown = hex(v.value);
        else if (v.name == "DALI_Options")
            v.shown = hex(v.value, 8);
        else
            v.shown = std::to_string(v.value);
        r.fields.push_back(std::move(v));
    }
    r.stored_checksum = field(r, "Block_Checksum");
    r.computed_checksum = Block_Checksum(block);
    r.checksum_ok = r.stored_checksum == r.computed_checksum;

    r.constants_ok = true;
    for (const BlockConstant& c : block_constants()) {
        std::uint32_t v = c.size == 1   ? block[c.offset]
                          : c.size == 2 ? read_u16(block, c.offset)
                                        : read_u32(block, c.offset);
        if (v != c.value) {
            r.constants_ok = false;
            r.notes.push_back("parameter block offset " + std::to_string(c.offset) + " holds " +
                              std::to_string(v) + " instead of the constant " + std::to_string(c.value));
        }
    }
    struct Expected {
        const char* name;
        std::uint32_t value;
    };
    for (Expected e :
         {Expected{"Request_Table_Addr", Request_Table_Addr}, Expected{"Rule_Table_Addr", Rule_Table_Addr},
          Expected{"Function_Table_Addr", Function_Table_Addr},
          Expected{"DALI_Section_Addr", DALI_Section_Addr}}) {
        if (field(r, e.name) != e.value) {
            r.constants_ok = false;
            r.notes.push_back(std::string(e.name) + " is " + hex(field(r, e.name)) + " instead of " +
                              hex(e.value));
        }
    }

    std::uint32_t request_count = field(r, "Request_Count");
    if (request_count > Request_Records) {
        r.notes.push_back("Request_Count " + std::to_string(request_count) + " is more than the table's " +
                          std::to_string(Request_Records) + " records");
    }
    std::size_t requests = std::min<std::size_t>(request_count, Request_Records);
    for (std::size_t i = 0; i < requests; ++i) {
        const ModbusRequest request = decode_request(b, Request_Table_Offset + i * Request_Record_Size);
        r.requests.push_back({i, request, modbus_format::type_of_function(request.Modbus_Function)});
    }
    if (std::size_t n =
            stray_records(b, Request_Table_Offset, Request_Record_Size, requests, Request_Records)) {
        r.notes.push_back(std::to_string(n) + " request records after the ones in use are not zero");
    }

    std::uint32_t rule_count = field(r, "Rule_Count");
    if (rule_count > Rule_Records) {
        r.notes.push_back("Rule_Count " + std::to_string(rule_count) + " is more than the table's " +
                          std::to_string(Rule_Records) + " records");
    }
    std::size_t rules = std::min<std::size_t>(rule_count, Rule_Records);
    for (std::size_t i = 0; i < rules; ++i) r.rules.push_back(decode_rule(b, i));
    if (std::size_t n = stray_records(b, Rule_Table_Offset, Rule_Record_Size, rules, Rule_Records)) {
        r.notes.push_back(std::to_string(n) + " rule records after the ones in use are not zero");
    }

    if (!all_zero(b, Function_Table_Offset, Function_Record_Size))
        r.notes.push_back("function record 0 is not zero");
    std::size_t last = 0;
    for (std::size_t i = 1; i < Function_Records; ++i) {
        if (!all_zero(b, Function_Table_Offset + i * Function_Record_Size, Function_Record_Size)) last = i;
    }
    for (std::size_t i = 1; i <= last; ++i) r.functions.push_back({i, decode_function(b, i)});

    if (!all_zero(b, DALI_Section_Offset, 4))
        r.notes.push_back("the reserved word of the DALI device section is not zero");
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
        r.device_flags[n] = read_u16(b, DALI_Section_Offset + 4 + 2 * n);
        if (n >= Device_Short_Addresses && r.device_flags[n] != 0) {
            r.notes.push_back("device flag entry " + std::to_string(n) +
                              " (not a short address) is not zero");
        }
    }
    std::size_t fill = 4 + 2 * Device_Flag_Entries;
    if (!all_zero(b, DALI_Section_Offset + fill, DALI_Section_Size - fill)) {
        r.notes.push_back("the fill at the end of the DALI device section is not zero");
    }
    return r;
}

std::string report_text(const ImageReport& r, const std::string& source) {
    std::ostringstream os;
    os << "File: " << source << "\n";
    if (!r.size_ok) {
        os << "Size: " << r.size << " bytes: NOT a configuration image, which is always " << Image_Size
           << " bytes long\n";
        return os.str();
    }
    os << "Size: " << r.size << " bytes\n";
    os << "Checksum: stored " << hex(r.stored_checksum) << ", computed " << hex(r.computed_checksum)
       << (r.checksum_ok ? " (matches)" : " (DOES NOT MATCH)") << "\n";
    os << "Constants: "
       << (r.constants_ok ? "as a build writes them" : "NOT as a build writes them, see the notes") << "\n";

    os << "\nParameter block:\n";
    for (const FieldValue& f : r.fields) {
        os << "  " << f.name << std::string(f.name.size() < 22 ? 22 - f.name.size() : 1, ' ') << f.shown;
        if (f.name == "DALI_Options" && (f.value & DALI_Options_DALI2)) os << " (DALI-2 enabled)";
        if (f.name == "Map_Flags" && (f.value & Map_DALI_Devices)) os << " (DALI devices mapped)";
        os << "\n";
    }

    os << "\nModbus requests in use: " << r.requests.size() << "\n";
    for (const InspectedRequest& q : r.requests) {
        const ModbusRequest& m = q.request;
        os << "  #" << q.record << ": function " << int{m.Modbus_Function} << ", slave " << int{m.Slave_ID}
           << ", address " << m.Address << ", points " << m.NPoint << ", position " << m.Position << ", bit "
           << m.Bit << ", poll time " << m.PollTime << ", max error " << m.MaxError << ", bytes "
           << int{m.Byte_Count} << ", flags " << hex(m.Request_Flags, 2) << " (" << flag_list(m.Request_Flags)
           << ")\n";
    }

    os << "\nDALI-2 rules in use: " << r.rules.size() << "\n";
    for (const InspectedRule& q : r.rules) {
        const DaliRule& d = q.rule;
        std::string_view type = type_name(d);
        std::string_view event =
            d.Event < 256 ? text_of(dali2_access::rule_events, static_cast<std::uint8_t>(d.Event)) : "";
        os << "  #" << q.record << ": key " << hex(q.key, 8) << " (" << (d.Sensor ? "sensor" : "device")
           << ", type " << int{d.Type};
        if (!type.empty()) os << " " << type;
        os << ", channel " << int{d.Channel} << ", instance " << int{d.Instance} << ", event " << d.Event;
        if (!event.empty()) os << " " << event;
        os << ", flag " << int{d.Rule_Flags} << "), time send " << d.TimeSend << ", time-out " << d.TimeOut
           << ", position " << d.Position << ", command " << int{d.Command} << ", function " << d.Function_No
           << "\n";
    }

    os << "\nDALI-2 functions in use: " << r.functions.size() << "\n";
    for (const InspectedFunction& q : r.functions) {
        const DaliFunction& f = q.function;
        std::string_view fn = text_of(function_codes, f.Function_Code);
        std::string_view cond = text_of(condition_codes, f.Condition_Code);
        std::string channel = channel_name(f.Channel_Code);
        os << "  #" << q.record << ": " << (fn.empty() ? "unknown function" : fn) << " ("
           << int{f.Function_Code} << "), " << (cond.empty() ? "unknown condition" : cond) << " ("
           << int{f.Condition_Code} << "), value " << float_text(f.Value) << ", "
           << (channel.empty() ? "unknown channel" : channel) << " (" << int{f.Channel_Code} << "), val "
           << int{f.Val} << ", next " << int{f.Next_Function} << "\n";
    }

    std::size_t enabled = 0;
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n)
        enabled += (r.device_flags[n] & Device_Enabled) != 0;
    os << "\nDALI devices enabled: " << enabled << "\n";
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
        if (r.device_flags[n] == 0) continue;
        os << "  device " << n << ": " << hex(r.device_flags[n], 4);
        std::vector<std::string> names = device_flag_names(r.device_flags[n]);
        for (std::size_t i = 0; i < names.size(); ++i) os << (i ? ", " : " ") << names[i];
        os << "\n";
    }

    if (!r.notes.empty()) {
        os << "\nNotes:\n";
        for (const std::string& n : r.notes) os << "  " << n << "\n";
    }
    return os.str();
}

std::string report_json(const ImageReport& r, const std::string& source) {
    using Json = nlohmann::ordered_json;
    Json j;
    j["file"] = source;
    j["size"] = r.size;
    j["size_ok"] = r.size_ok;
    if (!r.size_ok) {
        j["expected_size"] = Image_Size;
        return dump(j);
    }
    j["checksum"] = {{"stored", r.stored_checksum}, {"computed", r.computed_checksum}, {"ok", r.checksum_ok}};
    j["constants_ok"] = r.constants_ok;

    Json& parameters = j["parameters"] = Json::object();
    for (const FieldValue& f : r.fields) {
        if (is_dotted_field(f.name))
            parameters[f.name] = f.shown;
        else
            parameters[f.name] = f.value;
    }

    Json& requests = j["requests"] = Json::array();
    for (const InspectedRequest& q : r.requests) {
        const ModbusRequest& m = q.request;
        requests.push_back({{"record", q.record},
                            {"Position", m.Position},
                            {"Bit", m.Bit},
                            {"PollTime", m.PollTime},
                            {"Slave_ID", int{m.Slave_ID}},
                            {"Modbus_Function", int{m.Modbus_Function}},
                            {"Address", m.Address},
                            {"NPoint", m.NPoint},
                            {"MaxError", m.MaxError},
                            {"Byte_Count", int{m.Byte_Count}},
                            {"Request_Flags", int{m.Request_Flags}},
                            {"OnChange", (m.Request_Flags & Request_OnChange) != 0},
                            {"Swap", (m.Request_Flags & Request_Swap) != 0},
                            {"OnCMD", (m.Request_Flags & Request_OnCMD) != 0}});
    }

    Json& rules = j["rules"] = Json::array();
    for (const InspectedRule& q : r.rules) {
        const DaliRule& d = q.rule;
        rules.push_back({{"record", q.record},
                         {"Rule_Key", q.key},
                         {"Instance", int{d.Instance}},
                         {"Channel", int{d.Channel}},
                         {"Type", int{d.Type}},
                         {"Type_Name", std::string(type_name(d))},
                         {"Sensor", int{d.Sensor}},
                         {"Event", d.Event},
                         {"Rule_Flags", int{d.Rule_Flags}},
                         {"TimeSend", d.TimeSend},
                         {"TimeOut", d.TimeOut},
                         {"Position", d.Position},
                         {"Command", int{d.Command}},
                         {"Function_No", d.Function_No}});
    }

    Json& functions = j["functions"] = Json::array();
    for (const InspectedFunction& q : r.functions) {
        const DaliFunction& f = q.function;
        functions.push_back({{"record", q.record},
                             {"Next_Function", int{f.Next_Function}},
                             {"Function_Code", int{f.Function_Code}},
                             {"Function", std::string(text_of(function_codes, f.Function_Code))},
                             {"Condition_Code", int{f.Condition_Code}},
                             {"Condition", std::string(text_of(condition_codes, f.Condition_Code))},
                             {"Value", json_float(f.Value)},
                             {"Channel_Code", int{f.Channel_Code}},
                             {"Channel", channel_name(f.Channel_Code)},
                             {"Val", int{f.Val}}});
    }

    Json& devices = j["devices"] = Json::array();
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
        if (r.device_flags[n] == 0) continue;
        devices.push_back(
            {{"entry", n}, {"flags", r.device_flags[n]}, {"names", device_flag_names(r.device_flags[n])}});
    }
    j["notes"] = r.notes;
    return dump(j);
}

}  // namespace varnisto::image
