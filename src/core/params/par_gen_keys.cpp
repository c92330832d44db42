#include "params/par_gen_keys.h"

#include <array>
#include <initializer_list>

#include "formats/text_code.h"
#include "params/par_gen_check.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

using E = ParGenElement;
using K = ParGenKeyKind;

// Labels as the parameters dialog shows them (its Set_Lang).
constexpr std::array<ParGenKey, 28> Keys{{
    {"MTCPs_IP", K::Address, E::MTCPs_IP1, 405},
    {"MTCPs_SUB", K::Address, E::MTCPs_SUB1, 406},
    {"MTCPs_GAT", K::Address, E::MTCPs_GAT1, 0},
    {"MTCPs_IP1", K::Byte, E::MTCPs_IP1, 0},
    {"MTCPs_IP2", K::Byte, E::MTCPs_IP2, 0},
    {"MTCPs_IP3", K::Byte, E::MTCPs_IP3, 0},
    {"MTCPs_IP4", K::Byte, E::MTCPs_IP4, 0},
    {"MTCPs_SUB1", K::Byte, E::MTCPs_SUB1, 0},
    {"MTCPs_SUB2", K::Byte, E::MTCPs_SUB2, 0},
    {"MTCPs_SUB3", K::Byte, E::MTCPs_SUB3, 0},
    {"MTCPs_SUB4", K::Byte, E::MTCPs_SUB4, 0},
    {"MTCPs_EN_GAT", K::Flag, E::MTCPs_EN_GAT, 407},
    {"MTCPs_GAT1", K::Byte, E::MTCPs_GAT1, 0},
    {"MTCPs_GAT2", K::Byte, E::MTCPs_GAT2, 0},
    {"MTCPs_GAT3", K::Byte, E::MTCPs_GAT3, 0},
    {"MTCPs_GAT4", K::Byte, E::MTCPs_GAT4, 0},
    {"ModbusM_SERIAL", K::List, E::ModbusM_SERIAL, 1280},
    {"ModbusM_BAUDRATE", K::List, E::ModbusM_BAUDRATE, 1281},
    {"ModbusM_PARITY", K::List, E::ModbusM_PARITY, 1282},
    {"ModbusM_STOPBITS", K::List, E::ModbusM_STOPBITS, 1283},
    {"ModbusM_TIMEOUT", K::Text, E::ModbusM_TIMEOUT, 1284},
    {"ModbusM_CYCLIC", K::Text, E::ModbusM_CYCLIC, 1285},
    {"ModbusM_DALI_MAP", K::Flag, E::ModbusM_DALI_MAP, 1264},
    {"DALI_CONSOLE_PORT", K::Text, E::DALI_CONSOLE_PORT, 464},
    {"DALI_SWITCH_OFF", K::Flag, E::DALI_SWITCH_OFF, 553},
    {"DALI_TIMEOUT", K::Text, E::DALI_TIMEOUT, 554},
    {"DALI_DISABLE_SCAN", K::Flag, E::DALI_DISABLE_SCAN, 1290},
    {"DALI_ENABLE_DALI_2", K::Flag, E::DALI_ENABLE_DALI_2, 1292},
}};

// A label or a name as it is compared: letters in capitals, runs of blanks as one.
std::string folded(std::string_view s) {
    std::string out;
    for (char c : trim(s)) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return to_upper_ascii(out);
}

// The items of a list, in index order.
std::vector<std::string> items_of(E e) {
    switch (e) {
        case E::ModbusM_SERIAL:
            return texts_of(Serial_List);
        case E::ModbusM_PARITY:
            return texts_of(Parity_List);
        case E::ModbusM_STOPBITS:
            return texts_of(StopBits_List);
        default: {
            std::vector<std::string> out;
            for (const BaudItem& b : Baud_List) out.emplace_back(b.text);
            return out;
        }
    }
}

// The parts one after the other. (Chains of `+` on short literals trip a false -Wrestrict of
// g++ 12 at -O3.)
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

std::optional<bool> flag_of(std::string_view value) {
    const std::string v = folded(value);
    if (v == "Y" || v == "YES" || v == "1" || v == "TRUE") return true;
    if (v == "N" || v == "NO" || v == "0" || v == "FALSE") return false;
    return std::nullopt;
}

}  // namespace

std::span<const ParGenKey> par_gen_keys() { return Keys; }

ParGenKeyMatch find_par_gen_key(std::string_view name, const StringTable& texts) {
    const std::string wanted = folded(name);
    for (const ParGenKey& k : Keys)
        if (folded(k.name) == wanted) return {&k, {}};
    std::vector<const ParGenKey*> by_label;
    for (const ParGenKey& k : Keys)
        if (k.label_entry != 0 && !wanted.empty() && folded(texts[k.label_entry]) == wanted)
            by_label.push_back(&k);
    if (by_label.size() == 1) return {by_label.front(), {}};
    if (by_label.empty()) return {nullptr, joined({"no parameter is named \"", name, "\""})};
    // Two boxes of the dialog have a "TimeOut (ms)": the label alone does not say which.
    std::string which;
    for (const ParGenKey* k : by_label) which = joined({which, which.empty() ? "" : " or ", k->name});
    return {nullptr, joined({"\"", name, "\" is the label of ", which, ": name it by one of these"})};
}

std::string shown_value(const ParGen& p, const ParGenKey& key) {
    switch (key.kind) {
        case K::Address: {
            std::string out;
            for (std::size_t i = 0; i < 4; ++i) {
                if (i > 0) out += '.';
                out += stored_text(p, byte_element(key.element, i));
            }
            return out;
        }
        case K::Byte:
        case K::Text:
            return stored_text(p, key.element);
        case K::Flag:
            return stored_text(p, key.element) == "1" ? "Y" : "N";
        case K::List: {
            const std::vector<std::string> items = items_of(key.element);
            const long long index = parse_integer_or(stored_text(p, key.element), -1);
            return index >= 0 && index < static_cast<long long>(items.size())
                       ? items[static_cast<std::size_t>(index)]
                       : std::string();
        }
    }
    return {};
}

std::optional<std::string> set_shown_value(ParGen& p, const ParGenKey& key, std::string_view value) {
    switch (key.kind) {
        case K::Address: {
            std::vector<std::string> parts(1);
            for (char c : value) {
                if (c == '.')
                    parts.emplace_back();
                else
                    parts.back() += c;
            }
            if (parts.size() != 4)
                return joined({key.name, " takes an address of four numbers with dots between them"});
            for (std::size_t i = 0; i < 4; ++i) read_element(p, byte_element(key.element, i), trim(parts[i]));
            return std::nullopt;
        }
        case K::Byte:
        case K::Text:
            read_element(p, key.element, std::string(value));
            return std::nullopt;
        case K::Flag: {
            const std::optional<bool> on = flag_of(value);
            if (!on) return joined({key.name, " takes Y or N"});
            read_element(p, key.element, *on ? "1" : "0");
            return std::nullopt;
        }
        case K::List: {
            const std::vector<std::string> items = items_of(key.element);
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (folded(items[i]) == folded(value)) {
                    read_element(p, key.element, std::to_string(i));
                    return std::nullopt;
                }
            }
            std::string all;
            for (const std::string& item : items) all = joined({all, all.empty() ? "" : ", ", item});
            return joined({key.name, " must be one of: ", all});
        }
    }
    return std::nullopt;
}

ParGenAssignment assign_parameters(ParGen& p, const std::vector<std::string>& assignments,
                                   const StringTable& texts) {
    ParGen next = p;
    for (const std::string& a : assignments) {
        const std::size_t eq = a.find('=');
        if (eq == std::string::npos) return {joined({"\"", a, "\" is not KEY=VALUE"}), true};
        const ParGenKeyMatch m = find_par_gen_key(a.substr(0, eq), texts);
        if (!m.key) return {m.error, true};
        if (auto why = set_shown_value(next, *m.key, a.substr(eq + 1))) return {*why, false};
    }
    // What the dialog's OK would refuse is refused here too, in its words.
    if (const std::optional<CheckFailure> f = Controllo_Dati(next, texts)) return {f->text, false};
    p = next;
    return {};
}

}  // namespace varnisto
