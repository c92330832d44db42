#include "dali/device_table.h"

#include <pugixml.hpp>

#include "util/xml.h"

namespace varnisto {

namespace {

std::string element_name(int n, const char* suffix) {
    return "DALI_ID_DEVICE_" + std::to_string(n) + suffix;
}

pugi::xml_document device_table_document(const DeviceTable& table) {
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, "DALI_Access");
    for (int n = 0; n < DALI_Device_Count; ++n) {
        const DaliDevice& d = table[static_cast<size_t>(n)];
        append_text_element(root, element_name(n, "").c_str(), d.Enabled ? "1" : "0");
        append_text_element(root, element_name(n, "_MIN_MAN_VALUE").c_str(), d.Min_Max_Value ? "1" : "0");
        append_text_element(root, element_name(n, "_RECALL_LEVEL").c_str(), d.Recall_Level);
    }
    return doc;
}

}  // namespace

std::string Check_ReCall_Level(std::string_view text) {
    if (text == Recall_Level_Names[1] || text == Recall_Level_Names[2]) return std::string(text);
    return std::string(Recall_Level_Names[0]);
}

DeviceTable default_device_table() { return DeviceTable{}; }

DeviceTable read_device_table(const std::filesystem::path& path) {
    DeviceTable table = default_device_table();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return table;
    return device_table_from_document(load_xml_file(path));
}

DeviceTable device_table_from_document(const pugi::xml_document& doc) {
    DeviceTable table = default_device_table();
    pugi::xml_node root = document_root(doc);
    if (!root) return table;
    for (int n = 0; n < DALI_Device_Count; ++n) {
        DaliDevice& d = table[static_cast<size_t>(n)];
        d.Enabled = child_text(root, element_name(n, "").c_str()) == "1";
        if (auto mm = child_text(root, element_name(n, "_MIN_MAN_VALUE").c_str())) d.Min_Max_Value = *mm == "1";
        if (auto rl = child_text(root, element_name(n, "_RECALL_LEVEL").c_str())) d.Recall_Level = Check_ReCall_Level(*rl);
    }
    return table;
}

std::string device_table_xml(const DeviceTable& table) { return xml_to_string(device_table_document(table)); }

void write_device_table(const DeviceTable& table, const std::filesystem::path& path) {
    save_xml_atomic(device_table_document(table), path);
}

}  // namespace varnisto
