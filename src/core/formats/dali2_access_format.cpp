/*
 * Converts the texts of DALI-2 access rules into numeric codes and derives some texts from others.
 * The builder functions take a text untrimmed and fall back to a fixed value when it does not
 * read, so they report no error; the dialog functions trim blanks first. Channel texts share one
 * numbering, used by the code table and by the parser at the end.
 */
#include "formats/dali2_access_format.h"

#include "tables/conversions.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto::dali2_access {

namespace {

// Keeps the low bits of an integer that fit the field type.
template <typename T>
T low_bits(std::int64_t v) {
    // The detour through unsigned makes the cut a plain modulo: for 16 bits, 65537 gives 1 and -1
    // gives 65535.
    return static_cast<T>(static_cast<std::uint64_t>(v));
}

}  // namespace

std::span<const TextCode> channel_codes() {
    struct Table {
        std::vector<std::string> names;
        std::vector<TextCode> codes;
    };
    static const Table table = [] {
        Table t;
        t.names.reserve(Channels + Groups + 1);
        for (int i = 0; i < Channels; ++i) t.names.push_back(std::string(Channel_Words) + std::to_string(i));
        for (int i = 1; i <= Groups; ++i) t.names.push_back(std::string(Group_Words) + std::to_string(i));
        t.names.emplace_back(Broadcast_Words);
        t.codes.reserve(t.names.size());
        // The position is the code: channels from 0, then the groups, named from 1, starting at
        // code Channels, and broadcast last. builder_channel_code computes the same numbers
        // without this table, so both must change together.
        for (std::size_t i = 0; i < t.names.size(); ++i)
            t.codes.push_back({t.names[i], static_cast<std::uint8_t>(i)});
        return t;
    }();
    return table.codes;
}

static_assert(Broadcast_Code == Channels + Groups, "the broadcast code follows the last group");

std::string channel_name(std::uint8_t code) { return std::string(text_of(channel_codes(), code)); }

std::string function_entry(int k, std::string_view mnemonic) {
    return std::to_string(k) + std::string(Function_Separator) + std::string(mnemonic);
}

std::span<const TextCode> grid_types(std::string_view device_sensor_text) {
    if (device_sensor_text == device_sensor[1].text) return sensor_types;
    if (device_sensor_text == device_sensor[0].text) return gear_types;
    return {};
}

bool dialog_is_device(std::string_view device_sensor_text) {
    return trim_view(device_sensor_text) == device_sensor[0].text;
}

std::uint8_t builder_type_code(bool sensor, std::string_view type) {
    return code_of(sensor ? std::span<const TextCode>(sensor_types) : std::span<const TextCode>(gear_types),
                   type)
        .value_or(0);
}

std::uint16_t builder_rule_event(std::string_view event) {
    // Not value_or: the code is a byte but a typed event number keeps 16 bits.
    std::optional<std::uint8_t> named = code_of(rule_events, event);
    // An event of "300" without a name of its own stays 300; 70000 is cut to 4464.
    return named ? *named : low_bits<std::uint16_t>(parse_integer_or(event, 0));
}

std::uint8_t builder_num_bytes_flags(std::string_view text) {
    return parse_integer_or(text, 0) == 2 ? num_bytes[1].code : 0;
}

std::string_view dialog_function_number(std::string_view function) {
    const std::string_view t = trim_view(function);
    return t.substr(0, t.find(' '));
}

std::uint32_t builder_function_number(std::string_view function) {
    auto space = function.find(' ');
    // A number without a blank behind it gives 0, so "7" reads as 0 here, while
    // dialog_function_number returns "7".
    if (space == std::string_view::npos) return 0;
    return low_bits<std::uint32_t>(parse_integer_or(function.substr(0, space), 0));
}

std::optional<std::string_view> event_condition(std::string_view event) {
    for (const EventText& e : events) {
        if (e.text == event) return text_of(condition_codes, e.condition);
    }
    return std::nullopt;
}

std::optional<std::string_view> dialog_value_condition(std::string_view value) {
    return event_condition(trim_view(value));
}

float builder_function_value(std::string_view value, char separator) {
    if (auto v = code_of(value_events, value)) return static_cast<float>(*v);
    return Text_To_Float(value, separator).value;  // 1.0 when the text does not read
}

// The words may stand anywhere in the text and are tried in the order channel, group, broadcast.
// Group 3 gives Channels + 2, as groups count from 1. An unreadable group number counts as group
// 1; a text with none of the words gives 0, the code of channel 0.
std::uint8_t builder_channel_code(std::string_view channel) {
    if (auto at = channel.find(Channel_Words); at != std::string_view::npos) {
        return low_bits<std::uint8_t>(parse_integer_or(channel.substr(at + Channel_Words.size()), 0));
    }
    if (auto at = channel.find(Group_Words); at != std::string_view::npos) {
        return low_bits<std::uint8_t>(parse_integer_or(channel.substr(at + Group_Words.size()), 1) +
                                      Channels - 1);
    }
    if (channel.find(Broadcast_Words) != std::string_view::npos) return Broadcast_Code;
    return 0;
}

}  // namespace varnisto::dali2_access
