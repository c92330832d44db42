#include "params/par_gen.h"

#include <climits>
#include <system_error>

#include "util/int_text.h"
#include "util/xml.h"

namespace varnisto {

const std::array<const char*, ParGen_Element_Count> ParGen_Element_Names{
    "MTCPs_IP1",         "MTCPs_IP2",          "MTCPs_IP3",        "MTCPs_IP4",
    "MTCPs_SUB1",        "MTCPs_SUB2",         "MTCPs_SUB3",       "MTCPs_SUB4",
    "MTCPs_EN_GAT",      "MTCPs_GAT1",         "MTCPs_GAT2",       "MTCPs_GAT3",
    "MTCPs_GAT4",        "ModbusM_SERIAL",     "ModbusM_BAUDRATE", "ModbusM_PARITY",
    "ModbusM_STOPBITS",  "ModbusM_TIMEOUT",    "ModbusM_CYCLIC",   "ModbusM_DALI_MAP",
    "DALI_CONSOLE_PORT", "DALI_SWITCH_OFF",    "DALI_TIMEOUT",     "DALI_DISABLE_SCAN",
    "DALI_ENABLE_DALI_2"};

namespace {

void read_text(pugi::xml_node root, const char* name, std::string& field) {
    if (auto t = child_text(root, name)) field = *t;
}

void read_flag(pugi::xml_node root, const char* name, bool& field) {
    if (auto t = child_text(root, name)) field = *t == "1";
}

void read_index(pugi::xml_node root, const char* name, int& field) {
    auto t = child_text(root, name);
    if (!t) return;
    auto v = parse_integer(*t);
    if (!v) return;  // not a number: the field keeps its default index
    // Used as the index without a range check; one too large even for a list index shows
    // no selection just like any other index beyond the list.
    field = (*v < INT_MIN || *v > INT_MAX) ? -1 : static_cast<int>(*v);
}

void write_bytes(pugi::xml_node root, const char* base, const std::array<std::string, 4>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        append_text_element(root, (std::string(base) + std::to_string(i + 1)).c_str(), bytes[i]);
    }
}

void write_flag(pugi::xml_node root, const char* name, bool v) { append_text_element(root, name, v ? "1" : "0"); }

void write_index(pugi::xml_node root, const char* name, int v) { append_text_element(root, name, std::to_string(v)); }

}  // namespace

ParGen read_par_gen(const pugi::xml_document& doc) {
    ParGen p;
    pugi::xml_node root = document_root(doc);
    if (!root) return p;
    for (size_t i = 0; i < 4; ++i) {
        std::string n = std::to_string(i + 1);
        read_text(root, ("MTCPs_IP" + n).c_str(), p.MTCPs_IP[i]);
        read_text(root, ("MTCPs_SUB" + n).c_str(), p.MTCPs_SUB[i]);
        read_text(root, ("MTCPs_GAT" + n).c_str(), p.MTCPs_GAT[i]);
    }
    read_flag(root, "MTCPs_EN_GAT", p.MTCPs_EN_GAT);
    read_index(root, "ModbusM_SERIAL", p.ModbusM_SERIAL);
    read_index(root, "ModbusM_BAUDRATE", p.ModbusM_BAUDRATE);
    read_index(root, "ModbusM_PARITY", p.ModbusM_PARITY);
    read_index(root, "ModbusM_STOPBITS", p.ModbusM_STOPBITS);
    read_text(root, "ModbusM_TIMEOUT", p.ModbusM_TIMEOUT);
    read_text(root, "ModbusM_CYCLIC", p.ModbusM_CYCLIC);
    read_flag(root, "ModbusM_DALI_MAP", p.ModbusM_DALI_MAP);
    read_text(root, "DALI_CONSOLE_PORT", p.DALI_CONSOLE_PORT);
    read_flag(root, "DALI_SWITCH_OFF", p.DALI_SWITCH_OFF);
    read_text(root, "DALI_TIMEOUT", p.DALI_TIMEOUT);
    read_flag(root, "DALI_DISABLE_SCAN", p.DALI_DISABLE_SCAN);
    read_flag(root, "DALI_ENABLE_DALI_2", p.DALI_ENABLE_DALI_2);
    return p;
}

ParGen Load_ParGen(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ParGen{};
    return read_par_gen(load_xml_file(path));
}

void build_par_gen_document(const ParGen& p, pugi::xml_document& doc) {
    pugi::xml_node root = start_project_document(doc, "Par_Gen");
    write_bytes(root, "MTCPs_IP", p.MTCPs_IP);
    write_bytes(root, "MTCPs_SUB", p.MTCPs_SUB);
    write_flag(root, "MTCPs_EN_GAT", p.MTCPs_EN_GAT);
    write_bytes(root, "MTCPs_GAT", p.MTCPs_GAT);
    write_index(root, "ModbusM_SERIAL", p.ModbusM_SERIAL);
    write_index(root, "ModbusM_BAUDRATE", p.ModbusM_BAUDRATE);
    write_index(root, "ModbusM_PARITY", p.ModbusM_PARITY);
    write_index(root, "ModbusM_STOPBITS", p.ModbusM_STOPBITS);
    append_text_element(root, "ModbusM_TIMEOUT", p.ModbusM_TIMEOUT);
    append_text_element(root, "ModbusM_CYCLIC", p.ModbusM_CYCLIC);
    write_flag(root, "ModbusM_DALI_MAP", p.ModbusM_DALI_MAP);
    append_text_element(root, "DALI_CONSOLE_PORT", p.DALI_CONSOLE_PORT);
    write_flag(root, "DALI_SWITCH_OFF", p.DALI_SWITCH_OFF);
    append_text_element(root, "DALI_TIMEOUT", p.DALI_TIMEOUT);
    write_flag(root, "DALI_DISABLE_SCAN", p.DALI_DISABLE_SCAN);
    write_flag(root, "DALI_ENABLE_DALI_2", p.DALI_ENABLE_DALI_2);
}

void Save_ParGen(const ParGen& p, const std::filesystem::path& path) {
    pugi::xml_document doc;
    build_par_gen_document(p, doc);
    save_xml_atomic(doc, path);
}

int shown_list_index(int index, int item_count) { return index >= 0 && index < item_count ? index : -1; }

}  // namespace varnisto
