#include "image/image_builder.h"

#include "image/image_codes.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/shared_state.h"
#include "tables/conversions.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/int_text.h"
#include "util/text.h"
#include "util/xml.h"

namespace varnisto::image {

namespace {

namespace fs = std::filesystem;

// Keeps the low bits of an integer that fit the field type.
template <typename T>
T low_bits(std::int64_t v) {
    return static_cast<T>(static_cast<std::uint64_t>(v));
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A project file is read only when it is there; anything else that gets in the way (a folder
// of that name, no right to look) is left for the reader to report.
bool present(const fs::path& file) {
    std::error_code ec;
    return fs::status(file, ec).type() != fs::file_type::not_found;
}

// Where in a table file a value is read, for the messages that stop the build.
struct RowPlace {
    const std::string& file;
    const char* section;
    std::size_t row;  // 1-based position among the section's elements
};

[[noreturn]] void stop(const RowPlace& at, const std::string& what) {
    throw VarnistoError(quoted(at.file) + ": " + at.section + " row " + std::to_string(at.row) + ": " + what);
}

[[noreturn]] void missing_element(const std::string& file, const char* name, const char* parent) {
    std::string where = parent ? std::string(" in ") + quoted(parent) : std::string(" at the top level");
    throw VarnistoError(quoted(file) + ": the element " + quoted(name) + " is missing" + where);
}

// The attributes of one row that the builder reads, found in a single pass. Rows carry their
// attributes in the writer's order, so each one is normally the next name of `Names`; any
// order works. The first attribute of a name counts, as with a look-up by name.
// Equality of two C strings, inline: attribute names are short and compared often.
inline bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

template <typename Names>
class Row {
public:
    using Name = typename Names::Name;

    explicit Row(pugi::xml_node row) {
        constexpr std::size_t n = std::size(Names::names);
        std::size_t next = 0;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            std::size_t k = next < n && same_name(Names::names[next], name) ? next : n;
            for (std::size_t i = 0; k == n && i < n; ++i) {
                if (same_name(Names::names[i], name)) k = i;
            }
            if (k == n) continue;
            if (!found_[k]) found_[k] = a;
            next = k + 1;
        }
    }
    // The attribute, null when the row has none of that name.
    pugi::xml_attribute attribute(Name k) const { return found_[k]; }
    // Its text, the empty text when it is missing.
    std::string_view text(Name k) const { return found_[k].value(); }
    static const char* name(Name k) { return Names::names[k]; }

private:
    std::array<pugi::xml_attribute, std::size(Names::names)> found_{};
};

struct RequestNames {
    enum Name { Enable, Slave_ID, Type, Address, NPoint, PollTime, OnChange, OnCMD, MaxError, Position, Bit, Swap, Mnemonic };
    static constexpr const char* names[] = {"Enable",  "Slave_ID", "Type",     "Address",  "NPoint",
                                            "PollTime", "OnChange", "OnCMD",   "MaxError", "Position",
                                            "Bit",      "Swap",     "Mnemonic"};
};

struct RuleNames {
    enum Name { Enable, DeviceSensor, Type, ChannelNumber, Instance, Command, TimeSend, TimeOut, Function, Position,
                NumBytes, Mnemonic, Event };
    static constexpr const char* names[] = {"Enable",   "DeviceSensor", "Type",     "ChannelNumber", "Instance",
                                            "Command",  "TimeSend",     "TimeOut",  "Function",      "Position",
                                            "NumBytes", "Mnemonic",     "Event"};
};

struct FunctionNames {
    enum Name { Function, Condition, Value, Channel, Val, Next_Function, Mnemonic };
    static constexpr const char* names[] = {"Function", "Condition",     "Value",   "Channel",
                                            "Val",      "Next_Function", "Mnemonic"};
};

// An attribute that must be there: missing stops the build.
template <typename Names>
pugi::xml_attribute required(const Row<Names>& row, typename Names::Name k, const RowPlace& at) {
    pugi::xml_attribute a = row.attribute(k);
    if (!a) stop(at, "the attribute " + quoted(row.name(k)) + " is missing");
    return a;
}

// An integer attribute without fallback: missing or not a number stops the build.
template <typename Names>
std::int64_t required_integer(const Row<Names>& row, typename Names::Name k, const RowPlace& at) {
    pugi::xml_attribute a = required(row, k, at);
    std::optional<std::int64_t> v = parse_integer(a.value());
    if (!v) stop(at, "the attribute " + quoted(row.name(k)) + " is not a number (" + quoted(a.value()) + ")");
    return *v;
}

struct TextValue {
    std::string_view text;
    float value;
};

constexpr TextValue event_values[] = {
    {"Button Released", 0},  {"Button Pressed", 1},   {"Short Press", 2},      {"Double Press", 5},
    {"Long Press Start", 9}, {"Long Press Repeat", 11}, {"Long Press Stop", 12}, {"Button Free", 14},
    {"Button Stuck", 15},    {"No Movement", 1},      {"Movement", 1},         {"Vacant", 2},
    {"Occupied", 2},         {"Still Vacant", 4},     {"Still Occupied", 6},   {"Presence Sensor", 8},
    {"Movement Sensor", 8},
};

float function_value(std::string_view text, char decimal_separator) {
    for (const TextValue& e : event_values) {
        if (e.text == text) return e.value;
    }
    return Text_To_Float(text, decimal_separator).value;  // 1.0 when the text does not read
}

std::uint8_t channel_code(std::string_view text) {
    constexpr std::string_view channel = "DALI Channel ";
    constexpr std::string_view group = "DALI Group ";
    if (auto at = text.find(channel); at != std::string_view::npos) {
        return low_bits<std::uint8_t>(parse_integer_or(text.substr(at + channel.size()), 0));
    }
    if (auto at = text.find(group); at != std::string_view::npos) {
        return low_bits<std::uint8_t>(parse_integer_or(text.substr(at + group.size()), 1) + 63);
    }
    if (text.find("DALI Broadcast") != std::string_view::npos) return 80;
    return 0;
}

// The number before the first space of a rule's Function text ("7 - Toggle" gives 7).
std::uint32_t function_number(std::string_view text) {
    auto space = text.find(' ');
    if (space == std::string_view::npos) return 0;
    return low_bits<std::uint32_t>(parse_integer_or(text.substr(0, space), 0));
}

struct Dali2Sections {
    pugi::xml_node rules;
    pugi::xml_node functions;
};

// Both sections must be there for the file to be built from at all.
Dali2Sections dali2_sections(const pugi::xml_document& doc, const std::string& file) {
    pugi::xml_node root = top_level_element(doc, "DALI2_Access");
    if (!root) missing_element(file, "DALI2_Access", nullptr);
    Dali2Sections s{root.child("DALI2_SetAccess_Rules"), root.child("DALI2_Functions_Rules")};
    if (!s.rules) missing_element(file, "DALI2_SetAccess_Rules", "DALI2_Access");
    if (!s.functions) missing_element(file, "DALI2_Functions_Rules", "DALI2_Access");
    return s;
}

std::string left_out(const std::string& file, std::size_t wanted, const char* what, std::size_t room,
                     const char* table) {
    return quoted(file) + ": " + std::to_string(wanted) + " " + what + " but the " + table + " holds " +
           std::to_string(room) + "; the last " + std::to_string(wanted - room) + " were left out";
}

// Reads one taken Modbus row; `write` selects the write-table rules.
ModbusRequest read_request(const Row<RequestNames>& row, bool write, const RowPlace& at) {
    using N = RequestNames;
    ModbusRequest r;
    r.Slave_ID = low_bits<std::uint8_t>(required_integer(row, N::Slave_ID, at));
    r.Address = low_bits<std::uint16_t>(required_integer(row, N::Address, at));
    r.NPoint = low_bits<std::uint16_t>(required_integer(row, N::NPoint, at));
    pugi::xml_attribute type = required(row, N::Type, at);
    bool coil = false;
    // Blanks around removed, case ignored.
    std::string_view kind = trim_view(type.value());
    auto is = [&](std::string_view upper) { return iequals_ascii(kind, upper); };
    if (!write) {
        if (is("COIL STATUS")) r.Modbus_Function = 1;
        else if (is("INPUT STATUS")) r.Modbus_Function = 2;
        else if (is("HOLDING REGISTER")) r.Modbus_Function = 3;
        else r.Modbus_Function = 4;
        coil = r.Modbus_Function <= 2;
        r.PollTime = low_bits<std::uint32_t>(required_integer(row, N::PollTime, at));
        r.MaxError = low_bits<std::uint32_t>(required_integer(row, N::MaxError, at));
        r.Position = low_bits<std::uint16_t>(required_integer(row, N::Position, at));
    } else {
        coil = is("COIL STATUS");
        if (coil) r.Modbus_Function = r.NPoint == 1 ? 5 : 15;
        else r.Modbus_Function = r.NPoint == 1 ? 6 : 16;
        r.PollTime = low_bits<std::uint32_t>(required_integer(row, N::PollTime, at));
        if (is_yes_text(required(row, N::OnChange, at).value())) r.Request_Flags |= Request_OnChange;
        if (is_yes_text(row.text(N::OnCMD))) r.Request_Flags |= Request_OnCMD;
        r.MaxError = low_bits<std::uint32_t>(required_integer(row, N::MaxError, at));
        r.Position = low_bits<std::uint16_t>(required_integer(row, N::Position, at));
    }
    if (coil) {
        r.Bit = low_bits<std::uint16_t>(required_integer(row, N::Bit, at));
        r.Byte_Count = low_bits<std::uint8_t>((std::int64_t{r.NPoint} + 7) / 8);
    } else {
        r.Bit = 0;
        r.Byte_Count = low_bits<std::uint8_t>(2 * std::int64_t{r.NPoint});
    }
    if (row.text(N::Swap) == "Y") r.Request_Flags |= Request_Swap;
    return r;
}

}  // namespace

ImageFiles ImageFiles::in_folder(const fs::path& folder) {
    return {folder / "ParGen.xml", folder / "DALI_Access.xml", folder / "DALI2_Access.xml",
            folder / "ModbusM_SetAccess.xml"};
}

ImageFiles ImageFiles::of(const SharedState& state) {
    return {state.ParGen_File, state.DALI_Access_File, state.DALI2_Access_File, state.ModbusM_SetAccess_File};
}

void Load_Device_Flags(const fs::path& file, DaliSection& dali) {
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n) dali.Device_Flags[n] = 0;
    if (!present(file)) return;
    pugi::xml_document doc = load_xml_file(file);
    pugi::xml_node root = document_root(doc);

    // One pass over the root instead of 256 look-ups by name; the first element of a name
    // counts, as a look-up by name would find it.
    constexpr std::string_view prefix = "DALI_ID_DEVICE_";
    constexpr std::string_view suffixes[] = {"", "_DIMMING_MODE", "_MIN_MAN_VALUE", "_RECALL_LEVEL"};
    std::array<std::array<pugi::xml_node, 4>, Device_Short_Addresses> found{};
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view name = c.name();
        if (!name.starts_with(prefix)) continue;
        name.remove_prefix(prefix.size());
        std::size_t digits = 0;
        while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
        if (digits == 0 || digits > 2 || (digits == 2 && name[0] == '0')) continue;  // no leading zeros
        std::size_t n = static_cast<std::size_t>(std::stoi(std::string(name.substr(0, digits))));
        if (n >= Device_Short_Addresses) continue;
        std::string_view suffix = name.substr(digits);
        for (std::size_t k = 0; k < 4; ++k) {
            if (suffix == suffixes[k] && !found[n][k]) found[n][k] = c;
        }
    }
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n) {
        std::uint16_t flags = 0;
        auto text = [&](std::size_t k) -> std::string_view { return found[n][k].text().get(); };
        if (found[n][0] && text(0) == "1") flags |= Device_Enabled;
        if (found[n][1] && text(1) == "Start Break") flags |= Device_Start_Break;
        if (found[n][2] && text(2) == "1") flags |= Device_Min_Max;
        if (found[n][3]) {
            if (text(3) == "Recall Min-Max Level for Switch") flags |= Device_Recall_Min_Max;
            else if (text(3) == "Recall Old Value Level for Switch") flags |= Device_Recall_Old_Value;
        }
        dali.Device_Flags[n] = flags;
    }
}

std::uint32_t Load_Rules(const pugi::xml_document& doc, const std::string& file,
                         std::array<DaliRule, Rule_Records>& rules, ParameterBlock& params,
                         std::vector<std::string>& warnings) {
    Dali2Sections sections = dali2_sections(doc, file);
    std::size_t taken = 0;
    std::size_t wanted = 0;
    std::size_t row_number = 0;
    std::int64_t position_end = -1;
    using N = RuleNames;
    for (pugi::xml_node node = sections.rules.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        ++row_number;
        if (std::string_view(node.attribute("Enable").value()) != "Y") continue;
        ++wanted;
        if (taken == Rule_Records) continue;  // no room: left out, reported below
        RowPlace at{file, "DALI2_SetAccess_Rules", row_number};
        Row<RuleNames> row(node);
        DaliRule r;
        r.Sensor = row.text(N::DeviceSensor) == "Sensor" ? 1 : 0;
        std::string_view type = row.text(N::Type);
        r.Type = (r.Sensor ? code_of(sensor_types, type) : code_of(gear_types, type)).value_or(0);
        r.Channel = low_bits<std::uint8_t>(parse_integer_or(row.text(N::ChannelNumber), 0));
        r.Instance = low_bits<std::uint8_t>(parse_integer_or(row.text(N::Instance), 0));
        std::string_view event = row.text(N::Event);
        // Not value_or: the code is a byte but a typed event number keeps 16 bits.
        std::optional<std::uint8_t> named = code_of(events, event);
        r.Event = named ? *named : low_bits<std::uint16_t>(parse_integer_or(event, 0));
        r.TimeSend = low_bits<std::uint32_t>(parse_integer_or(row.text(N::TimeSend), 0));
        r.TimeOut = low_bits<std::uint32_t>(parse_integer_or(row.text(N::TimeOut), 0));
        std::optional<std::int64_t> position = parse_integer(row.text(N::Position));
        if (position && *position >= 0) {
            r.Position = low_bits<std::uint16_t>(*position);
            position_end = std::max<std::int64_t>(position_end, std::int64_t{r.Position} + 1);
        }
        if (r.Sensor == 1) {
            if (parse_integer_or(required(row, N::NumBytes, at).value(), 0) == 2) r.Rule_Flags |= 0x01;
        }
        r.Command = low_bits<std::uint8_t>(parse_integer_or(row.text(N::Command), 0));
        r.Function_No = function_number(required(row, N::Function, at).value());
        rules[taken++] = r;
    }
    if (wanted > taken) warnings.push_back(left_out(file, wanted, "access rules are enabled", taken, "rule table"));
    if (position_end > 0) params.Rule_Position_End = static_cast<std::uint32_t>(position_end);
    return static_cast<std::uint32_t>(taken);
}

std::uint32_t Load_Rules(const fs::path& file, std::array<DaliRule, Rule_Records>& rules, ParameterBlock& params,
                         std::vector<std::string>& warnings) {
    if (!present(file)) return 0;
    return Load_Rules(load_xml_file(file), file.string(), rules, params, warnings);
}

std::uint32_t Load_Functions(const pugi::xml_document& doc, const std::string& file,
                             std::array<DaliFunction, Function_Records>& functions, char decimal_separator,
                             std::vector<std::string>& warnings) {
    functions[0] = DaliFunction{};
    Dali2Sections sections = dali2_sections(doc, file);
    constexpr std::size_t room = Function_Records - 1;
    std::size_t filled = 0;
    std::size_t wanted = 0;
    using N = FunctionNames;
    for (pugi::xml_node node = sections.functions.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        ++wanted;
        if (filled == room) continue;
        Row<FunctionNames> row(node);
        DaliFunction f;
        f.Function_Code = code_of(function_codes, row.text(N::Function)).value_or(0);
        f.Condition_Code = code_of(condition_codes, row.text(N::Condition)).value_or(0);
        f.Value = function_value(row.text(N::Value), decimal_separator);
        f.Channel_Code = channel_code(row.text(N::Channel));
        f.Val = low_bits<std::uint8_t>(parse_integer_or(row.text(N::Val), 0));
        f.Next_Function = low_bits<std::uint8_t>(parse_integer_or(row.text(N::Next_Function), 0));
        functions[++filled] = f;
    }
    if (wanted > filled) warnings.push_back(left_out(file, wanted, "function rules are written", filled, "function table"));
    return static_cast<std::uint32_t>(filled);
}

std::uint32_t Load_Functions(const fs::path& file, std::array<DaliFunction, Function_Records>& functions,
                             char decimal_separator, std::vector<std::string>& warnings) {
    functions[0] = DaliFunction{};
    if (!present(file)) return 0;
    return Load_Functions(load_xml_file(file), file.string(), functions, decimal_separator, warnings);
}

void Load_Requests(const fs::path& path, std::array<ModbusRequest, Request_Records>& requests,
                   ParameterBlock& params, std::vector<std::string>& warnings) {
    std::size_t count = 0;
    params.Request_Count = 0;
    if (!present(path)) return;
    const std::string file = path.string();
    pugi::xml_document doc = load_xml_file(path);
    pugi::xml_node root = document_root(doc);
    pugi::xml_node reads = root.child("Modbus_Read");
    pugi::xml_node writes = root.child("Modbus_Write");
    if (!reads) missing_element(file, "Modbus_Read", root.name());
    if (!writes) missing_element(file, "Modbus_Write", root.name());

    std::size_t wanted = 0;
    auto take_section = [&](pugi::xml_node section, const char* name, bool write) {
        std::size_t row_number = 0;
        for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element) continue;
            ++row_number;
            Row<RequestNames> row(node);
            pugi::xml_attribute enable = row.attribute(RequestNames::Enable);
            if (enable && !is_yes_text(enable.value())) continue;
            ++wanted;
            if (count == Request_Records) continue;  // no room: left out, reported below
            requests[count++] = read_request(row, write, RowPlace{file, name, row_number});
        }
    };
    take_section(reads, "Modbus_Read", false);
    take_section(writes, "Modbus_Write", true);
    if (wanted > count) warnings.push_back(left_out(file, wanted, "requests are enabled", count, "request table"));
    params.Request_Count = static_cast<std::uint32_t>(count);
}

void Load_Parameters(const fs::path& file, ParameterBlock& p) {
    if (!present(file)) return;
    pugi::xml_document doc = load_xml_file(file);
    pugi::xml_node root = document_root(doc);
    auto text = [&](const char* name) -> std::string_view {
        pugi::xml_node e = root.child(name);
        return e ? std::string_view(e.text().get()) : std::string_view();
    };
    auto integer = [&](const char* name, std::int64_t fallback) { return parse_integer_or(text(name), fallback); };
    auto flag = [&](const char* name) {
        pugi::xml_node e = root.child(name);
        return e && std::string_view(e.text().get()) == "1";
    };
    auto bytes = [&](std::array<std::uint8_t, 4>& field, const char* prefix, std::array<int, 4> fallback) {
        for (std::size_t i = 0; i < 4; ++i) {
            std::string name = prefix + std::to_string(i + 1);
            field[i] = low_bits<std::uint8_t>(integer(name.c_str(), fallback[i]));
        }
    };

    bytes(p.IP_Address, "MTCPs_IP", {192, 168, 0, 10});
    bytes(p.Subnet_Mask, "MTCPs_SUB", {255, 255, 255, 0});
    bytes(p.Gateway, "MTCPs_GAT", {192, 168, 0, 1});
    if (!flag("MTCPs_EN_GAT")) p.Gateway = {255, 255, 255, 255};
    p.Console_Port = low_bits<std::uint16_t>(integer("DALI_CONSOLE_PORT", 10001));
    p.DALI_Timeout = 0;
    if (flag("DALI_SWITCH_OFF")) p.DALI_Timeout = low_bits<std::uint32_t>(integer("DALI_TIMEOUT", 0));
    if (flag("DALI_ENABLE_DALI_2")) p.DALI_Options |= DALI_Options_DALI2;
    p.Serial_Is_RS232 = text("ModbusM_SERIAL") == "0" ? 1 : 0;
    constexpr std::uint32_t baud_rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    std::int64_t baud = integer("ModbusM_BAUDRATE", 7);
    p.Baud_Rate = baud >= 0 && baud < 8 ? baud_rates[baud] : 9600;
    p.Parity = low_bits<std::uint8_t>(integer("ModbusM_PARITY", 0));
    std::int64_t stop_bits = integer("ModbusM_STOPBITS", 0);
    p.Stop_Bits = stop_bits == 1 ? 2 : low_bits<std::uint8_t>(stop_bits);
    p.Data_Bits = 8;
    p.Modbus_Timeout = low_bits<std::uint32_t>(integer("ModbusM_TIMEOUT", 1000));
    p.Modbus_Cyclic_Delay = low_bits<std::uint32_t>(integer("ModbusM_CYCLIC", 100));
    if (flag("ModbusM_DALI_MAP")) p.Map_Flags |= Map_DALI_Devices;
}

BuildResult Build_Image(const ImageFiles& files) {
    BuildResult result;
    // Every build starts from the reset state, so nothing carries over from an earlier one.
    auto s = std::make_unique<ImageSections>();

    Load_Device_Flags(files.DALI_Access_File, s->dali);
    std::uint32_t functions = 0;
    if (present(files.DALI2_Access_File)) {
        // Rules and functions come from the same file: parse it once.
        pugi::xml_document doc = load_xml_file(files.DALI2_Access_File);
        std::string name = files.DALI2_Access_File.string();
        s->params.Rule_Count = Load_Rules(doc, name, s->rules, s->params, result.warnings);
        functions = Load_Functions(doc, name, s->functions, Get_Decimal_Separator(), result.warnings);
    }
    Load_Requests(files.ModbusM_SetAccess_File, s->requests, s->params, result.warnings);
    s->params.Request_Table_Addr = Request_Table_Addr;
    s->params.DALI_Section_Addr = DALI_Section_Addr;
    s->params.Rule_Table_Addr = Rule_Table_Addr;
    s->params.Function_Table_Addr = Function_Table_Addr;
    Load_Parameters(files.ParGen_File, s->params);

    result.image = assemble_image(*s);
    result.requests = s->params.Request_Count;
    result.rules = s->params.Rule_Count;
    result.functions = functions;
    for (std::size_t n = 0; n < Device_Short_Addresses; ++n) {
        if (s->dali.Device_Flags[n] & Device_Enabled) ++result.enabled_devices;
    }
    return result;
}

fs::path image_path(const fs::path& conf_path) { return conf_path / "bin" / "bank.bin"; }

void Save_Image(const fs::path& conf_path, const std::vector<std::uint8_t>& image) {
    fs::path file = image_path(conf_path);
    if (image.size() != Image_Size) {
        throw VarnistoError("Cannot write " + quoted(file.string()) + ": the image is " + std::to_string(image.size()) +
                            " bytes long instead of " + std::to_string(Image_Size));
    }
    fs::path bin = file.parent_path();
    std::error_code ec;
    fs::create_directories(bin, ec);
    if (ec || !fs::is_directory(bin)) {
        throw VarnistoError("Cannot create the folder " + quoted(bin.string()) +
                            (ec ? " (" + ec.message() + ")" : std::string(" (a file of that name is in the way)")));
    }
    // The image is made again from the project files at every update, so it need not wait for
    // the disk: the rename alone keeps a reader from ever seeing half an image.
    write_file_atomic(file, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                      Durability::Rebuildable);
}

BuildResult build_and_save_image(const SharedState& state) {
    if (!state.has_configuration()) throw VarnistoError("No configuration is active");
    BuildResult result = Build_Image(ImageFiles::of(state));
    Save_Image(state.Conf_Path, result.image);
    return result;
}

}  // namespace varnisto::image
