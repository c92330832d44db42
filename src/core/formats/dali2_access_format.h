#pragma once
// The words of DALI2_Access.xml, the DALI-2 access rules and function rules: element and
// attribute names, defaults, and one {text, code} table per choice list. The dialog's
// reader, writer, grids and check, the image builder and inspect all take them from here.
// Where the dialog and the builder read a value differently, both readings stand side by
// side below, named dialog_… and builder_….
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_code.h"

namespace varnisto::dali2_access {

// Root element, found by name among the top-level nodes, and its two sections.
inline constexpr const char* Root_Name = "DALI2_Access";
inline constexpr const char* Functions_Section = "DALI2_Functions_Rules";
inline constexpr const char* Access_Section = "DALI2_SetAccess_Rules";
// Element of one rule as written; readers take the children of a section whatever their names.
inline constexpr const char* Row_Name = "row";

// Attributes of an access rule row, in the order they are written. Event is never written by
// the dialog; the builder reads it when a file carries it.
struct AccessRuleNames {
    enum Name {
        Enable,
        DeviceSensor,
        Type,
        ChannelNumber,
        Instance,
        Command,
        TimeSend,
        TimeOut,
        Function,
        Position,
        NumBytes,
        Mnemonic,
        Event
    };
    static constexpr const char* names[] = {
        "Enable",  "DeviceSensor", "Type",     "ChannelNumber", "Instance", "Command", "TimeSend",
        "TimeOut", "Function",     "Position", "NumBytes",      "Mnemonic", "Event"};
};
// Attributes the dialog writes on every access rule row: Enable to Mnemonic.
inline constexpr int Access_Written_Count = AccessRuleNames::Event;

// Attributes of a function rule row, in the order they are written.
struct FunctionRuleNames {
    enum Name { Function, Condition, Value, Channel, Val, Next_Function, Mnemonic };
    static constexpr const char* names[] = {"Function", "Condition",     "Value",   "Channel",
                                            "Val",      "Next_Function", "Mnemonic"};
};
inline constexpr int Function_Written_Count = static_cast<int>(std::size(FunctionRuleNames::names));

// Enable texts as written.
inline constexpr std::string_view Yes_Text = "Y";
inline constexpr std::string_view No_Text = "N";
inline std::string_view yes_no(bool yes) { return yes ? Yes_Text : No_Text; }
// Enable of an access rule with no stored value (a cleared row): yes. Every other value of an
// empty row is the empty text.
inline constexpr bool Default_Enable = true;

// Dialog: a stored Enable reads as no only when it is exactly "N" (missing: yes).
inline bool dialog_rule_enabled(std::string_view enable) { return enable != No_Text; }
// Builder: a rule is taken only when its Enable is exactly "Y" (missing, "y", " Y": skipped).
inline bool builder_rule_taken(std::string_view enable) { return enable == Yes_Text; }

// Dev/Sen texts; the code is the Sensor value of the image's rule.
inline constexpr TextCode device_sensor[] = {{"Device", 0}, {"Sensor", 1}};

// Input-device types of a sensor rule, by their code in the image.
inline constexpr TextCode sensor_types[] = {
    {"Generic Input", 0}, {"Push Button", 1},  {"Absolute Input", 2}, {"Occupancy Sensor", 3},
    {"Light Sensor", 4},  {"Color Sensor", 5}, {"Relative Input", 6},
};

// Control-gear types of a device rule, by their code in the image.
inline constexpr TextCode gear_types[] = {
    {"Fluorescent Lamp", 0}, {"Emergency Lamp", 1},  {"High Voltage Discharge", 2},
    {"Alogen Lamp", 3},      {"Dimmer", 4},          {"Converter", 5},
    {"Led Lamp", 6},         {"Actuator On Off", 7}, {"Color Control", 8},
    {"Sequencer", 9},
};

// Num Bytes texts; the code is the Rule_Flags a sensor rule gets (bit 0: two bytes).
inline constexpr TextCode num_bytes[] = {{"1", 0}, {"2", 1}};

// Operations of a function rule.
inline constexpr TextCode function_codes[] = {
    {"Function Null", 0}, {"Multiplication", 1}, {"Division", 2},   {"Addition", 3},
    {"Subtraction", 4},   {"Set Out", 17},       {"Dim Up", 18},    {"Dim Down", 19},
    {"Toggle", 20},       {"Ramp Start", 21},    {"Ramp Stop", 22},
};

// Codes of the conditions an event asks for.
inline constexpr std::uint8_t Condition_Equal = 1;
inline constexpr std::uint8_t Condition_And = 4;
inline constexpr std::uint8_t Condition_Nand = 7;

// Conditions of a function rule.
inline constexpr TextCode condition_codes[] = {
    {"No Condition", 0},          {"When Equal to Value", Condition_Equal},  {"When Lower to Value", 2},
    {"When Greater to Value", 3}, {"AND Logic with Value", Condition_And},   {"OR Logic with Value", 5},
    {"XOR Logic with Value", 6},  {"NAND Logic with Value", Condition_Nand}, {"NOR Logic with Value", 8},
};

// An event text of a function rule's Event / Value: the value it stands for and the code of
// the Condition that goes with it.
struct EventText {
    std::string_view text;
    std::uint8_t value;
    std::uint8_t condition;
};

// The events in the order the Event / Value list shows them; the nine button events first.
inline constexpr EventText events[] = {
    {"Button Released", 0, Condition_Equal},  {"Button Pressed", 1, Condition_Equal},
    {"Short Press", 2, Condition_Equal},      {"Double Press", 5, Condition_Equal},
    {"Long Press Start", 9, Condition_Equal}, {"Long Press Repeat", 11, Condition_Equal},
    {"Long Press Stop", 12, Condition_Equal}, {"Button Free", 14, Condition_Equal},
    {"Button Stuck", 15, Condition_Equal},    {"No Movement", 1, Condition_Nand},
    {"Movement", 1, Condition_And},           {"Vacant", 2, Condition_Nand},
    {"Still Vacant", 4, Condition_And},       {"Occupied", 2, Condition_And},
    {"Still Occupied", 6, Condition_And},     {"Presence Sensor", 8, Condition_Nand},
    {"Movement Sensor", 8, Condition_And},
};
inline constexpr std::size_t Button_Event_Count = 9;

namespace detail {
template <std::size_t N>
constexpr std::array<TextCode, N> event_values(const EventText (&e)[N]) {
    std::array<TextCode, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {e[i].text, e[i].value};
    return out;
}
}  // namespace detail

// Event / Value texts of a function rule with the value each stands for.
inline constexpr std::array<TextCode, std::size(events)> value_events = detail::event_values(events);
// Events of an access rule's Event attribute: the button events, by the same numbers.
inline constexpr std::span<const TextCode> rule_events{value_events.data(), Button_Event_Count};

// The channel names of a function rule: "DALI Channel 0".."63" (codes 0..63), "DALI Group
// 1".."16" (codes 64..79), "DALI Broadcast" (code 80).
inline constexpr std::string_view Channel_Words = "DALI Channel ";
inline constexpr std::string_view Group_Words = "DALI Group ";
inline constexpr std::string_view Broadcast_Words = "DALI Broadcast";
inline constexpr int Channels = 64;
inline constexpr int Groups = 16;
inline constexpr std::uint8_t Broadcast_Code = 80;
// The 81 channel names with their codes, in list order.
std::span<const TextCode> channel_codes();
// The name of a target code; empty past 80.
std::string channel_name(std::uint8_t code);

// The Function list of an access rule: this first entry, then "<k> - <Mnemonic of rule k>".
inline constexpr std::string_view Function_None = "0 - None";
inline constexpr std::string_view Function_Separator = " - ";
// The Function entry of function rule `k`.
std::string function_entry(int k, std::string_view mnemonic);

// The texts of a table in its order, at compile time: the items a list offers.
template <std::size_t N>
constexpr std::array<std::string_view, N> list_texts(const TextCode (&table)[N]) {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = table[i].text;
    return out;
}
template <std::size_t N>
constexpr std::array<std::string_view, N> list_texts(const std::array<TextCode, N>& table) {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = table[i].text;
    return out;
}

// ---- the two readings ----

// Grid: the Type list of a row by its exact Dev/Sen text; empty for any other text.
std::span<const TextCode> grid_types(std::string_view device_sensor_text);
// Dialog check: a rule is a device when Dev/Sen is "Device" after trimming, else a sensor.
bool dialog_is_device(std::string_view device_sensor_text);
// Builder: a rule is a sensor only when Dev/Sen is exactly "Sensor", else a device.
inline bool builder_is_sensor(std::string_view device_sensor_text) {
    return device_sensor_text == device_sensor[1].text;
}
// Builder: the code of a Type text in the exact table of the rule's kind; any other text 0.
std::uint8_t builder_type_code(bool sensor, std::string_view type);

// Builder: an access rule's Event: an event name exactly, else a typed number (16 bits),
// fallback 0.
std::uint16_t builder_rule_event(std::string_view event);
// Builder: the Rule_Flags of a sensor rule's Num Bytes: read as a number (not the exact list
// text), 2 gives two bytes; anything else none.
std::uint8_t builder_num_bytes_flags(std::string_view text);

// Dialog check: the number part of an access rule's Function: the trimmed text up to its
// first space, the whole of it when it has none.
std::string_view dialog_function_number(std::string_view function);
// Builder: the number before the first space of an untrimmed Function; no space, or not a
// number, gives 0.
std::uint32_t builder_function_number(std::string_view function);

// The Condition text an event name asks for (exact); nullopt for any other text.
std::optional<std::string_view> event_condition(std::string_view event);
// Dialog check: the Condition a function rule's Event / Value asks for: the trimmed text as
// an event name; nullopt when the text must be a number instead.
std::optional<std::string_view> dialog_value_condition(std::string_view value);
// Builder: the number of an untrimmed Event / Value: an event name's value exactly, else a
// decimal number read with `separator` ("." and "," both taken), 1.0 when it does not read.
float builder_function_value(std::string_view value, char separator);
// Builder: a Channel text by the words it contains, not the exact list text: "DALI Channel n"
// gives n, "DALI Group g" gives g + 63 (g falling back to 1), "DALI Broadcast" 80, else 0.
std::uint8_t builder_channel_code(std::string_view channel);

}  // namespace varnisto::dali2_access
