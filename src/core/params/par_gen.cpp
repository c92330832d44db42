#include "params/par_gen.h"

#include <system_error>

#include "util/xml.h"

namespace varnisto {

namespace {

using E = ParGenElement;

// Byte `e` among the four bytes of the address group starting at `first`.
std::size_t byte_of(E e, E first) { return static_cast<std::size_t>(e) - static_cast<std::size_t>(first); }

// The field of element `e`, by kind: on_text(edit text), on_index(list index, default index)
// or on_flag(flag). `P` is ParGen or const ParGen.
template <class P, class Text, class Index, class Flag>
void visit_field(P& p, E e, Text on_text, Index on_index, Flag on_flag) {
    switch (e) {
        case E::MTCPs_IP1:
        case E::MTCPs_IP2:
        case E::MTCPs_IP3:
        case E::MTCPs_IP4:
            return on_text(p.MTCPs_IP[byte_of(e, E::MTCPs_IP1)]);
        case E::MTCPs_SUB1:
        case E::MTCPs_SUB2:
        case E::MTCPs_SUB3:
        case E::MTCPs_SUB4:
            return on_text(p.MTCPs_SUB[byte_of(e, E::MTCPs_SUB1)]);
        case E::MTCPs_EN_GAT:
            return on_flag(p.MTCPs_EN_GAT);
        case E::MTCPs_GAT1:
        case E::MTCPs_GAT2:
        case E::MTCPs_GAT3:
        case E::MTCPs_GAT4:
            return on_text(p.MTCPs_GAT[byte_of(e, E::MTCPs_GAT1)]);
        case E::ModbusM_SERIAL:
            return on_index(p.ModbusM_SERIAL, Default_Serial_Index);
        case E::ModbusM_BAUDRATE:
            return on_index(p.ModbusM_BAUDRATE, Default_Baud_Index);
        case E::ModbusM_PARITY:
            return on_index(p.ModbusM_PARITY, Default_Parity_Index);
        case E::ModbusM_STOPBITS:
            return on_index(p.ModbusM_STOPBITS, Default_StopBits_Index);
        case E::ModbusM_TIMEOUT:
            return on_text(p.ModbusM_TIMEOUT);
        case E::ModbusM_CYCLIC:
            return on_text(p.ModbusM_CYCLIC);
        case E::ModbusM_DALI_MAP:
            return on_flag(p.ModbusM_DALI_MAP);
        case E::DALI_CONSOLE_PORT:
            return on_text(p.DALI_CONSOLE_PORT);
        case E::DALI_SWITCH_OFF:
            return on_flag(p.DALI_SWITCH_OFF);
        case E::DALI_TIMEOUT:
            return on_text(p.DALI_TIMEOUT);
        case E::DALI_DISABLE_SCAN:
            return on_flag(p.DALI_DISABLE_SCAN);
        case E::DALI_ENABLE_DALI_2:
            return on_flag(p.DALI_ENABLE_DALI_2);
    }
}

}  // namespace

std::string stored_text(const ParGen& p, ParGenElement e) {
    std::string text;
    visit_field(
        p, e, [&](const std::string& field) { text = field; },
        [&](int field, int) { text = index_text(field); },
        [&](bool field) { text = std::string(flag_text(field)); });
    return text;
}

void read_element(ParGen& p, ParGenElement e, const std::string& text) {
    visit_field(
        p, e, [&](std::string& field) { field = text; },
        [&](int& field, int default_index) { field = dialog_list_index(text, default_index); },
        [&](bool& field) { field = flag_is_set(text); });
}

ParGen read_par_gen(const pugi::xml_document& doc) {
    ParGen p;
    pugi::xml_node root = document_root(doc);
    if (!root) return p;
    for (ParGenElement e : all_par_gen_elements()) {
        if (auto t = child_text(root, element_name(e))) read_element(p, e, *t);
    }
    return p;
}

ParGen Load_ParGen(const std::filesystem::path& path) { return Load_ParGen(ParsedFile::read(path)); }

ParGen Load_ParGen(const ParsedFile& file) {
    const pugi::xml_document* doc = file.for_dialog();
    return doc ? read_par_gen(*doc) : ParGen{};
}

void build_par_gen_document(const ParGen& p, pugi::xml_document& doc) {
    pugi::xml_node root = start_project_document(doc, ParGen_Root_Name);
    for (ParGenElement e : all_par_gen_elements())
        append_text_element(root, element_name(e), stored_text(p, e));
}

void Save_ParGen(const ParGen& p, const std::filesystem::path& path) {
    pugi::xml_document doc;
    build_par_gen_document(p, doc);
    save_project_xml(doc, path);
}

int shown_list_index(int index, int item_count) { return index >= 0 && index < item_count ? index : -1; }

}  // namespace varnisto
