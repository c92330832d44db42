#include "image/image_builder.h"

#include <optional>
#include <string_view>

#include "image/build_support.h"
#include "image/image_codes.h"
#include "tables/conversions.h"
#include "util/int_text.h"
#include "util/text.h"
#include "util/xml.h"

namespace varnisto::image {

using namespace build;
namespace fs = std::filesystem;

namespace {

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

}  // namespace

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
        AttributeRow<RuleNames> row(node);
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
        AttributeRow<FunctionNames> row(node);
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

}  // namespace varnisto::image
