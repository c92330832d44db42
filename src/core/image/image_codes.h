#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnisto::image {

// A text of a rule file and the code the device knows it by.
struct TextCode {
    std::string_view text;
    std::uint8_t code;
};

// Input-device types of a rule whose DeviceSensor is "Sensor".
inline constexpr TextCode sensor_types[] = {
    {"Generic Input", 0}, {"Push Button", 1},  {"Absolute Input", 2}, {"Occupancy Sensor", 3},
    {"Light Sensor", 4},  {"Color Sensor", 5}, {"Relative Input", 6},
};

// Control-gear types of any other rule.
inline constexpr TextCode gear_types[] = {
    {"Fluorescent Lamp", 0}, {"Emergency Lamp", 1}, {"High Voltage Discharge", 2}, {"Alogen Lamp", 3},
    {"Dimmer", 4},           {"Converter", 5},      {"Led Lamp", 6},               {"Actuator On Off", 7},
    {"Color Control", 8},    {"Sequencer", 9},
};

// Events that trigger a rule.
inline constexpr TextCode events[] = {
    {"Button Released", 0},  {"Button Pressed", 1},   {"Short Press", 2},
    {"Double Press", 5},     {"Long Press Start", 9}, {"Long Press Repeat", 11},
    {"Long Press Stop", 12}, {"Button Free", 14},     {"Button Stuck", 15},
};

// Operations of a function rule.
inline constexpr TextCode function_codes[] = {
    {"Function Null", 0}, {"Multiplication", 1}, {"Division", 2}, {"Addition", 3},
    {"Subtraction", 4},   {"Set Out", 17},       {"Dim Up", 18},  {"Dim Down", 19},
    {"Toggle", 20},       {"Ramp Start", 21},    {"Ramp Stop", 22},
};

// Conditions of a function rule.
inline constexpr TextCode condition_codes[] = {
    {"No Condition", 0},          {"When Equal to Value", 1},   {"When Lower to Value", 2},
    {"When Greater to Value", 3}, {"AND Logic with Value", 4},  {"OR Logic with Value", 5},
    {"XOR Logic with Value", 6},  {"NAND Logic with Value", 7}, {"NOR Logic with Value", 8},
};

// The code of an exact text, nullopt when the table does not hold it.
template <std::size_t N>
std::optional<std::uint8_t> code_of(const TextCode (&table)[N], std::string_view text) {
    for (const TextCode& e : table) {
        if (e.text == text) return e.code;
    }
    return std::nullopt;
}

// The first text of a code, empty when the table does not hold it.
template <std::size_t N>
std::string_view text_of(const TextCode (&table)[N], std::uint8_t code) {
    for (const TextCode& e : table) {
        if (e.code == code) return e.text;
    }
    return {};
}

// Name of a DALI target code: "DALI Channel n", "DALI Group n", "DALI Broadcast"; empty past 80.
inline std::string channel_name(std::uint8_t code) {
    if (code < 64) return "DALI Channel " + std::to_string(code);
    if (code < 80) return "DALI Group " + std::to_string(code - 63);
    if (code == 80) return "DALI Broadcast";
    return {};
}

}  // namespace varnisto::image
