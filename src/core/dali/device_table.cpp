#include "dali/device_table.h"

#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

#include "util/xml.h"

namespace varnisto {

namespace {

using dali_access::element_name;

pugi::xml_document device_table_document(const DeviceTable& table, DimmingModes modes) {
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, dali_access::Root_Name);
    for (int n = 0; n < DALI_Device_Count; ++n) {
        const DaliDevice& d = table[static_cast<size_t>(n)];
        append_text_element(root, element_name(n, dali_access::Enabled).c_str(),
                            std::string(dali_access::yes_no(d.Enabled)));
        if (modes == DimmingModes::Kept && d.Dimming_Mode != Default_Dimming_Mode)
            append_text_element(root, element_name(n, dali_access::Dimming_Mode).c_str(), d.Dimming_Mode);
        append_text_element(root, element_name(n, dali_access::Min_Max_Value).c_str(),
                            std::string(dali_access::yes_no(d.Min_Max_Value)));
        append_text_element(root, element_name(n, dali_access::Recall_Level).c_str(), d.Recall_Level);
    }
    return doc;
}

}  // namespace

std::string Check_ReCall_Level(std::string_view text) {
    return std::string(dali_access::dialog_recall_level(text));
}

DeviceTable default_device_table() { return DeviceTable{}; }

DeviceTable read_device_table(const std::filesystem::path& path) {
    return read_device_table(ParsedFile::read(path));
}

DeviceTable read_device_table(const ParsedFile& file) {
    const pugi::xml_document* doc = file.for_dialog();
    return doc ? device_table_from_document(*doc) : default_device_table();
}

DeviceTable device_table_from_document(const pugi::xml_document& doc) {
    DeviceTable table = default_device_table();
    pugi::xml_node root = document_root(doc);
    if (!root) return table;
    // The 256 values are flat children of the root: index them once (the first of a name counts,
    // as with child()) instead of scanning the children for each of them.
    std::unordered_map<std::string_view, pugi::xml_node> first_child;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) first_child.try_emplace(c.name(), c);
    auto text_of = [&](int n, dali_access::DeviceElement field) -> std::optional<std::string> {
        auto it = first_child.find(element_name(n, field));
        if (it == first_child.end()) return std::nullopt;
        return std::string(it->second.text().get());
    };
    for (int n = 0; n < DALI_Device_Count; ++n) {
        DaliDevice& d = table[static_cast<size_t>(n)];
        const auto enabled = text_of(n, dali_access::Enabled);
        d.Enabled = enabled && dali_access::is_yes(*enabled);
        if (auto dm = text_of(n, dali_access::Dimming_Mode)) d.Dimming_Mode = std::string(*dm);
        if (auto mm = text_of(n, dali_access::Min_Max_Value)) d.Min_Max_Value = dali_access::is_yes(*mm);
        if (auto rl = text_of(n, dali_access::Recall_Level)) d.Recall_Level = Check_ReCall_Level(*rl);
    }
    return table;
}

std::string device_table_xml(const DeviceTable& table, DimmingModes modes) {
    return xml_to_string(device_table_document(table, modes));
}

void write_device_table(const DeviceTable& table, const std::filesystem::path& path, DimmingModes modes) {
    save_project_xml(device_table_document(table, modes), path);
}

}  // namespace varnisto
