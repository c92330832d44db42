/*
 * Builds and parses the element names of the device table, and narrows a stored recall text to one
 * of the list.
 */
#include "formats/dali_access_format.h"

namespace varnisto::dali_access {

std::string element_name(int n, DeviceElement e) {
    return std::string(Device_Prefix) + std::to_string(n) + std::string(Device_Suffixes[e]);
}

std::optional<DeviceElementName> parse_element_name(std::string_view name) {
    if (!name.starts_with(Device_Prefix)) return std::nullopt;
    name.remove_prefix(Device_Prefix.size());
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // "0" and "63" go on, "07" and "100" stop here; 64 to 99 fall to the Device_Count test.
    if (digits == 0 || digits > 2 || (digits == 2 && name[0] == '0'))
        return std::nullopt;  // no leading zeros
    int n = name[0] - '0';
    if (digits == 2) n = n * 10 + (name[1] - '0');
    if (n >= Device_Count) return std::nullopt;
    // The whole remainder must equal a suffix, so the empty one of Enabled matches only when
    // nothing follows the number.
    const std::string_view suffix = name.substr(digits);
    for (int k = 0; k < Device_Element_Count; ++k) {
        if (suffix == Device_Suffixes[k]) return DeviceElementName{n, static_cast<DeviceElement>(k)};
    }
    return std::nullopt;
}

std::string_view dialog_recall_level(std::string_view text) {
    // A match returns the caller's own view, valid only while that text lives.
    if (text == recall_levels[1].text || text == recall_levels[2].text) return text;
    return recall_levels[0].text;
}

}  // namespace varnisto::dali_access
