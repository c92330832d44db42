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
#include "image/image_fields.h"

namespace varnisto::image {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string hex(std::uint32_t v, int digits = 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

std::string float_text(float v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// A field's number as inspect writes it.
template <typename Def>
std::string shown(const Def& f, std::uint32_t v) {
    switch (f.base) {
        case Base::Hex:
            return hex(v);
        case Base::Hex_All:
            return hex(v, 2 * f.size);
        case Base::Dotted:
            return std::to_string(v & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) + "." +
                   std::to_string((v >> 16) & 0xFF) + "." + std::to_string(v >> 24);
        case Base::Real:
            return float_text(std::bit_cast<float>(v));
        case Base::Dec:
            break;
    }
    return std::to_string(v);
}

// The words of the set bits of a Flags field, "none" when none is set.
std::string flag_words(std::span<const FlagBit> bits, std::uint32_t v) {
    std::string s;
    for (const FlagBit& b : bits) {
        if (v & b.mask) s += (s.empty() ? "" : ", ") + std::string(b.words);
    }
    return s.empty() ? "none" : s;
}

// "<words> <value>" of a field of a decoded record, the words of its flags after it.
template <typename Handle, typename Record>
std::string item(const Record& r, Handle h) {
    const auto& f = def(h);
    const std::uint32_t v = value_of(r, f);
    std::string s = std::string(f.label) + " " + shown(f, v);
    if (!f.bits.empty()) s += " (" + flag_words(f.bits, v) + ")";
    return s;
}

// A coded field as "<text> (<code>)", or "unknown <words> (<code>)" when no list names it.
template <typename Handle, typename Record>
std::string coded(const Record& r, Handle h) {
    const auto& f = def(h);
    const std::string text = f.text(r);
    return (text.empty() ? "unknown " + std::string(f.label) : text) + " (" + shown(f, value_of(r, f)) + ")";
}

// The bytes of record `i` of a table.
Bytes record_bytes(Bytes b, std::size_t table, std::size_t size, std::size_t i) {
    return b.subspan(table + i * size, size);
}

bool all_zero(Bytes b, std::size_t from, std::size_t size) {
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(from),
                       b.begin() + static_cast<std::ptrdiff_t>(from + size),
                       [](std::uint8_t x) { return x == 0; });
}

// Counts the records after the ones in use that still hold something.
std::size_t stray_records(Bytes b, std::size_t offset, std::size_t record_size, std::size_t from,
                          std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i) n += !all_zero(b, offset + i * record_size, record_size);
    return n;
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

// Decoded values and JSON of one record: its fields in table order, each coded field's text
// after it and the bits of a Flags field as booleans.
template <typename Handle, typename Record>
void add_record_fields(nlohmann::ordered_json& j, const Record& r) {
    for (const auto& f : fields_of(Handle{})) {
        const std::uint32_t v = value_of(r, f);
        if (f.kind == Kind::Real)
            j[f.name] = json_float(std::bit_cast<float>(v));
        else
            j[f.name] = v;
        if (f.text) j[f.text_name] = f.text(r);
        for (const FlagBit& b : f.bits) j[b.name] = (v & b.mask) != 0;
    }
}

// The fields of a request's line, in the order it names them.
constexpr RequestField request_line[] = {
    RequestField::Modbus_Function, RequestField::Slave_ID, RequestField::Address,
    RequestField::NPoint,          RequestField::Position, RequestField::Bit,
    RequestField::PollTime,        RequestField::MaxError, RequestField::Byte_Count,
    RequestField::Request_Flags,
};

}  // namespace

const FieldValue& ImageReport::field(ParamField f) const {
    static const FieldValue none{};
    const auto i = static_cast<std::size_t>(f);
    return i < fields.size() ? fields[i] : none;
}

std::vector<std::string> device_flag_names(std::uint16_t flags) {
    std::vector<std::string> names;
    std::uint16_t known = 0;
    for (const FlagBit& b : def(DeviceField::Device_Flags).bits) {
        if (flags & b.mask) names.emplace_back(b.name);
        known = static_cast<std::uint16_t>(known | b.mask);
    }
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
        const std::uint32_t v = get(block, f);
        r.fields.push_back({f.name, f.offset, f.size, v, shown(f, v)});
    }
    r.stored_checksum = r.field(ParamField::Block_Checksum).value;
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
        ParamField field;
        std::uint32_t value;
    };
    for (Expected e : {Expected{ParamField::Request_Table_Addr, Request_Table_Addr},
                       Expected{ParamField::Rule_Table_Addr, Rule_Table_Addr},
                       Expected{ParamField::Function_Table_Addr, Function_Table_Addr},
                       Expected{ParamField::DALI_Section_Addr, DALI_Section_Addr}}) {
        const std::uint32_t v = r.field(e.field).value;
        if (v != e.value) {
            r.constants_ok = false;
            r.notes.push_back(std::string(name_of(e.field)) + " is " + hex(v) + " instead of " +
                              hex(e.value));
        }
    }

    std::uint32_t request_count = r.field(ParamField::Request_Count).value;
    if (request_count > Request_Records) {
        r.notes.push_back(std::string(name_of(ParamField::Request_Count)) + " " +
                          std::to_string(request_count) + " is more than the table's " +
                          std::to_string(Request_Records) + " records");
    }
    std::size_t requests = std::min<std::size_t>(request_count, Request_Records);
    for (std::size_t i = 0; i < requests; ++i) {
        ModbusRequest request;
        decode<RequestField>(record_bytes(b, Request_Table_Offset, Request_Record_Size, i), request);
        r.requests.push_back({i, request, modbus_format::type_of_function(request.Modbus_Function)});
    }
    if (std::size_t n =
            stray_records(b, Request_Table_Offset, Request_Record_Size, requests, Request_Records)) {
        r.notes.push_back(std::to_string(n) + " request records after the ones in use are not zero");
    }

    std::uint32_t rule_count = r.field(ParamField::Rule_Count).value;
    if (rule_count > Rule_Records) {
        r.notes.push_back(std::string(name_of(ParamField::Rule_Count)) + " " + std::to_string(rule_count) +
                          " is more than the table's " + std::to_string(Rule_Records) + " records");
    }
    std::size_t rules = std::min<std::size_t>(rule_count, Rule_Records);
    for (std::size_t i = 0; i < rules; ++i) {
        const Bytes record = record_bytes(b, Rule_Table_Offset, Rule_Record_Size, i);
        InspectedRule rule{i, get(record, RuleField::Rule_Key), {}};
        decode<RuleField>(record, rule.rule);
        r.rules.push_back(rule);
    }
    if (std::size_t n = stray_records(b, Rule_Table_Offset, Rule_Record_Size, rules, Rule_Records)) {
        r.notes.push_back(std::to_string(n) + " rule records after the ones in use are not zero");
    }

    if (!all_zero(b, Function_Table_Offset, Function_Record_Size))
        r.notes.push_back("function record 0 is not zero");
    std::size_t last = 0;
    for (std::size_t i = 1; i < Function_Records; ++i) {
        if (!all_zero(b, Function_Table_Offset + i * Function_Record_Size, Function_Record_Size)) last = i;
    }
    for (std::size_t i = 1; i <= last; ++i) {
        InspectedFunction f{i, {}};
        decode<FunctionField>(record_bytes(b, Function_Table_Offset, Function_Record_Size, i), f.function);
        r.functions.push_back(f);
    }

    const Bytes section = b.subspan(DALI_Section_Offset, DALI_Section_Size);
    if (get(section, DaliField::Reserved) != 0)
        r.notes.push_back("the reserved word of the DALI device section is not zero");
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
        r.device_flags[n] = static_cast<std::uint16_t>(get(
            record_bytes(section, Device_Record_Offset, Device_Record_Size, n), DeviceField::Device_Flags));
        if (n >= Device_Short_Addresses && r.device_flags[n] != 0) {
            r.notes.push_back("device flag entry " + std::to_string(n) +
                              " (not a short address) is not zero");
        }
    }
    const std::size_t fill = Device_Record_Offset + Device_Record_Size * Device_Flag_Entries;
    if (!all_zero(section, fill, DALI_Section_Size - fill)) {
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
    const auto table = block_fields();
    for (std::size_t i = 0; i < r.fields.size() && i < table.size(); ++i) {
        const FieldValue& f = r.fields[i];
        os << "  " << f.name << std::string(f.name.size() < 22 ? 22 - f.name.size() : 1, ' ') << f.shown;
        for (const FlagBit& bit : table[i].bits) {
            if (f.value & bit.mask) os << " (" << bit.words << ")";
        }
        os << "\n";
    }

    os << "\nModbus requests in use: " << r.requests.size() << "\n";
    for (const InspectedRequest& q : r.requests) {
        os << "  #" << q.record << ":";
        const char* separator = " ";
        for (RequestField h : request_line) {
            os << separator << item(q.request, h);
            separator = ", ";
        }
        os << "\n";
    }

    os << "\nDALI-2 rules in use: " << r.rules.size() << "\n";
    for (const InspectedRule& q : r.rules) {
        using F = RuleField;
        const DaliRule& d = q.rule;
        const std::string type = def(F::Type).text(d);
        std::string_view event =
            d.Event < 256 ? text_of(dali2_access::rule_events, static_cast<std::uint8_t>(d.Event)) : "";
        os << "  #" << q.record << ": " << def(F::Rule_Key).label << " " << shown(def(F::Rule_Key), q.key)
           << " (" << (d.Sensor ? "sensor" : "device") << ", " << item(d, F::Type);
        if (!type.empty()) os << " " << type;
        os << ", " << item(d, F::Channel) << ", " << item(d, F::Instance) << ", " << item(d, F::Event);
        if (!event.empty()) os << " " << event;
        os << ", " << item(d, F::Rule_Flags) << "), " << item(d, F::TimeSend) << ", " << item(d, F::TimeOut)
           << ", " << item(d, F::Position) << ", " << item(d, F::Command) << ", " << item(d, F::Function_No)
           << "\n";
    }

    os << "\nDALI-2 functions in use: " << r.functions.size() << "\n";
    for (const InspectedFunction& q : r.functions) {
        using F = FunctionField;
        const DaliFunction& f = q.function;
        os << "  #" << q.record << ": " << coded(f, F::Function_Code) << ", " << coded(f, F::Condition_Code)
           << ", " << item(f, F::Value) << ", " << coded(f, F::Channel_Code) << ", " << item(f, F::Val)
           << ", " << item(f, F::Next_Function) << "\n";
    }

    std::size_t enabled = 0;
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n)
        enabled += (r.device_flags[n] & Device_Enabled) != 0;
    os << "\nDALI devices enabled: " << enabled << "\n";
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
        if (r.device_flags[n] == 0) continue;
        os << "  device " << n << ": " << shown(def(DeviceField::Device_Flags), r.device_flags[n]);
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
    const auto table = block_fields();
    for (std::size_t i = 0; i < r.fields.size() && i < table.size(); ++i) {
        const FieldValue& f = r.fields[i];
        if (table[i].kind == Kind::Dotted)
            parameters[f.name] = f.shown;
        else
            parameters[f.name] = f.value;
    }

    Json& requests = j["requests"] = Json::array();
    for (const InspectedRequest& q : r.requests) {
        Json o = {{"record", q.record}};
        add_record_fields<RequestField>(o, q.request);
        requests.push_back(std::move(o));
    }

    Json& rules = j["rules"] = Json::array();
    for (const InspectedRule& q : r.rules) {
        Json o = {{"record", q.record}};
        add_record_fields<RuleField>(o, q.rule);
        rules.push_back(std::move(o));
    }

    Json& functions = j["functions"] = Json::array();
    for (const InspectedFunction& q : r.functions) {
        Json o = {{"record", q.record}};
        add_record_fields<FunctionField>(o, q.function);
        functions.push_back(std::move(o));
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
