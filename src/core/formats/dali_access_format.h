#pragma once
// The words of DALI_Access.xml, the device table: element names, texts, defaults, and the
// flag each text gives in the image. The dialog's reader and writer and the image builder
// both take them from here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnisto::dali_access {

// Root element the writer emits; readers take the first top-level node whatever its name.
inline constexpr const char* Root_Name = "DALI_Access";

// Number of DALI short addresses (0..63), one device each.
inline constexpr int Device_Count = 64;

// The elements of one device: `DALI_ID_DEVICE_<n>` followed by the element's suffix.
enum DeviceElement { Enabled, Dimming_Mode, Min_Max_Value, Recall_Level, Device_Element_Count };
inline constexpr std::string_view Device_Prefix = "DALI_ID_DEVICE_";
inline constexpr std::string_view Device_Suffixes[Device_Element_Count] = {"", "_DIMMING_MODE",
                                                                           "_MIN_MAN_VALUE", "_RECALL_LEVEL"};

// Element name of device `n` (decimal, no leading zeros).
std::string element_name(int n, DeviceElement e);

// The device and element an element name stands for; nullopt for any other name (a number
// with a leading zero or past 63 included).
struct DeviceElementName {
    int device = 0;
    DeviceElement element = Enabled;
};
std::optional<DeviceElementName> parse_element_name(std::string_view name);

// Yes/no element texts (Enabled, Min-Max Value): yes is exactly "1", for dialog and builder.
inline constexpr std::string_view Yes_Text = "1";
inline constexpr std::string_view No_Text = "0";
inline bool is_yes(std::string_view text) { return text == Yes_Text; }
inline std::string_view yes_no(bool yes) { return yes ? Yes_Text : No_Text; }

// A text of the file and the Device_Flags bits it gives in the image.
struct TextFlag {
    std::string_view text;
    std::uint16_t flag;
};

// The bits of a device's Device_Flags entry in the image, one per text that sets it.
inline constexpr std::uint16_t Enabled_Flag = 0x8000;
inline constexpr std::uint16_t Start_Break_Flag = 0x0001;
inline constexpr std::uint16_t Min_Max_Flag = 0x0004;
inline constexpr std::uint16_t Recall_Min_Max_Flag = 0x0008;
inline constexpr std::uint16_t Recall_Old_Value_Flag = 0x0010;

// Recall Level texts, in the order the dialog lists them.
inline constexpr TextFlag recall_levels[] = {
    {"None", 0},
    {"Recall Min-Max Level for Switch", Recall_Min_Max_Flag},
    {"Recall Old Value Level for Switch", Recall_Old_Value_Flag},
};

// Dimming Mode texts; the dialog never shows nor stores them, the builder honours them.
inline constexpr TextFlag dimming_modes[] = {
    {"Normal", 0},
    {"Start Break", Start_Break_Flag},
};

// Min-Max Value of a device with no stored value: off, so a fresh configuration asks the
// converter for nothing it was not told to do.
inline constexpr bool Default_Min_Max_Value = false;
// Recall Level of a device with no stored value: "None", for the same reason.
inline constexpr std::string_view Default_Recall_Level = recall_levels[0].text;
// The only Dimming Mode of this model.
inline constexpr std::string_view Default_Dimming_Mode = dimming_modes[0].text;

// The flags of a text by a table, 0 for a text it does not hold (exact match).
template <std::size_t N>
constexpr std::uint16_t flag_of(const TextFlag (&table)[N], std::string_view text) {
    for (const TextFlag& e : table) {
        if (e.text == text) return e.flag;
    }
    return 0;
}

// Dialog: the Recall Level a stored text reads as: one of the two recall texts exactly, else
// "None" (so the cell always holds a text of the list).
std::string_view dialog_recall_level(std::string_view text);
// Builder: the flag of a stored Recall Level text, exact; any other text gives none.
inline std::uint16_t builder_recall_flag(std::string_view text) { return flag_of(recall_levels, text); }
// Builder: the flag of a stored Dimming Mode text, exact; any other text gives none.
inline std::uint16_t builder_dimming_flag(std::string_view text) { return flag_of(dimming_modes, text); }

}  // namespace varnisto::dali_access
